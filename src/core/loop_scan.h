// Loops are bound to their text: FOR and WHILE find their matching NEXT or
// WEND by scanning the program forward before the body runs, so that a loop
// whose test fails at once is skipped whole. Used by FOR and WHILE.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

enum class LoopKind : uint8_t { For, While };

struct LoopEnd {
  // FOR: the NEXT's variable position (the first non-blank character after
  // the NEXT token, or after the "," before this loop's variable). WHILE:
  // the position just after the WEND token.
  uint16_t position = 0;
  uint16_t line = 0;  // line number of the NEXT or WEND
};

// Scans from `from`, a position inside the statement that opens the loop,
// statement by statement (the text after THEN and ELSE counts as a
// statement start), skipping strings, REM and DATA. Raises "FOR Without
// NEXT" or "WHILE without WEND" at the end of the program, and "Syntax
// error" (in the NEXT's line) for a bad name after a "," of a NEXT list
// that the count has to pass.
LoopEnd ScanForLoopEnd(Interpreter& in, uint16_t from, LoopKind kind);

// The text position of the character the fetch has just returned: where a
// decoded constant starts, else the text pointer.
uint16_t CurrentTextPosition(const Interpreter& in);

}  // namespace zz::core
