// The tokeniser (crunch): a typed line becomes tokenised text in the
// CrunchBuffer. Called by the direct-mode loop for every line typed or read
// from an ASCII program file.
#pragma once

#include <cstdint>
#include <string_view>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Tokenises `text` (up to its end or its first zero byte) into the
// CrunchBuffer and follows it with three zero bytes: the terminator and a
// zero link, so that a direct statement ends as a program does. Returns the
// tokenised length (without the terminator). Raises "Line buffer overflow"
// beyond 314 bytes, and the errors of a bad "&" constant. `text` must not
// lie in the CrunchBuffer.
uint16_t Crunch(Interpreter& in, std::string_view text);

// Reads a line number the way the tokeniser and line entry do: decimal
// digits (blanks between them are skipped), stopping before a digit that
// would take the value above 65529. Returns the characters taken (0 if
// text[0] is not a digit) and sets `overflowed` when a digit was refused.
size_t ReadLineNumberText(std::string_view text, uint16_t& value, bool& overflowed);

}  // namespace zz::core
