/*
 * Walks the emulated stack from the stack pointer towards higher addresses, stepping over each
 * loop record by the fixed size its marker implies, and pushes GOSUB records. The searches only
 * return an address; moving the stack pointer is left to the caller.
 */
#include "core/control_frames.h"

#include "core/interpreter.h"

namespace zz::core {

uint8_t FrameKind(const Interpreter& in, uint16_t at) {
  // Records damaged through POKE may claim sizes that run past the top; the
  // searches then stop there instead of wandering.
  if (at >= in.ReadWord(layout::kStackTop)) return 0;
  return in.data[static_cast<uint16_t>(at + 1)];
}

FrameSearch FindForFrame(const Interpreter& in, uint16_t variable) {
  uint16_t at = in.exec.stack_pointer;
  for (;;) {
    uint8_t kind = FrameKind(in, at);
    if (kind == kForMarker) {
      if (variable == 0 || in.ReadWord(static_cast<uint16_t>(at + kForVariable)) == variable) {
        return {true, at};
      }
      at = static_cast<uint16_t>(at + kForFrameSize);
    } else if (kind == kWhileMarker) {
      at = static_cast<uint16_t>(at + kWhileFrameSize);
    } else {
      return {false, at};
    }
  }
}

uint16_t FindNonLoopFrame(const Interpreter& in) {
  uint16_t at = in.exec.stack_pointer;
  for (;;) {
    uint8_t kind = FrameKind(in, at);
    if (kind == kForMarker) {
      at = static_cast<uint16_t>(at + kForFrameSize);
    } else if (kind == kWhileMarker) {
      at = static_cast<uint16_t>(at + kWhileFrameSize);
    } else {
      return at;
    }
  }
}

// The fields go on last to first, since the stack grows downwards: the marker word ends at offset
// 0, the trap entry at 2, the line at 4 and the position at 6.
void PushGosubFrame(Interpreter& in, uint16_t trap_entry, uint16_t line, uint16_t position) {
  in.Push(position);
  in.Push(line);
  in.Push(trap_entry);
  in.Push(static_cast<uint16_t>(kGosubMarker << 8));
}

}  // namespace zz::core
