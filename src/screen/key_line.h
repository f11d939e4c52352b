// The function-key line: KEY ON, KEY OFF and KEY LIST.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

// Entered after KEY with the text pointer on ON, OFF or LIST.
void StatementKeyLine(Interpreter& in);

}  // namespace zz::screen
