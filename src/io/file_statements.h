// The statements and functions of the file table: OPEN (both forms), CLOSE,
// RESET, WIDTH # and WIDTH "dev:", EOF, LOC, LOF, INPUT$, and the stream
// selection PRINT #, WRITE #, INPUT # and LINE INPUT # start with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/number.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementOpen(Interpreter& in);
void StatementClose(Interpreter& in);
void StatementReset(Interpreter& in);
void StatementWidth(Interpreter& in);

// Function handlers (argument in the Accumulator).
void FunctionEof(Interpreter& in);
void FunctionLoc(Interpreter& in);
void FunctionLof(Interpreter& in);
// INPUT$(n [, [#]f]): entered on the character after the INPUT token.
void FunctionInputString(Interpreter& in);

// "#", a file number and ",": makes the file the current stream. For output
// (PRINT #, WRITE #) the file must be open for output or random, for input
// (INPUT #, LINE INPUT #) for input or random; otherwise "Bad file mode".
void SelectFile(Interpreter& in, bool output);

// Helpers the file statements share: a string operand as host bytes (its
// temporary released), and an optional "#" with a file number.
std::string StringOperand(Interpreter& in);
int FileNumberOperand(Interpreter& in);

// A byte count as an exact double-precision value (LOF, FILES): every
// count below 2^56 is exact.
num::Number DoubleOfCount(uint64_t count);

// "Syntax error" unless the statement ends at the current character.
void RequireEnd(Interpreter& in);
// A word spelled in plain letters in the stored text (OUTPUT, APPEND, AS):
// taken, with the blanks after it, when the text at the current character
// starts with it.
bool TakeLetters(Interpreter& in, std::string_view word);

}  // namespace zz::io
