// The string functions (LEFT$, RIGHT$, MID$, LEN, ASC, CHR$, SPACE$,
// STRING$, INSTR, FRE) and the MID$ statement. The function entries follow
// the evaluator's calling convention (core/dispatch.h): argument and result
// in the Accumulator.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::vars {

void FunctionLeft(Interpreter& in);
void FunctionRight(Interpreter& in);
void FunctionMid(Interpreter& in);
void FunctionLen(Interpreter& in);
void FunctionAsc(Interpreter& in);
void FunctionChr(Interpreter& in);
void FunctionSpace(Interpreter& in);
void FunctionFre(Interpreter& in);
// INSTR( and STRING$( read their whole argument list themselves, from the
// character after their token.
void FunctionInstr(Interpreter& in);
void FunctionString(Interpreter& in);

// MID$(v, p [, n]) = x, entered after the MID$ token.
void StatementMid(Interpreter& in);

}  // namespace zz::vars
