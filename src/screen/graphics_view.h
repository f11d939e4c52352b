// VIEW for graphics: the viewport (VIEW PRINT is the text window's).
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

// Entered after VIEW when PRINT does not follow.
void StatementViewGraphics(Interpreter& in);

}  // namespace zz::screen
