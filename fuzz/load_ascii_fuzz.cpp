// Arbitrary bytes as a text program file through LOAD and MERGE. Beyond
// "no crash, nothing outside the DataArea, no hang" it checks that the
// chain is whole and inside the room below string space, that every line
// lists, and that neither ever leaves the program file open.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/startup.h"
#include "io/file_table.h"
#include "io/program_files.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"

namespace {

using zz::Interpreter;

void Check(bool ok) {
  if (!ok) std::abort();
}

// A scratch directory as drive X:, made once per process.
const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/zz_fuzz_load_XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    DosStartup();
    Check(DosMount('X', pattern) == DosError::None);
    Check(DosSetCurrentDrive('X' - 'A') == DosError::None);
    return std::string(pattern);
  }();
  return dir;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(Scratch() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program-file statement the way the statement loop would.
void Attempt(Interpreter& in, void (*f)(Interpreter&)) {
  try {
    f(in);
  } catch (const zz::BasicError& e) {
    zz::core::HandleError(in, e.code());
  } catch (const zz::ReturnToDirectMode&) {
  }
  zz::io::EndOfStatementReset(in);
}

// The chain from TextStart is whole and ends at VariableStart, below the
// room's end; returns the program's bytes.
std::string CheckProgram(Interpreter& in) {
  uint16_t line = in.TextStart();
  int count = 0;
  while (in.ReadWord(line) != 0) {
    uint16_t next = in.ReadWord(line);
    Check(next > line + zz::core::kLineTextOffset);
    Check(in.data[static_cast<uint16_t>(next - 1)] == 0);
    Check(zz::core::ExpandLineText(in, static_cast<uint16_t>(line + zz::core::kLineTextOffset)).size() <= 255);
    line = next;
    Check(++count < 0x4000);
  }
  Check(static_cast<uint16_t>(line + 2) == in.VariableStart());
  Check(in.VariableStart() <= in.StringBottom());
  Check(in.data[static_cast<uint16_t>(in.TextStart() - 1)] == 0);
  Check(!in.program.ascii_load_active);
  return std::string(reinterpret_cast<const char*>(in.data + in.TextStart()), in.VariableStart() - in.TextStart());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch();
  WriteFile("T.BAS", std::string(reinterpret_cast<const char*>(data), size));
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
