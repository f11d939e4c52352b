// The BIOS and DOS services a machine-code routine reaches with INT: print
// screen (05h), video (10h), equipment (11h), keyboard (16h), program end
// (20h) and the DOS functions of 21h. Called by the emulated processor
// (x86_cpu.cpp) with the routine's registers.
#pragma once

#include <cstdint>

#include "platform/x86_cpu.h"

namespace zz {
class Interpreter;
}

namespace zz::platform {

enum class ServiceResult : uint8_t {
  Done,        // serviced; the routine continues after its INT
  Unhandled,   // not one of ours: the processor uses the vector table
  Break,       // Ctrl+Break while the service waited for a key
  EndRoutine,  // the routine ended itself (INT 20h, DOS 00h and 4Ch)
  EndOfInput,  // it waited for a key and none will come
};

ServiceResult ServiceInterrupt(Interpreter& in, uint8_t number, X86Registers& r);

}  // namespace zz::platform
