/*
 * Guards the emulated stack and string space against running out, and puts the stack and the
 * per-statement state back to a known start.
 */
#include "core/control_stack.h"

#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/subsystem_hooks.h"

namespace zz::core {

void CheckStackRoom(Interpreter& in, uint16_t words) {
  if (HasStackRoom(in.StackLimit(), in.exec.stack_pointer, words)) return;
  Relink(in, in.TextStart());
  in.exec.statement_stack = static_cast<uint16_t>(in.StackTop() - 2);
  Fail(ErrorCode::OutOfMemory);
}

void CheckMemoryRoom(Interpreter& in, uint16_t new_end) {
  if (new_end <= in.StringBottom()) return;
  if (in.program.chain_keeps_variables && in.program.chain_active) Fail(ErrorCode::OutOfMemory);
  CompactStringSpace(in);
  if (new_end <= in.StringBottom()) return;
  Fail(ErrorCode::OutOfMemory);
}

void StackResetPartial(Interpreter& in, uint16_t stack_pointer) {
  in.exec.stack_pointer = stack_pointer;
  ClearTempStrings(in);
  in.exec.overflow_report_mode = 0;
  io::EndOfStatementReset(in);
  ClearUserFunctions(in);
}

void StackResetFull(Interpreter& in) {
  uint16_t top = in.StackTop();
  // This is where the zero word pushed below will lie: with a top of 0xF000 both are at 0xEFFE, so
  // cutting back to statement_stack keeps the bottom word that stops the record searches.
  in.exec.statement_stack = static_cast<uint16_t>(top - 2);
  StackResetPartial(in, top);
  in.Push(0);
}

}  // namespace zz::core
