// The lister (expand): tokenised text back to the text a user would type,
// for LIST, LLIST, EDIT, ASCII SAVE and the line-in-error editor.
#pragma once

#include <cstdint>
#include <string>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Expands the tokenised text at `text` (up to its zero byte) into the line
// buffer, at most 255 characters and a zero byte; returns the length. Never
// fails: a longer line is cut.
uint16_t ExpandLine(Interpreter& in, uint16_t text);

// The same, returned as a string (the line buffer is used as well).
std::string ExpandLineText(Interpreter& in, uint16_t text);

}  // namespace zz::core
