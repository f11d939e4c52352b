// Error trapping statements: ON ERROR GOTO, RESUME and ERROR. The error
// routine they work with is HandleError (errors.h); ERR and ERL are
// evaluator operands.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::core {

// ON ERROR GOTO n, entered by ON with the text pointer on the ERROR token.
void OnErrorGoto(Interpreter& in);
void StatementResume(Interpreter& in);
void StatementError(Interpreter& in);

}  // namespace zz::core
