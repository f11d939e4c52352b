#include "console/console_size.h"

#include <algorithm>

#include "console/console.h"
#include "core/interpreter.h"

namespace zz::console {

void ConsoleSetSize(Interpreter& in, int width, int rows) {
  ConsoleState& s = in.console;
  s.width = static_cast<uint8_t>(std::clamp(width, 1, kMaxColumns));
  s.rows = static_cast<uint8_t>(std::clamp(rows, 2, kMaxRows));
  s.top = 1;
  s.bottom = static_cast<uint8_t>(s.rows - 1);
  s.left = 1;
  s.right = s.width;
  s.cursor_row = 1;
  s.cursor_column = 1;
  for (int r = 0; r <= kMaxRows; ++r) {
    ScreenRow& row = s.screen[r];
    std::fill(std::begin(row.cells), std::end(row.cells), ' ');
    row.length = 0;
    row.link = RowLink::End;
  }
}

}  // namespace zz::console
