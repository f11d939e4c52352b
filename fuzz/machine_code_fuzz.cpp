// Arbitrary bytes run as machine code: CALL, USR and CALLS of them, with a
// short instruction limit, from a program that traps the errors they end
// with. Whatever the code does to the emulated PC (the data segment
// included) the interpreter must neither crash nor touch host memory; a
// program the code has turned into an endless loop ends by the Breaks the
// typist presses a few thousand statements apart.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "platform/host_io.h"

namespace {

constexpr uint16_t kCodeSegment = 0x3000;
constexpr size_t kMaxCode = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxCode) size = kMaxCode;
  const std::string script =
      "10 ON ERROR GOTO 100\n"
      "20 DEF SEG=&H3000: CALL Q\n"
      "30 DEF USR=0: PRINT USR(1.5); USR(\"AB\"); USR(2)\n"
      "40 A=1: B$=\"X\": CALLS Q(A, B$)\n"
      "50 END\n"
      "100 RESUME NEXT\n"
      "RUN\n"
      "{CTRL+BREAK}PRINT 1\n{CTRL+BREAK}{CTRL+BREAK}";
  zz::HostSetup setup;
  setup.use_key_script = true;
  if (zz::console::ParseKeyScript(script, setup.key_script)) std::abort();
  zz::platform::MemoryHostIo host;
  zz::Interpreter in(host, setup);
  in.machine.instruction_limit = 100'000;
  for (size_t i = 0; i < size; ++i) in.memory.Write(kCodeSegment, static_cast<uint16_t>(i), data[i]);
  in.Run(std::vector<std::string>{});
  return 0;
}
