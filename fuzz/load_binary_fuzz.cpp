// Arbitrary bytes as a tokenised program file (0xFF and the input) through
// LOAD. Beyond "no crash, nothing outside the DataArea, no hang" it checks
// that the loaded chain is whole and stays inside the room below string
// space, that every line lists, and that saving and loading the result
// again gives the same program.

#include <cstdint>
#include <cstdlib>
#include <string>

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
  std::string file = "\xff" + std::string(reinterpret_cast<const char*>(data), size);
  zz::fuzz::WriteScratchFile("P.BAS", file.data(), file.size());
  zz::platform::MemoryHostIo host("", true, false);
  Interpreter in(host);
  zz::core::Startup(in, {});

  Attempt(in, [](Interpreter& i) { zz::io::LoadProgram(i, "P", zz::io::kLoadOnly); });
  std::string loaded = CheckProgram(in);
  Check(zz::io::FindFile(in, 0) == 0);

  Attempt(in, [](Interpreter& i) { zz::io::SaveProgram(i, "Q", false); });
  Attempt(in, [](Interpreter& i) { zz::io::LoadProgram(i, "Q", zz::io::kLoadOnly); });
  Check(CheckProgram(in) == loaded);
  return 0;
}
