// EDIT and the editing of a line in error: a program line is listed at the
// cursor with the editor active, and the next line input starts at its
// beginning. Called by the statement table, the error routine's hook and
// line input's recall key.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::console {

// EDIT line or EDIT ., entered after the token; returns to direct mode.
void StatementEdit(Interpreter& in);

// Lists the program line `line` (its address) for editing at the cursor.
void ShowLineForEditing(Interpreter& in, uint16_t line);

}  // namespace zz::console
