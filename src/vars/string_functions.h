// The string functions (LEFT$, RIGHT$, MID$, LEN, ASC, CHR$, SPACE$,
// STRING$, INSTR, FRE) and the MID$ statement. The function entries follow
// the evaluator's calling convention (core/dispatch.h): argument and result
// in the Accumulator.
#pragma once

#include <cstdint>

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

// The extractions themselves, once their arguments are known (s a string
// descriptor, the numbers already bytes; MID$'s start not 0): a new
// temporary, s released.
uint16_t LeftOf(Interpreter& in, uint16_t s, uint8_t n);
uint16_t RightOf(Interpreter& in, uint16_t s, uint8_t n);
uint16_t MidOf(Interpreter& in, uint16_t s, uint8_t p, uint8_t n);
// INSTR's search (start not 0) with both strings released, and STRING$'s
// character taken from a string x (released; "Illegal function call" when
// empty) and repeated n times.
int16_t InstrOf(Interpreter& in, uint8_t start, uint16_t s1, uint16_t s2);
uint8_t FirstCharacter(Interpreter& in, uint16_t x);
uint16_t RepeatOf(Interpreter& in, uint8_t n, uint8_t character);

// MID$(v, p [, n]) = x, entered after the MID$ token.
void StatementMid(Interpreter& in);

}  // namespace zz::vars
