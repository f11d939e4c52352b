// The function-key line on the screen's last row and the KEY statement:
// KEY ON, KEY OFF, KEY LIST, KEY n, text (the soft-key texts) and the hand
// over of KEY( to event trapping. Called by the statement table, the
// console's key-line key (Ctrl-T), CLS and screen mode changes.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

// The KEY statement, entered after its token.
void StatementKey(Interpreter& in);

// Entered after KEY with the text pointer on ON, OFF or LIST.
void StatementKeyLine(Interpreter& in);

// Redraws the key line, or clears its row when the line is off.
void KeyLineShow(Interpreter& in);

// The console's key-line key: on from key 1, off, or (in 40 columns) the
// next five keys.
void KeyLineToggle(Interpreter& in);

}  // namespace zz::screen
