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

// Forgets every parameter block (a stack reset).
void ClearUserFunctionState(Interpreter& in);

}  // namespace zz::core
