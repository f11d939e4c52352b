// Arbitrary bytes run as machine code: CALL, USR and CALLS of them, with a
// short instruction limit, from a program that traps the errors they end
// with. Whatever the code does to the emulated PC (the data segment
// included) the interpreter must neither crash nor touch host memory, and
// each run must end.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/interpreter.h"
#include "platform/host_io.h"

namespace {

constexpr uint16_t kCodeSegment = 0x3000;
constexpr size_t kMaxCode = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxCode) size = kMaxCode;
  const std::string session =
      "10 ON ERROR GOTO 100\n"
      "20 DEF SEG=&H3000: CALL Q\n"
      "30 DEF USR=0: PRINT USR(1.5); USR(\"AB\"); USR(2)\n"
      "40 A=1: B$=\"X\": CALLS Q(A, B$)\n"
      "50 END\n"
      "100 RESUME NEXT\n"
      "RUN\n"
      "PRINT 1\n";
  zz::platform::MemoryHostIo host(session);
  zz::Interpreter in(host);
  in.machine.instruction_limit = 100'000;
  for (size_t i = 0; i < size; ++i) in.memory.Write(kCodeSegment, static_cast<uint16_t>(i), data[i]);
  in.Run(std::vector<std::string>{});
  return 0;
}
