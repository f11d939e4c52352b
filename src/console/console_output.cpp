// Console output over video memory: placing characters in the text window,
// the line table that makes rows into logical lines, scrolling, and the
// control-code tables of normal output and of the editor's echo.
#include <algorithm>

#include "console/console.h"
#include "console/console_rows.h"
#include "console/cp437.h"
#include "core/interpreter.h"
#include "io/printers.h"
#include "platform/bios.h"
#include "screen/key_line.h"
#include "screen/text_cursor.h"
#include "screen/video_driver.h"

namespace zz::console {

namespace rows {

namespace {

// Every row the console keeps track of moves by `delta` when it lies in
// [first, last].
void MoveTrackedRows(ConsoleState& s, int first, int last, int delta) {
  auto move = [&](uint8_t& row) {
    if (row >= first && row <= last) row = static_cast<uint8_t>(row + delta);
  };
  move(s.cursor_row);
  if (s.input_start_row != 0) move(s.input_start_row);
  if (s.input_end_row != 255) move(s.input_end_row);
}

int WindowWidth(const ConsoleState& s) { return s.right - s.left + 1; }

bool IsWrap(const ConsoleState& s, int r) {
  uint8_t st = State(s, r);
  return st == link::kWrap || st == link::kWrapShort;
}

bool Before(int r1, int c1, int r2, int c2) { return r1 < r2 || (r1 == r2 && c1 < c2); }

// Insert mode: the characters from the cursor to the end of the logical
// line move one cell right; a character pushed out of a full row goes to
// the next row, and when the line's last row overflows a row is opened
// below it. The cursor's cell is left for the caller to write.
void MakeRoom(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = s.cursor_row;
  int start = s.cursor_column;
  bool first = true;
  uint8_t carry = ' ';
  for (;;) {
    int len = s.lines[row].length;
    if (IsWrap(s, row) && row < s.bottom) {
      uint8_t out = Cell(in, row, s.right);
      if (start < s.right) MoveCells(in, row, start, row, start + 1, 1, s.right - start);
      if (!first) PutCell(in, row, start, carry);
      carry = out;
      first = false;
      ++row;
      start = s.left;
      continue;
    }
    if (len < start) {
      // Nothing stands at or after this position.
      if (!first) {
        PutCell(in, row, start, carry);
        s.lines[row].length = static_cast<uint8_t>(start);
      }
      return;
    }
    if (len < s.right) {
      MoveCells(in, row, start, row, start + 1, 1, len - start + 1);
      if (!first) PutCell(in, row, start, carry);
      s.lines[row].length = static_cast<uint8_t>(len + 1);
      return;
    }
    // The line's full last row overflows into a row of its own.
    uint8_t out = Cell(in, row, s.right);
    if (start < s.right) MoveCells(in, row, start, row, start + 1, 1, s.right - start);
    if (!first) PutCell(in, row, start, carry);
    uint8_t ending = State(s, row);
    row = OpenRowBelow(in, row);
    if (row < s.top) return;  // a one-row window has no room for it
    SetState(s, row, link::kWrap);
    s.lines[row].length = s.right;
    PutCell(in, row + 1, s.left, out);
    s.lines[row + 1].length = static_cast<uint8_t>(s.left);
    SetState(s, row + 1, ending);
    return;
  }
}

}  // namespace

int FirstRowOfLine(const ConsoleState& s, int r) {
  while (r > s.top && Continues(s, r - 1)) --r;
  return r;
}

int LastRowOfLine(const ConsoleState& s, int r) {
  while (r < s.bottom && Continues(s, r)) ++r;
  return r;
}

void ClearRowFrom(Interpreter& in, int r, int c) {
  ConsoleState& s = in.console;
  ClearCells(in, r, c);
  s.lines[r].length = static_cast<uint8_t>(std::min<int>(s.lines[r].length, c - 1));
  s.lines[r].link = link::kEnd;
}

void ScrollUpFrom(Interpreter& in, int from) {
  ConsoleState& s = in.console;
  if (from < s.bottom) {
    MoveCells(in, from + 1, s.left, from, s.left, s.bottom - from, WindowWidth(s));
    std::copy(s.lines + from + 1, s.lines + s.bottom + 1, s.lines + from);
    MoveTrackedRows(s, from + 1, s.bottom, -1);
  }
  ClearCells(in, s.bottom, s.left);
  s.lines[s.bottom] = LineLink{};
}

void InsertRowAt(Interpreter& in, int r) {
  ConsoleState& s = in.console;
  if (r < s.bottom) {
    MoveCells(in, r, s.left, r + 1, s.left, s.bottom - r, WindowWidth(s));
    std::copy_backward(s.lines + r, s.lines + s.bottom, s.lines + s.bottom + 1);
    MoveTrackedRows(s, r, s.bottom - 1, 1);
  }
  ClearCells(in, r, s.left);
  s.lines[r] = LineLink{};
}

// The rows below r moving up over it is the window scrolling up from r.
void RemoveRow(Interpreter& in, int r) { ScrollUpFrom(in, r); }

int OpenRowBelow(Interpreter& in, int r) {
  ConsoleState& s = in.console;
  if (r >= s.bottom) {
    ScrollUpFrom(in, s.top);
    return r - 1;
  }
  InsertRowAt(in, r + 1);
  return r;
}

void NoteInputPosition(Interpreter& in, int r, int c, bool typed) {
  ConsoleState& s = in.console;
  if (s.input_start_row == 0) return;
  int end_c = typed ? c + 1 : c;
  if (s.input_end_row != 255 && Before(s.input_end_row, s.input_end_column, r, end_c)) {
    s.input_end_row = static_cast<uint8_t>(r);
    s.input_end_column = static_cast<uint8_t>(end_c);
  }
  if (r == s.input_start_row && c < s.input_start_column) s.input_start_column = static_cast<uint8_t>(c);
}

void PlaceChar(Interpreter& in, uint8_t c) {
  ConsoleState& s = in.console;
  if (s.cursor_column > s.right) {
    // A pending wrap: the logical line gains a row, or goes on in the row
    // it already continues into.
    int r = s.cursor_row;
    if (!Continues(s, r)) {
      if (s.editor_active) {
        r = OpenRowBelow(in, r);
      } else if (r >= s.bottom) {
        ScrollUpFrom(in, s.top);
        --r;
      } else {
        SetState(s, r + 1, link::kEnd);
      }
    }
    if (r >= s.top) {
      SetState(s, r, link::kWrap);
      s.lines[r].length = s.right;
    }
    s.cursor_row = static_cast<uint8_t>(std::max<int>(r + 1, s.top));
    s.cursor_column = s.left;
  }
  if (s.insert_mode && s.editor_active) MakeRoom(in);
  int r = s.cursor_row;
  int col = s.cursor_column;
  PutCell(in, r, col, c);
  if (s.lines[r].length < col) s.lines[r].length = static_cast<uint8_t>(col);
  if (s.input_start_row != 0) NoteInputPosition(in, r, col, true);
  ++col;
  if (col > s.right && Continues(s, r) && r < s.bottom) {
    ++r;
    col = s.left;
  }
  s.cursor_row = static_cast<uint8_t>(r);
  s.cursor_column = static_cast<uint8_t>(col);
}

void DeleteChars(Interpreter& in, int r, int c, int n) {
  ConsoleState& s = in.console;
  for (int k = 0; k < n; ++k) {
    int row = r;
    int start = c;
    for (;;) {
      if (start < s.right) MoveCells(in, row, start + 1, row, start, 1, s.right - start);
      PutCell(in, row, s.right, ' ');
      if (IsWrap(s, row) && row < s.bottom) {
        int next = row + 1;
        if (s.lines[next].length < s.left) {
          // An empty continuation row goes; this row ends the line.
          SetState(s, row, State(s, next));
          s.lines[row].length = static_cast<uint8_t>(s.right - 1);
          RemoveRow(in, next);
          break;
        }
        PutCell(in, row, s.right, Cell(in, next, s.left));
        row = next;
        start = s.left;
        continue;
      }
      if (s.lines[row].length >= start) --s.lines[row].length;
      if (row > s.top && s.lines[row].length < s.left && IsWrap(s, row - 1)) {
        // The continuation row emptied: it is removed, and a cursor on it
        // waits at the end of the row above.
        bool cursor_here = s.cursor_row == row;
        SetState(s, row - 1, State(s, row));
        RemoveRow(in, row);
        if (cursor_here) {
          s.cursor_row = static_cast<uint8_t>(row - 1);
          s.cursor_column = static_cast<uint8_t>(s.right + 1);
        }
      }
      break;
    }
  }
}

}  // namespace rows

namespace {

using namespace rows;

// Normal output runs only these codes as functions; the rest show.
bool IsNormalFunction(uint8_t c) {
  switch (c) {
    case 7: case 9: case 10: case 11: case 12: case 13: case 28: case 29: case 30: case 31:
      return true;
    default:
      return false;
  }
}

// With the editor active every code below 32 and 127 is a function except
// these, which show.
bool IsEditorFunction(uint8_t c) {
  if (c == 127) return true;
  if (c >= 32) return false;
  switch (c) {
    case 0: case 4: case 15: case 16: case 17: case 21:
      return false;
    default:
      return true;
  }
}

// The host terminal, when standard output is one and no frontend draws the
// screen, sees console output the way a teletype would print it.
void TeletypeEcho(Interpreter& in, uint8_t c) {
  std::string_view text;
  switch (c) {
    case 7: text = "\a"; break;
    case 8: text = "\b"; break;
    case 10: text = "\n"; break;
    case 12: text = "\x1b[H\x1b[2J"; break;
    case 13: text = "\r"; break;
    case 9: text = "\t"; break;
    default:
      if (c < 32 && IsNormalFunction(c)) return;
      text = Cp437Glyph(c);
      break;
  }
  in.host.WriteOutput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Show(Interpreter& in, uint8_t c) {
  PlaceChar(in, c);
  in.console.previous_printable = true;
}

void Function(Interpreter& in, uint8_t code) {
  RunFunction(in, code);
  in.console.previous_printable = code != 13;
}

}  // namespace

void ConsoleInit(Interpreter& in) {
  ConsoleState& s = in.console;
  bool display = s.display_on_terminal;
  s = ConsoleState{};
  s.display_on_terminal = display;
  int width = 80, rows = 25;
  screen::ScreenGetSize(in, width, rows);
  SetScreenSize(in, width, rows);
  s.scrn_width = s.width;
  screen::KeyLineShow(in);
  SyncCursor(in);
}

void ConsolePutChar(Interpreter& in, uint8_t c) {
  ConsoleState& s = in.console;
  if (c >= 32 && !s.editor_active && s.output_depth == 0 && !in.text_cursor.drawn && !s.printer_echo)
      [[likely]] {
    // A character of normal output: the path PRINT takes nearly always.
    Show(in, c);
    if (in.output_redirected && in.frontend == nullptr) {
      in.host.WriteOutput(&c, 1);
    } else if (s.display_on_terminal && !s.terminal_echoed && in.frontend == nullptr) {
      TeletypeEcho(in, c);
    }
    SyncCursor(in);
    return;
  }
  if (in.text_cursor.drawn) screen::RemoveGraphicsCursor(in);
  ++s.output_depth;
  if (s.editor_active) {
    // Echo of typed keys; with redirected input nothing of it shows.
    if (!in.input_redirected) {
      if (s.pending_ff) {
        s.pending_ff = false;
        if (c == 16) {
          Show(in, 0xFE);
        } else if (c == 0xFF) {
          s.lines[s.cursor_row].link |= link::kMark255;
        } else if (IsEditorFunction(c)) {
          Function(in, c);
        }
      } else if (c == 0xFF) {
        s.pending_ff = true;
      } else if (IsEditorFunction(c)) {
        Function(in, c);
      } else if (c != 0) {
        Show(in, c);
      }
    }
  } else if (IsNormalFunction(c)) {
    Function(in, c);
  } else if (c != 0) {
    Show(in, c);
  }
  if (s.output_depth == 1 && !s.editor_active && c != 0) {
    if (in.output_redirected && in.frontend == nullptr) {
      in.host.WriteOutput(&c, 1);
    } else if (s.display_on_terminal && !s.terminal_echoed && in.frontend == nullptr) {
      TeletypeEcho(in, c);
    }
  }
  // Printer echo copies what is shown, and the line ends and page clear
  // among the console's functions.
  if (s.printer_echo && s.output_depth == 1 && (c >= 32 || c == 13 || c == 10 || c == 12)) {
    --s.output_depth;
    io::PrinterEchoChar(in, c);
    ++s.output_depth;
  }
  --s.output_depth;
  if (s.output_depth == 0) SyncCursor(in);
}

std::string ReadLogicalLine(Interpreter& in, uint8_t from_row, uint8_t from_column) {
  ConsoleState& s = in.console;
  int row = from_row;
  int col = from_column;
  if (row == 0) {
    row = FirstRowOfLine(s, s.cursor_row);
    col = s.left;
  }
  bool bounded = s.input_end_row != 255;
  auto at_end = [&](int r, int c) {
    return bounded && !rows::Before(r, c, s.input_end_row, s.input_end_column) &&
           s.input_start_row != 0;
  };
  std::string text;
  for (;;) {
    uint8_t state = State(s, row);
    int end = s.lines[row].length;
    if (state == link::kWrapShort) --end;
    bool line_feed = state == link::kLineFeed;
    if (line_feed) --end;
    for (int c = col; c <= end; ++c) {
      if (text.size() >= 255 || at_end(row, c)) return text;
      text.push_back(static_cast<char>(Cell(in, row, c)));
    }
    if (line_feed) {
      if (text.size() >= 255 || at_end(row, end + 1)) return text;
      text.push_back('\n');
    }
    if (!Continues(s, row) || row >= s.bottom) break;
    ++row;
    col = s.left;
  }
  return text;
}

void MoveToLineEnd(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = LastRowOfLine(s, s.cursor_row);
  s.cursor_row = static_cast<uint8_t>(row);
  s.cursor_column = static_cast<uint8_t>(std::max<int>(s.lines[row].length + 1, s.left));
  SyncCursor(in);
}

void MoveToLineStart(Interpreter& in) {
  ConsoleState& s = in.console;
  s.cursor_row = static_cast<uint8_t>(FirstRowOfLine(s, s.cursor_row));
  s.cursor_column = s.left;
  SyncCursor(in);
}

void EditorReset(Interpreter& in) {
  ConsoleState& s = in.console;
  s.editor_active = false;
  s.edit_from_line_start = false;
  s.insert_mode = false;
  s.pending_ff = false;
  s.input_start_row = 0;
  s.input_start_column = 0;
  s.input_end_row = 255;
  s.input_end_column = 0;
}

void PrepareLineStart(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_row > s.top) SetState(s, s.cursor_row - 1, link::kEnd);
  LineLink& row = s.lines[s.cursor_row];
  if (row.link & link::kMark255) {
    row.link &= static_cast<uint8_t>(~link::kMark255);
    bool shows_255 = false;
    for (int c = s.left; c <= row.length; ++c) shows_255 |= Cell(in, s.cursor_row, c) == 0xFF;
    if (shows_255) {
      s.cursor_column = s.left;
      RunFunction(in, 5);
    }
  }
}

void SetInputStart(Interpreter& in) {
  ConsoleState& s = in.console;
  int col = std::min<int>(s.cursor_column, s.right);
  s.input_start_row = s.cursor_row;
  s.input_start_column = static_cast<uint8_t>(col);
  s.input_end_row = s.cursor_row;
  s.input_end_column = static_cast<uint8_t>(col);
}

bool SetWindow(Interpreter& in, int top, int left, int rows, int columns) {
  ConsoleState& s = in.console;
  int bottom = top + rows - 1;
  int right = left + columns - 1;
  if (top < 1 || left < 1 || rows < 1 || columns < 1 || bottom > s.rows || right > s.width) return false;
  if (s.key_line != 0 && bottom >= s.rows) return false;
  s.top = static_cast<uint8_t>(top);
  s.bottom = static_cast<uint8_t>(bottom);
  s.left = static_cast<uint8_t>(left);
  s.right = static_cast<uint8_t>(right);
  screen::ScreenSetWindow(in, top, left, rows, columns);
  return true;
}

void SetScreenSize(Interpreter& in, int width, int rows) {
  ConsoleState& s = in.console;
  s.hidden = in.input_redirected && in.output_redirected && in.frontend == nullptr;
  s.width = static_cast<uint8_t>(std::clamp(width, 1, kMaxColumns));
  s.rows = static_cast<uint8_t>(std::clamp(rows, 2, kMaxRows));
  s.top = 1;
  s.bottom = static_cast<uint8_t>(s.rows - 1);
  s.left = 1;
  s.right = s.width;
  s.cursor_row = std::clamp(s.cursor_row, s.top, s.bottom);
  s.cursor_column = std::clamp<uint8_t>(s.cursor_column, s.left, s.right);
  ResetLineTable(in, false);
  screen::ScreenSetWindow(in, s.top, s.left, s.bottom - s.top + 1, s.right - s.left + 1);
}

void ResetLineTable(Interpreter& in, bool window_only) {
  ConsoleState& s = in.console;
  int first = window_only ? s.top : 1;
  int last = window_only ? s.bottom : kMaxRows + 1;
  for (int r = first; r <= last; ++r) s.lines[r] = LineLink{};
}

void SetCursor(Interpreter& in, int row, int column) {
  ConsoleState& s = in.console;
  s.cursor_row = static_cast<uint8_t>(std::clamp<int>(row, 1, s.rows));
  s.cursor_column = static_cast<uint8_t>(std::clamp<int>(column, 1, s.width + 1));
  SyncCursor(in);
}

void ClearWindow(Interpreter& in) {
  ConsoleState& s = in.console;
  if (!s.hidden) screen::ScreenClear(in, 2);
  ResetLineTable(in, true);
  s.cursor_row = s.top;
  s.cursor_column = s.left;
  SyncCursor(in);
}

void SyncCursor(Interpreter& in) {
  const ConsoleState& s = in.console;
  if (s.hidden) return;  // nothing shows it
  int column = std::min<int>(s.cursor_column, s.width);
  platform::VideoSetCursor(in.memory, in.screen.active_page, static_cast<uint8_t>(s.cursor_row - 1),
                           static_cast<uint8_t>(column - 1));
}

}  // namespace zz::console
