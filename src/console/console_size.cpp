#include "console/console_size.h"

#include "console/console.h"
#include "core/interpreter.h"
#include "screen/key_line.h"

namespace zz::console {

void ConsoleSetSize(Interpreter& in, int width, int rows) {
  ConsoleState& s = in.console;
  // The mode set cleared the screen, a graphics cursor with it.
  in.text_cursor.drawn = false;
  in.text_cursor.visible = false;
  in.text_cursor.blink_period = 0;
  SetScreenSize(in, width, rows);
  s.cursor_row = s.top;
  s.cursor_column = s.left;
  // A new mode shows the key line from its first key.
  s.first_key_shown = 1;
  screen::KeyLineShow(in);
  SyncCursor(in);
}

}  // namespace zz::console
