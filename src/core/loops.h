// FOR, NEXT, WHILE and WEND: loops bound to their text, with their records
// on the emulated stack (control_frames.h).
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementFor(Interpreter& in);
void StatementNext(Interpreter& in);
void StatementWhile(Interpreter& in);
void StatementWend(Interpreter& in);

// The steps of those statements, shared with their compiled forms
// (compiled_expression.cpp) so that both do exactly the same.
// FOR: drops the record of this same loop (variable and end) and all above it.
void ReplaceSameForLoop(Interpreter& in, uint16_t variable, uint16_t end);
// FOR: pushes the record (room checked) with the current line; returns it.
uint16_t PushForFrame(Interpreter& in, uint16_t variable, num::ValueType type, const num::Number& limit,
                      const num::Number& step, uint16_t next_position, uint16_t end);
// The loop test after the variable has been set or stepped: true when the
// loop has finished; otherwise execution goes on after the FOR statement.
bool LoopFinished(Interpreter& in, uint16_t frame);
// NEXT's step: variable = variable + step.
void StepVariable(Interpreter& in, uint16_t frame);
// FOR whose first test ends the loop: on after the NEXT's name.
void ForSkipped(Interpreter& in, uint16_t frame, uint16_t next_position);
// WHILE: drops a record of the same loop, then pushes a new one.
void EnterWhileLoop(Interpreter& in, uint16_t condition, uint16_t wend_position);
// WHILE with a false condition: on after the WEND.
void LeaveWhileLoop(Interpreter& in, uint16_t wend_position, uint16_t wend_line);
// WEND: the position its WhileFrame names, from its statement's end.
uint16_t WendPosition(const Interpreter& in, uint16_t end);
// WEND: the record of its WHILE, above any FOR records ("WEND without
// WHILE" if there is none).
uint16_t FindWhileFrame(const Interpreter& in, uint16_t wend_position);
// WEND after its syntax check, with the text pointer on its statement's end.
void WendAt(Interpreter& in, uint16_t position);

}  // namespace zz::core
