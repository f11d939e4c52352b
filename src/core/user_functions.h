// User functions: the DEF FN statement and the evaluation of an FN call
// with its parameter blocks. Called by the statement table (DEF) and the
// evaluator (FN).
#pragma once

#include "core/eval_state.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// DEF FN name [(parameters)] = expression; DEF SEG and DEF USR are
// machine access and not built here.
void StatementDef(Interpreter& in);

// The call after the FN token (text pointer on the name): the function's
// value, converted to its type.
Value CallUserFunction(Interpreter& in);

// The steps of a call, for compiled calls, which evaluate the arguments
// and the body themselves (they push the arguments and save the caller's
// block through user_function_frames.h): the pushed arguments become the
// collected parameter block; and, after the body, its value is made safe
// from the block and the caller's block restored.
void CollectParameters(Interpreter& in, uint16_t arguments);
void EndFunctionBody(Interpreter& in, Value& result);

// Forgets every parameter block (a stack reset).
void ClearUserFunctionState(Interpreter& in);

}  // namespace zz::core
