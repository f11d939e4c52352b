// Compiled expressions: the evaluator's fast path. An expression met a
// second time at the same text position, with the variable tables as they
// were the first time, is parsed once more without side effects into a
// list of operations on resolved variable addresses, and from then on run
// from that list. The list performs exactly what the interpreting
// evaluator would (the same conversions, errors, soft-overflow reports,
// string temporaries and compactions, in the same order); whatever it
// cannot express (user functions, statements' own functions, a text that
// would fail to parse) is refused and left to the interpreter.
//
// It is not used while a user function runs (parameter blocks hide
// variables then), nor when the emulated stack might not hold the
// evaluation's deepest point: the interpreter then raises "Out of memory"
// exactly where it would.
#pragma once

#include "core/eval_state.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// Runs the compiled form of the expression at the text pointer, compiling
// it if it is due; false when the interpreter must evaluate it instead.
// On success the text pointer ends after the expression, as evaluation
// leaves it.
bool RunCompiledExpression(Interpreter& in, Value& result);

// The same for a whole assignment statement (its target, "=" and value),
// entered on the target's first letter; on success the text pointer is on
// the character that ends the statement.
bool RunCompiledAssignment(Interpreter& in);

// Compiled statements: a statement met a second time at the same place,
// with the tables as they were, is compiled whole (the statement loop's own
// work at its start included) and from then on run from its list, one
// statement leading straight into the next while they are compiled. Called
// by the statement loop at each statement start (the text pointer on the
// ":" or terminator before it); returns with the text pointer on the first
// statement start it leaves to the interpreter, untouched.
//
// A compiled statement does what the interpreter does in the same order
// and leaves every byte as the interpreter would; where that is not sure
// (a pending trap or poll, TRON, a stack that may run out, a statement
// or form it does not know) the statement is the interpreter's.
void RunCompiledStatements(Interpreter& in);

}  // namespace zz::core
