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
// and the body themselves: each argument, converted to its parameter's
// type, is pushed with the position of the parameter's name in the
// definition; then the pushed arguments become the collected parameter
// block; the collected block becomes the active one for the body; and the
// body's value is made safe from the block and the caller's block restored.
void PushFunctionArgument(Interpreter& in, const Value& v, uint16_t name_at);
void CollectParameters(Interpreter& in, uint16_t arguments);
void BeginFunctionBody(Interpreter& in);
void EndFunctionBody(Interpreter& in, Value& result);

// Forgets every parameter block (a stack reset).
void ClearUserFunctionState(Interpreter& in);

}  // namespace zz::core
