// What the machine-access statements keep between statements: the segment
// DEF SEG chose, the ten DEF USR entries, the emulated processor that runs
// USR and CALL routines, and the state of the PC devices no other
// subsystem owns (display adapter, keyboard controller, interrupt
// controller). Part of the Interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/address_space.h"
#include "platform/pc_ports.h"

namespace zz::platform {
class X86Cpu;
}

namespace zz::core {

constexpr uint16_t kUsrUndefined = 0xFFFF;
// About ten seconds of emulated instructions: far more than any routine
// that ends, and a bound on one that never does.
constexpr uint64_t kDefaultInstructionLimit = 250'000'000;

struct MachineState {
  MachineState();
  ~MachineState();
  MachineState(const MachineState&) = delete;
  MachineState& operator=(const MachineState&) = delete;

  uint16_t segment = platform::kDataSegment;
  std::array<uint16_t, 10> usr{};
  // Instructions a routine may run before it is stopped as a runaway; 0
  // means no limit (only Break stops it).
  uint64_t instruction_limit = kDefaultInstructionLimit;
  platform::PcPortState ports;
  std::unique_ptr<platform::X86Cpu> cpu;  // made at the first call
};

}  // namespace zz::core
