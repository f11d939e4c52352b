// INPUT # and LINE INPUT #: cutting the characters of an input or random
// file into items and lines (quotes, commas, carriage returns, line feeds
// and blanks as data files of the era rely on), collected into the line
// buffer and assigned through the language's item conversion. Entered from
// the data entry statements at their "#".
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::io {

// INPUT #n, variable [, variable ...], on the "#".
void StatementInputFile(Interpreter& in);
// LINE INPUT #n, string-variable, on the "#".
void StatementLineInputFile(Interpreter& in);

// One item from the current stream into the line buffer, for a numeric or
// a string variable; returns its length (at most 255). The first character
// is taken with GetCharOrEnd, so an item at the end of a numbered file is
// "Input past end".
uint16_t ReadFileItem(Interpreter& in, bool numeric);
// One line from the current stream into the line buffer (at most 255
// characters); returns its length. "Input past end" as for an item.
uint16_t ReadFileLine(Interpreter& in);

}  // namespace zz::io
