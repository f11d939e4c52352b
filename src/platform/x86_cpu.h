// The emulated 8086 that runs the machine code of USR, CALL and CALLS: its
// memory is our address space, its ports our port space, and software
// interrupts 05h, 10h, 11h, 16h, 20h and 21h reach our BIOS and DOS
// services. The machine-access statements (core/machine_calls.cpp) set up
// the registers and stack and call Run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::platform {

struct X86Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
  uint16_t cs = 0, ds = 0, es = 0, ss = 0, ip = 0;
  uint16_t flags = 0x0202;  // interrupts enabled

  static constexpr uint16_t kCarry = 0x0001;
  static constexpr uint16_t kZero = 0x0040;

  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_flag(uint16_t flag, bool on) {
    flags = static_cast<uint16_t>(on ? (flags | flag) : (flags & ~flag));
  }
};

// Why a routine stopped.
enum class RoutineEnd : uint8_t {
  Returned,       // it reached the return address (or ended itself through DOS)
  Break,          // Ctrl+Break while it ran
  Halted,         // HLT with nothing to wake it
  InvalidOpcode,  // an instruction the processor does not have, or another fault
  DivideError,    // DIV or IDIV overflowed
  Runaway,        // it ran past the instruction limit
  EndOfInput,     // it waited for a key and the keys (or standard input) ended
};

// A far entry point the interpreter offers a routine: when the routine
// far-calls segment:offset, `action` runs on the registers and the call
// returns as by RETF.
struct EntryPoint {
  uint16_t segment = 0, offset = 0;
  std::function<void(X86Registers&)> action;
};

class X86Cpu {
 public:
  X86Cpu();
  ~X86Cpu();
  X86Cpu(const X86Cpu&) = delete;
  X86Cpu& operator=(const X86Cpu&) = delete;

  // Runs from regs.cs:regs.ip until execution reaches return_segment:
  // return_offset; regs then holds the final registers. `instruction_limit`
  // 0 means no limit. An error an entry point or a service raises is
  // rethrown here, after the processor has stopped.
  RoutineEnd Run(Interpreter& in, X86Registers& regs, uint16_t return_segment,
                 uint16_t return_offset, const std::vector<EntryPoint>& entries,
                 uint64_t instruction_limit);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Instructions run between two looks at the keyboard for Break.
constexpr uint64_t kInstructionSlice = 4096;

}  // namespace zz::platform
