// The text-screen statements and functions: CLS, LOCATE, VIEW (PRINT here,
// the graphics forms handed on), SCREEN(, CSRLIN and POS. Called through
// the statement and function tables.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

void StatementCls(Interpreter& in);
void StatementLocate(Interpreter& in);
// VIEW, entered after its token.
void StatementView(Interpreter& in);

// SCREEN( and CSRLIN, entered after their tokens; POS with its argument in
// the Accumulator.
void FunctionScreen(Interpreter& in);
void FunctionCsrlin(Interpreter& in);
void FunctionPos(Interpreter& in);

}  // namespace zz::screen
