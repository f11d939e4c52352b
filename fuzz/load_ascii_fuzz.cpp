// Arbitrary bytes as a text program file through LOAD and MERGE. Beyond
// "no crash, nothing outside the DataArea, no hang" it checks that the
// chain is whole and inside the room below string space, that every line
// lists, and that neither ever leaves the program file open.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/startup.h"
#include "io/file_table.h"
#include "io/program_files.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"
#include "program_checks.h"

namespace {

using zz::Interpreter;
using zz::fuzz::Attempt;
using zz::fuzz::Check;
using zz::fuzz::CheckProgram;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::WriteScratchFile("T.BAS", data, size);
  zz::platform::MemoryHostIo host("", true, false);
  Interpreter in(host);
  zz::core::Startup(in, {});

  Attempt(in, [](Interpreter& i) { zz::io::LoadProgram(i, "T", zz::io::kLoadOnly); });
  CheckProgram(in);
  Check(zz::io::FindFile(in, 0) == 0);

  // The same text merged into a small program.
  Attempt(in, [](Interpreter& i) {
    zz::core::WriteEmptyProgram(i);
    zz::core::EnterLine(i, "10 REM first");
    zz::core::EnterLine(i, "65529 REM last");
  });
  Attempt(in, [](Interpreter& i) { zz::io::MergeProgram(i, "T"); });
  CheckProgram(in);
  Check(zz::io::FindFile(in, 0) == 0);
  return 0;
}
