// The numeric built-in functions as the evaluator calls them (argument and
// result in the Accumulator): SGN, INT, ABS, FIX, CINT, CSNG, CDBL, the
// mathematical functions, RND, STR$, VAL, HEX$ and OCT$.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::core {

void FunctionSgn(Interpreter& in);
void FunctionInt(Interpreter& in);
void FunctionAbs(Interpreter& in);
void FunctionFix(Interpreter& in);
void FunctionCint(Interpreter& in);
void FunctionCsng(Interpreter& in);
void FunctionCdbl(Interpreter& in);
void FunctionSqr(Interpreter& in);
void FunctionRnd(Interpreter& in);
void FunctionSin(Interpreter& in);
void FunctionLog(Interpreter& in);
void FunctionExp(Interpreter& in);
void FunctionCos(Interpreter& in);
void FunctionTan(Interpreter& in);
void FunctionAtn(Interpreter& in);
void FunctionStr(Interpreter& in);
void FunctionVal(Interpreter& in);
void FunctionHex(Interpreter& in);
void FunctionOct(Interpreter& in);

}  // namespace zz::core
