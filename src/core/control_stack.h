// The emulated interpreter stack between StackLimit and StackTop (the
// ControlStack records of FOR, GOSUB and WHILE live here) and the two guards
// every routine calls before it takes memory: the stack-room check before
// pushing, the memory-room check before the program or the variable tables
// grow. Push and Pop are on the Interpreter.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Raises "Out of memory" unless `words` more 16-bit words fit on the stack
// with the safety margin. On failure the program links are rebuilt and the
// error routine cuts the stack back to empty, losing every record.
void CheckStackRoom(Interpreter& in, uint16_t words);

// Room the routines that push keep free for the interpreter's own use.
constexpr uint32_t kStackMargin = 220;

// The test of CheckStackRoom alone, for hot paths: true when `words` fit.
inline bool HasStackRoom(uint16_t stack_limit, uint16_t stack_pointer, uint16_t words) {
  uint32_t needed = uint32_t{stack_limit} + 2u * words + kStackMargin;
  return needed <= 0xFFFF && needed < stack_pointer;
}

// Raises "Out of memory" unless ArrayEnd may grow to `new_end`; compacts
// string space once before giving up (not while CHAIN keeps variables).
void CheckMemoryRoom(Interpreter& in, uint16_t new_end);

// Empties the stack (with its zero bottom word), the string temporaries
// and the user-function state; output returns to the console.
void StackResetFull(Interpreter& in);

// Cuts the stack back to `stack_pointer` (the value saved at the start of
// a statement) and resets what the full reset resets apart from that.
void StackResetPartial(Interpreter& in, uint16_t stack_pointer);

}  // namespace zz::core
