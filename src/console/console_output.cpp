// Console output over a model of the text screen: cells, the row links that
// make logical lines, the cursor and the editing functions line input uses.
// The model is what LineInput reads a typed line back from; a host terminal,
// when standard output is one, is kept in step with plain text and ANSI
// cursor moves.
#include <algorithm>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "core/interpreter.h"

namespace zz::console {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kHome = 11;
constexpr uint8_t kClearWindow = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineEnd = 14;
constexpr uint8_t kInsertToggle = 18;
constexpr uint8_t kEraseToWindowEnd = 26;
constexpr uint8_t kEraseLine = 27;
constexpr uint8_t kEraseToLineEnd = 5;
constexpr uint8_t kRight = 28;
constexpr uint8_t kLeft = 29;
constexpr uint8_t kUp = 30;
constexpr uint8_t kDown = 31;
constexpr uint8_t kDelete = 127;

// ---- host terminal ----

void Emit(Interpreter& in, std::string_view bytes) {
  if (!in.console.display_on_terminal || in.console.terminal_echoed) return;
  in.host.WriteOutput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void EmitCursorMove(Interpreter& in, int delta_columns) {
  if (delta_columns == 0) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "\x1b[%d%c", delta_columns > 0 ? delta_columns : -delta_columns,
                delta_columns > 0 ? 'C' : 'D');
  Emit(in, buf);
}

// Redraws the cursor's row on the terminal and puts the cursor back.
void EmitRow(Interpreter& in, int row) {
  if (!in.console.display_on_terminal || in.console.terminal_echoed) return;
  const ScreenRow& r = in.console.screen[row];
  std::string text = "\r";
  for (int c = 0; c < r.length; ++c) text += Cp437Glyph(r.cells[c]);
  text += "\x1b[K\r";
  Emit(in, text);
  if (row == in.console.cursor_row) {
    int col = std::min<int>(in.console.cursor_column, in.console.width);
    EmitCursorMove(in, col - 1);
  }
}

// ---- rows ----

void ClearRow(ScreenRow& row) {
  std::fill(std::begin(row.cells), std::end(row.cells), ' ');
  row.length = 0;
  row.link = RowLink::End;
}

void ScrollUp(ConsoleState& s, int from_row) {
  for (int r = from_row; r < s.bottom; ++r) s.screen[r] = s.screen[r + 1];
  ClearRow(s.screen[s.bottom]);
}

// Moves the cursor to the left column of the next row, scrolling the window
// at its bottom.
void NextRow(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_row < s.bottom) {
    ++s.cursor_row;
  } else {
    ScrollUp(s, s.top);
  }
  s.cursor_column = s.left;
  Emit(in, "\r\n");
}

// Opens a fresh row below `row` for a logical line that grows while the
// editor is active: the rows below move down and the window's last row is
// lost, unless the line already reaches the bottom, when the window scrolls
// up instead. Returns where `row` is afterwards.
int OpenRowBelow(Interpreter& in, int row) {
  ConsoleState& s = in.console;
  if (row >= s.bottom) {
    ScrollUp(s, s.top);
    if (s.cursor_row > s.top) --s.cursor_row;
    return row - 1;
  }
  for (int r = s.bottom; r > row + 1; --r) s.screen[r] = s.screen[r - 1];
  ClearRow(s.screen[row + 1]);
  return row;
}

int FirstRowOfLine(const ConsoleState& s, int row) {
  while (row > s.top && s.screen[row - 1].link != RowLink::End) --row;
  return row;
}

int LastRowOfLine(const ConsoleState& s, int row) {
  while (row < s.bottom && s.screen[row].link != RowLink::End) ++row;
  return row;
}

// ---- placing characters ----

void WrapToNextRow(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = s.cursor_row;
  if (s.screen[row].link == RowLink::End) {
    if (s.editor_active) {
      row = OpenRowBelow(in, row);
    } else if (row >= s.bottom) {
      ScrollUp(s, s.top);
      --row;
    }
  }
  s.screen[row].link = RowLink::Wrap;
  s.screen[row].length = s.width;
  s.cursor_row = static_cast<uint8_t>(row + 1);
  s.cursor_column = s.left;
  Emit(in, "\r\n");
}

// Insert mode: the characters from (row, col) to the end of the row's run of
// wrapped rows move one cell right. When the run's last row overflows, a row
// is opened below it and takes over that row's ending.
void MakeRoom(Interpreter& in, int row, int col) {
  ConsoleState& s = in.console;
  int last = row;
  while (last < s.bottom && s.screen[last].link == RowLink::Wrap) ++last;
  std::string tail;
  for (int r = row; r <= last; ++r) {
    int from = r == row ? col : s.left;
    int to = r == last ? s.screen[r].length : s.width;
    for (int c = from; c <= to; ++c) tail.push_back(static_cast<char>(s.screen[r].cells[c - 1]));
  }
  if (tail.empty()) return;  // nothing to the right of the cursor
  tail.insert(tail.begin(), ' ');
  size_t capacity = static_cast<size_t>(s.width - col + 1) + static_cast<size_t>(last - row) * s.width;
  if (tail.size() > capacity) {
    RowLink ending = s.screen[last].link;
    int moved = OpenRowBelow(in, last);
    int shift = last - moved;
    row -= shift;
    last = moved + 1;
    s.screen[last - 1].link = RowLink::Wrap;
    s.screen[last].link = ending;
  }
  size_t k = 0;
  for (int r = row; r <= last; ++r) {
    int from = r == row ? col : s.left;
    int c = from;
    for (; c <= s.width && k < tail.size(); ++c) s.screen[r].cells[c - 1] = static_cast<uint8_t>(tail[k++]);
    if (r < last) {
      s.screen[r].length = s.width;
    } else {
      s.screen[r].length = static_cast<uint8_t>(c - 1);
    }
  }
}

void PlaceChar(Interpreter& in, uint8_t c) {
  ConsoleState& s = in.console;
  if (s.cursor_column > s.width) WrapToNextRow(in);
  if (s.insert_mode && s.editor_active) MakeRoom(in, s.cursor_row, s.cursor_column);
  ScreenRow& row = s.screen[s.cursor_row];
  row.cells[s.cursor_column - 1] = c;
  if (row.length < s.cursor_column) row.length = s.cursor_column;
  if (s.insert_mode && s.editor_active) {
    EmitRow(in, s.cursor_row);
    EmitCursorMove(in, 1);
  } else {
    Emit(in, Cp437Glyph(c));
  }
  ++s.cursor_column;
  if (s.cursor_column > s.width && row.link != RowLink::End) {
    s.cursor_row = static_cast<uint8_t>(std::min<int>(s.cursor_row + 1, s.bottom));
    s.cursor_column = s.left;
    Emit(in, "\r\n");
  }
}

// Deletes the character at (row, col), pulling the rest of the logical line
// up; a continuation row left empty is removed.
void DeleteAt(Interpreter& in, int row, int col) {
  ConsoleState& s = in.console;
  for (;;) {
    ScreenRow& r = s.screen[row];
    for (int c = col - 1; c < s.width - 1; ++c) r.cells[c] = r.cells[c + 1];
    r.cells[s.width - 1] = ' ';
    if (r.link == RowLink::Wrap && row < s.bottom) {
      ScreenRow& next = s.screen[row + 1];
      r.cells[s.width - 1] = next.length > 0 ? next.cells[0] : ' ';
      if (next.length <= 1 && next.link == RowLink::End) {
        // The continuation row empties: remove it.
        if (next.length == 0) r.length = static_cast<uint8_t>(std::max<int>(r.length - 1, 0));
        r.link = RowLink::End;
        for (int k = row + 1; k < s.bottom; ++k) s.screen[k] = s.screen[k + 1];
        ClearRow(s.screen[s.bottom]);
        return;
      }
      ++row;
      col = s.left;
      continue;
    }
    if (r.length >= col) --r.length;
    return;
  }
}

// ---- editing functions ----

void Tab(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.insert_mode && s.editor_active) {
    do {
      PlaceChar(in, ' ');
    } while (s.cursor_column <= s.width && (s.cursor_column - 1) % 8 != 0);
    return;
  }
  int col = s.cursor_column;
  if (col >= s.width) {
    NextRow(in);
    return;
  }
  do {
    ++col;
  } while (col % 8 != 0);
  ++col;
  col = std::min<int>(col, s.width);
  EmitCursorMove(in, col - s.cursor_column);
  s.cursor_column = static_cast<uint8_t>(col);
}

void LineFeed(Interpreter& in) {
  ConsoleState& s = in.console;
  if (!s.previous_printable) {
    NextRow(in);
    return;
  }
  ScreenRow& row = s.screen[s.cursor_row];
  row.link = RowLink::LineFeed;
  row.length = static_cast<uint8_t>(std::min<int>(s.cursor_column, s.width));
  if (s.cursor_row >= s.bottom) {
    ScrollUp(s, s.top);
  } else if (s.editor_active) {
    OpenRowBelow(in, s.cursor_row);
    ++s.cursor_row;
  } else {
    ++s.cursor_row;
  }
  s.cursor_column = s.left;
  Emit(in, "\r\n");
}

void CarriageReturn(Interpreter& in) {
  ConsoleState& s = in.console;
  s.screen[s.cursor_row].link = RowLink::End;
  s.cursor_column = s.left;
  Emit(in, "\r");
}

void ClearWindowRows(ConsoleState& s) {
  for (int r = s.top; r <= s.bottom; ++r) ClearRow(s.screen[r]);
  s.cursor_row = s.top;
  s.cursor_column = s.left;
}

void Backspace(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = s.cursor_row;
  int col = s.cursor_column;
  if (col > s.width) col = s.width + 1;
  if (col > s.left) {
    --col;
  } else if (row > s.top && s.screen[row - 1].link != RowLink::End) {
    --row;
    col = s.width;
  } else {
    // At the start of the logical line the cursor stays and the character
    // there goes.
    DeleteAt(in, row, col);
    EmitRow(in, row);
    return;
  }
  const ScreenRow& r = s.screen[row];
  if (col > r.length) col = std::max<int>(r.length, s.left);
  s.cursor_row = static_cast<uint8_t>(row);
  s.cursor_column = static_cast<uint8_t>(col);
  DeleteAt(in, row, col);
  EmitRow(in, row);
}

void EraseToLineEnd(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = s.cursor_row;
  ScreenRow& r = s.screen[row];
  int col = std::min<int>(s.cursor_column, s.width + 1);
  for (int c = col - 1; c < s.width; ++c) r.cells[c] = ' ';
  r.length = static_cast<uint8_t>(std::min<int>(r.length, col - 1));
  int last = LastRowOfLine(s, row);
  r.link = RowLink::End;
  for (int k = last; k > row; --k) {
    for (int m = row + 1; m < s.bottom; ++m) s.screen[m] = s.screen[m + 1];
    ClearRow(s.screen[s.bottom]);
  }
  Emit(in, "\x1b[K");
}

void EraseLogicalLine(Interpreter& in) {
  ConsoleState& s = in.console;
  s.cursor_row = static_cast<uint8_t>(FirstRowOfLine(s, s.cursor_row));
  s.cursor_column = s.left;
  Emit(in, "\r");
  EraseToLineEnd(in);
}

void CursorRight(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_column < s.width) {
    ++s.cursor_column;
    Emit(in, "\x1b[C");
  } else if (s.cursor_row < s.bottom) {
    ++s.cursor_row;
    s.cursor_column = s.left;
    Emit(in, "\r\n");
  }
}

void CursorLeft(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_column > s.width) s.cursor_column = s.width;
  if (s.cursor_column > s.left) {
    --s.cursor_column;
    Emit(in, "\x1b[D");
  } else if (s.cursor_row > s.top) {
    --s.cursor_row;
    s.cursor_column = s.width;
    Emit(in, "\x1b[A");
    EmitCursorMove(in, s.width - 1);
  }
}

void CursorVertical(Interpreter& in, int delta) {
  ConsoleState& s = in.console;
  int row = s.cursor_row + delta;
  if (row < s.top || row > s.bottom) return;
  s.cursor_row = static_cast<uint8_t>(row);
  Emit(in, delta < 0 ? "\x1b[A" : "\x1b[B");
}

void RunFunction(Interpreter& in, uint8_t code) {
  ConsoleState& s = in.console;
  switch (code) {
    case kEraseLine: case kClearWindow: case 6: case 2: case kLineEnd: case 1:
    case kEraseToLineEnd: case kBell: case kHome: case kRight: case kLeft: case kUp: case kDown:
      s.insert_mode = false;
      break;
    default:
      break;
  }
  switch (code) {
    case kBell: Emit(in, "\a"); break;
    case kBackspace: Backspace(in); break;
    case kTab: Tab(in); break;
    case kLineFeed: LineFeed(in); break;
    case kHome:
      s.cursor_row = s.top;
      s.cursor_column = s.left;
      Emit(in, "\x1b[H");
      break;
    case kClearWindow:
      ClearWindowRows(s);
      Emit(in, "\x1b[H\x1b[2J");
      break;
    case kCarriageReturn: CarriageReturn(in); break;
    case kLineEnd: MoveToLineEnd(in); break;
    case kInsertToggle: s.insert_mode = !s.insert_mode; break;
    case kEraseToLineEnd: EraseToLineEnd(in); break;
    case kEraseToWindowEnd: {
      EraseToLineEnd(in);
      for (int r = s.cursor_row + 1; r <= s.bottom; ++r) ClearRow(s.screen[r]);
      Emit(in, "\x1b[J");
      break;
    }
    case kEraseLine: EraseLogicalLine(in); break;
    case kRight: CursorRight(in); break;
    case kLeft: CursorLeft(in); break;
    case kUp: CursorVertical(in, -1); break;
    case kDown: CursorVertical(in, 1); break;
    case kDelete:
      if (s.cursor_column <= s.width) {
        DeleteAt(in, s.cursor_row, s.cursor_column);
        EmitRow(in, s.cursor_row);
      }
      break;
    default:
      // Word moves, program-line recall and the key-line toggle belong to
      // the full-screen editor; here they do nothing.
      break;
  }
  s.previous_printable = code != kCarriageReturn;
}

bool IsNormalFunction(uint8_t c) {
  switch (c) {
    case kBell: case kTab: case kLineFeed: case kHome: case kClearWindow: case kCarriageReturn:
    case kRight: case kLeft: case kUp: case kDown:
      return true;
    default:
      return false;
  }
}

bool IsEditorFunction(uint8_t c) {
  if (c == kDelete) return true;
  if (c >= 32) return false;
  switch (c) {
    case 4: case 15: case 16: case 17: case 21: case 0:
      return false;
    default:
      return true;
  }
}

}  // namespace

void ConsoleInit(Interpreter& in) {
  ConsoleState& s = in.console;
  bool display = s.display_on_terminal;
  s = ConsoleState{};
  s.display_on_terminal = display;
  for (int r = 0; r <= kMaxRows; ++r) ClearRow(s.screen[r]);
}

void ConsolePutChar(Interpreter& in, uint8_t c) {
  ConsoleState& s = in.console;
  ++s.output_depth;
  if (in.output_redirected && !s.editor_active && s.output_depth == 1 && c != 0) {
    in.host.WriteOutput(&c, 1);
  }
  if (s.editor_active) {
    if (s.pending_ff) {
      s.pending_ff = false;
      if (c == 16) {
        PlaceChar(in, 0xFE);
        s.previous_printable = true;
      } else if (c == 0xFF) {
        // The 255-mark belongs to the full-screen editor; nothing shows.
      } else if (c < 32 || c == kDelete) {
        if (IsEditorFunction(c)) RunFunction(in, c);
      }
    } else if (c == 0xFF) {
      s.pending_ff = true;
    } else if (IsEditorFunction(c)) {
      RunFunction(in, c);
    } else if (c != 0) {
      PlaceChar(in, c);
      s.previous_printable = true;
    }
  } else if (IsNormalFunction(c)) {
    RunFunction(in, c);
  } else if (c != 0) {
    PlaceChar(in, c);
    s.previous_printable = true;
  }
  --s.output_depth;
}

std::string ReadLogicalLine(Interpreter& in, uint8_t from_row, uint8_t from_column) {
  ConsoleState& s = in.console;
  int row = from_row;
  int col = from_column;
  if (row == 0) {
    row = FirstRowOfLine(s, s.cursor_row);
    col = s.left;
  }
  std::string text;
  for (;;) {
    const ScreenRow& r = s.screen[row];
    int end = r.length;
    if (r.link == RowLink::LineFeed) end = std::max(0, end - 1);
    for (int c = col; c <= end && text.size() < 255; ++c) {
      uint8_t ch = r.cells[c - 1];
      text.push_back(static_cast<char>(ch == 0 ? ' ' : ch));
    }
    if (r.link == RowLink::LineFeed && text.size() < 255) text.push_back('\n');
    if (r.link == RowLink::End || row >= s.bottom || text.size() >= 255) break;
    ++row;
    col = s.left;
  }
  return text;
}

void MoveToLineEnd(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = LastRowOfLine(s, s.cursor_row);
  int col = s.screen[row].length + 1;
  int old_row = s.cursor_row;
  s.cursor_row = static_cast<uint8_t>(row);
  s.cursor_column = static_cast<uint8_t>(col);
  if (row != old_row) {
    for (int k = old_row; k < row; ++k) Emit(in, "\x1b[B");
  }
  Emit(in, "\r");
  EmitCursorMove(in, std::min(col, static_cast<int>(s.width)) - 1);
}

void EditorReset(Interpreter& in) {
  ConsoleState& s = in.console;
  s.editor_active = false;
  s.insert_mode = false;
  s.pending_ff = false;
}

void EndLineAboveCursor(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_row > s.top) s.screen[s.cursor_row - 1].link = RowLink::End;
}

}  // namespace zz::console
