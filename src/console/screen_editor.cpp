// The full-screen editor's functions, run by the control codes of console
// output: cursor moves, word moves, deleting and erasing, tab, line feed,
// carriage return, insert mode and the program-line recall of Ctrl-X and
// Ctrl-Y.
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/console_rows.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "screen/key_line.h"
#include "screen/text_cursor.h"

namespace zz::console::rows {

namespace {

// Only ASCII digits and letters make up words, so punctuation, signs such as $ and accented code
// page 437 letters count as gaps between words.
bool IsWordChar(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Position {
  int row, column;
};

// One cell back within the window: across a wrapped row boundary to the
// last column above; from a logical line's start to the end of the nearest
// row above that holds text.
bool StepBack(const ConsoleState& s, Position& p) {
  if (p.column > s.left) {
    --p.column;
    return true;
  }
  if (p.row <= s.top) return false;
  if (Continues(s, p.row - 1)) {
    --p.row;
    p.column = s.right;
    return true;
  }
  for (int r = p.row - 1; r >= s.top; --r) {
    // The length of a row is the column of its last character, not a count, so a value below the
    // left column marks an empty row, which is skipped. With left 1, a row whose text fills
    // columns 1 to 5 has length 5, and p lands on column 5.
    if (s.lines[r].length >= s.left) {
      p.row = r;
      p.column = s.lines[r].length;
      return true;
    }
  }
  return false;
}

// Unlike StepBack this ignores text lengths and row links: it visits each cell up to the bottom
// right corner, where it returns false and leaves p unchanged.
bool StepForward(const ConsoleState& s, Position& p) {
  if (p.column < s.right) {
    ++p.column;
    return true;
  }
  if (p.row >= s.bottom) return false;
  ++p.row;
  p.column = s.left;
  return true;
}

// The stored column may be right + 1, one past the last cell (Tab can leave it there), so it is
// clamped to name a cell that can be read.
Position Cursor(const ConsoleState& s) {
  return {s.cursor_row, std::min<int>(s.cursor_column, s.right)};
}

void MoveCursorTo(Interpreter& in, Position p) {
  ConsoleState& s = in.console;
  s.cursor_row = static_cast<uint8_t>(p.row);
  s.cursor_column = static_cast<uint8_t>(p.column);
  // A target beyond the row's text moves the cursor but is not reported as an input position.
  if (p.column <= s.lines[p.row].length) NoteInputPosition(in, p.row, p.column, false);
}

void WordLeft(Interpreter& in) {
  ConsoleState& s = in.console;
  Position p = Cursor(s);
  // Stepping back first lets a cursor already on a word's first letter reach the word before. In
  // "AB CD" with the cursor on C in column 4, p goes over the blank to B in column 2, then q
  // scouts ahead and p follows it to A in column 1. If no word is found, the cursor stays where it
  // was.
  if (!StepBack(s, p)) return;
  while (!IsWordChar(Cell(in, p.row, p.column))) {
    if (!StepBack(s, p)) return;
  }
  for (Position q = p; StepBack(s, q) && IsWordChar(Cell(in, q.row, q.column));) p = q;
  MoveCursorTo(in, p);
}

void WordRight(Interpreter& in) {
  ConsoleState& s = in.console;
  Position p = Cursor(s);
  // The rest of the current word is skipped first, then the gap: in "AB CD" from column 1, p stops
  // at 3 and then at 4. Reaching the window's end in either loop leaves the cursor unmoved.
  while (IsWordChar(Cell(in, p.row, p.column))) {
    if (!StepForward(s, p)) return;
  }
  while (!IsWordChar(Cell(in, p.row, p.column))) {
    if (!StepForward(s, p)) return;
  }
  MoveCursorTo(in, p);
}

// Ctrl-W: the characters from the cursor to the next word's start (or to
// the end of the logical line's text).
void DeleteToNextWord(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_column > s.right) return;
  int last_row = LastRowOfLine(s, s.cursor_row);
  Position p = Cursor(s);
  auto in_text = [&](const Position& q) {
    return q.row < last_row || q.column <= s.lines[last_row].length;
  };
  int count = 0;
  // True until the first gap character is met, after which the next word character ends the count.
  // For "AB  CD" from A this counts two letters and two blanks, 4 in all; starting on a blank,
  // only the blanks are counted.
  bool word = true;
  while (in_text(p)) {
    bool is_word = IsWordChar(Cell(in, p.row, p.column));
    if (!word && is_word) break;
    if (!is_word) word = false;
    ++count;
    if (!StepForward(s, p) || p.row > last_row) break;
  }
  if (count > 0) DeleteChars(in, s.cursor_row, s.cursor_column, count);
}

void Backspace(Interpreter& in) {
  ConsoleState& s = in.console;
  int row = s.cursor_row;
  int col = std::min<int>(s.cursor_column, s.right + 1);
  // At the input start the cursor must not step back into the prompt. There, and at the left
  // column with no continued row above, the column stays and the character under the cursor is
  // deleted.
  bool at_input_start = s.input_start_row == row && s.input_start_column == col;
  if (!at_input_start) {
    if (col > s.left) {
      --col;
    } else if (row > s.top && Continues(s, row - 1)) {
      --row;
      col = s.right;
    }
  }
  // A cursor far right of the text is pulled back to the last character: with length 5 and the
  // cursor on 20, col goes from 19 to 5 and that character is deleted. On an empty row col becomes
  // the left column, which is still past length, so nothing is deleted.
  if (col > s.lines[row].length) col = std::max<int>(s.lines[row].length, s.left);
  s.cursor_row = static_cast<uint8_t>(row);
  s.cursor_column = static_cast<uint8_t>(col);
  if (col <= s.lines[row].length) DeleteChars(in, row, col, 1);
}

void Tab(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.insert_mode && s.editor_active) {
    // At least one blank is typed even on a tab stop, so column 9 goes on to 17. The column test
    // also ends the loop when the row is full.
    do {
      PlaceChar(in, ' ');
    } while (s.cursor_column <= s.right && (s.cursor_column - 1) % 8 != 0);
    return;
  }
  int col = s.cursor_column;
  if (col >= s.right) {
    if (s.cursor_row < s.bottom) {
      // At the bottom row only program output scrolls; with the editor active the cursor just
      // returns to the left column of the same row.
      ++s.cursor_row;
    } else if (!s.editor_active) {
      ScrollUpFrom(in, s.top);
      s.cursor_row = s.bottom;
    }
    s.cursor_column = s.left;
    return;
  }
  // The loop stops on a multiple of 8 and the extra step lands just after it: column 3 runs to 8
  // and ends on 9. Cells passed over are not written.
  do {
    ++col;
  } while (col % 8 != 0);
  ++col;
  s.cursor_column = static_cast<uint8_t>(std::min<int>(col, s.right + 1));
}

// The cursor to the left column of the next row, scrolling the window at
// its bottom.
void NextRow(Interpreter& in) {
  ConsoleState& s = in.console;
  if (s.cursor_row < s.bottom) {
    ++s.cursor_row;
  } else {
    ScrollUpFrom(in, s.top);
    s.cursor_row = s.bottom;
  }
  s.cursor_column = s.left;
}

void LineFeed(Interpreter& in) {
  ConsoleState& s = in.console;
  // Only after a printable character does a line feed become part of the logical line; otherwise
  // it is a plain move down that leaves the row links alone.
  if (!s.previous_printable) {
    NextRow(in);
    return;
  }
  int r = s.cursor_row;
  int col = std::min<int>(s.cursor_column, s.right);
  if (s.insert_mode && s.editor_active) {
    // The rest of the row moves to a row of its own below.
    int len = s.lines[r].length;
    // The old link is saved for the new lower row, so that rows which followed before the split
    // still belong to the same logical line.
    uint8_t ending = State(s, r);
    // Opening a row may scroll the window, so r must be taken from the result; a value above the
    // top means the row itself has scrolled out.
    r = OpenRowBelow(in, r);
    if (r < s.top) return;
    if (len >= col) {
      // The cursor's own cell moves too. With left 1, length 10 and the cursor on 4, 7 cells move
      // and the new row's length is 1 + 10 - 4 = 7.
      MoveCells(in, r, col, r + 1, s.left, 1, len - col + 1);
      ClearCells(in, r, col);
      s.lines[r + 1].length = static_cast<uint8_t>(s.left + len - col);
    }
    SetState(s, r + 1, ending);
  } else if (!Continues(s, r)) {
    if (s.editor_active) {
      r = OpenRowBelow(in, r);
    } else if (r >= s.bottom) {
      ScrollUpFrom(in, s.top);
      // The row's text now stands one row higher. In a window one row high it has left the window,
      // which the next test catches.
      --r;
    }
    if (r < s.top) {
      s.cursor_row = s.top;
      s.cursor_column = s.left;
      return;
    }
  }
  SetState(s, r, link::kLineFeed);
  // The line feed takes a cell of its own in the length: text in columns 1 to 5 with the cursor on
  // 6 gives length 6. CarriageReturn takes that cell off again when it replaces the link.
  s.lines[r].length = static_cast<uint8_t>(col);
  s.cursor_row = static_cast<uint8_t>(std::min<int>(r + 1, s.bottom));
  s.cursor_column = s.left;
}

void CarriageReturn(Interpreter& in) {
  ConsoleState& s = in.console;
  int r = s.cursor_row;
  uint8_t state = State(s, r);
  // The test for a length above 0 keeps the unsigned byte from wrapping round to 255.
  if ((state == link::kWrapShort || state == link::kLineFeed) && s.lines[r].length > 0) {
    --s.lines[r].length;
  }
  SetState(s, r, link::kEnd);
  s.cursor_column = s.left;
}

void EraseToLineEnd(Interpreter& in) {
  ConsoleState& s = in.console;
  int r = s.cursor_row;
  int last = LastRowOfLine(s, r);
  ClearRowFrom(in, r, std::min<int>(s.cursor_column, s.right + 1));
  // Each removal brings the next row up to r + 1, so the index stays fixed while k only counts:
  // with r 3 and last 5, row 4 is removed twice.
  for (int k = last; k > r; --k) RemoveRow(in, r + 1);
}

void EraseLogicalLine(Interpreter& in) {
  ConsoleState& s = in.console;
  int first = FirstRowOfLine(s, s.cursor_row);
  int last = LastRowOfLine(s, s.cursor_row);
  // When the line holds the input start, only the text from there on is erased and the prompt
  // survives. Row 0 means that no input start is set.
  if (s.input_start_row >= first && s.input_start_row <= last && s.input_start_row != 0) {
    s.cursor_row = s.input_start_row;
    s.cursor_column = s.input_start_column;
  } else {
    s.cursor_row = static_cast<uint8_t>(first);
    s.cursor_column = s.left;
  }
  EraseToLineEnd(in);
}

void EraseToWindowEnd(Interpreter& in) {
  ConsoleState& s = in.console;
  ClearRowFrom(in, s.cursor_row, std::min<int>(s.cursor_column, s.right + 1));
  for (int r = s.cursor_row + 1; r <= s.bottom; ++r) ClearRowFrom(in, r, s.left);
}

void CursorRight(Interpreter& in) {
  ConsoleState& s = in.console;
  Position p = Cursor(s);
  // From past the last column the step therefore goes to the left column of the next row, without
  // scrolling at the bottom.
  if (s.cursor_column > s.right) p.column = s.right;
  if (StepForward(s, p)) MoveCursorTo(in, p);
}

void CursorLeft(Interpreter& in) {
  ConsoleState& s = in.console;
  Position p = Cursor(s);
  if (p.column > s.left) {
    --p.column;
  } else if (p.row > s.top) {
    // Unlike StepBack, this goes to the right column of the row above even if that row is empty or
    // belongs to another logical line.
    --p.row;
    p.column = s.right;
  } else {
    return;
  }
  MoveCursorTo(in, p);
}

void CursorVertical(Interpreter& in, int delta) {
  ConsoleState& s = in.console;
  int row = s.cursor_row + delta;
  if (row < s.top || row > s.bottom) return;
  MoveCursorTo(in, {row, std::min<int>(s.cursor_column, s.right)});
}

// The line number a logical line starts with (digits at its first column),
// or 0.
uint16_t LineNumberAtStart(Interpreter& in, int first_row) {
  const ConsoleState& s = in.console;
  uint32_t n = 0;
  int digits = 0;
  for (int c = s.left; c <= s.right && c <= s.lines[first_row].length; ++c) {
    uint8_t ch = Cell(in, first_row, c);
    if (ch < '0' || ch > '9') break;
    n = n * 10 + (ch - '0');
    // 65529 is the highest BASIC line number. Testing after each digit also keeps n from
    // overflowing on a long run of digits.
    if (n > 65529) return 0;
    ++digits;
  }
  return digits == 0 ? 0 : static_cast<uint16_t>(n);
}

// Lists a program line on the row the cursor is on (a fresh row), the
// logical line growing as it is typed; the cursor goes to its start.
void ListLineAtCursor(Interpreter& in, uint16_t line) {
  ConsoleState& s = in.console;
  int start_row = s.cursor_row;
  std::string text = std::to_string(core::LineNumberOf(in, line));
  std::string body = core::ExpandLineText(in, static_cast<uint16_t>(line + core::kLineTextOffset));
  if (body.empty() || body[0] != '\t') text.push_back(' ');
  text += body;
  bool insert = s.insert_mode;
  // Insert mode is off while the text is placed and the user's setting is put back afterwards.
  s.insert_mode = false;
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    // Control characters inside the program text each become one blank, so a tab or line feed does
    // not disturb the listing.
    PlaceChar(in, c < 32 ? ' ' : c);
  }
  s.insert_mode = insert;
  // Rows may have scrolled while the line grew.
  int first = FirstRowOfLine(s, s.cursor_row);
  s.cursor_row = static_cast<uint8_t>(std::min(first, start_row));
  s.cursor_row = static_cast<uint8_t>(first);
  s.cursor_column = s.left;
}

void PreviousProgramLine(Interpreter& in) {
  ConsoleState& s = in.console;
  int first = FirstRowOfLine(s, s.cursor_row);
  uint16_t number = LineNumberAtStart(in, first);
  if (number == 0) return;
  // The last line with a smaller number.
  uint16_t found = 0;
  for (uint16_t line = in.TextStart(); !core::IsEndOfProgram(in, line); line = core::NextLine(in, line)) {
    // This relies on lines being stored in ascending order. With 10, 20 and 30 stored, both 30 and
    // an unstored 25 on the screen lead to 20.
    if (core::LineNumberOf(in, line) >= number) break;
    found = line;
  }
  if (found == 0) return;
  InsertRowAt(in, first);
  s.cursor_row = static_cast<uint8_t>(first);
  s.cursor_column = s.left;
  ListLineAtCursor(in, found);
}

void NextProgramLine(Interpreter& in) {
  ConsoleState& s = in.console;
  int first = FirstRowOfLine(s, s.cursor_row);
  uint16_t number = LineNumberAtStart(in, first);
  if (number == 0) return;
  core::LineSearch search = core::FindLine(in, number, in.TextStart());
  uint16_t line = search.address;
  // Without an exact match the search address is already the following line. With 10, 20 and 30
  // stored, 20 is found and stepped over to 30, while 25 gives 30 directly.
  if (search.found) line = core::NextLine(in, line);
  if (core::IsEndOfProgram(in, line)) return;
  int r = OpenRowBelow(in, LastRowOfLine(s, s.cursor_row));
  s.cursor_row = static_cast<uint8_t>(std::min<int>(r + 1, s.bottom));
  s.cursor_column = s.left;
  ListLineAtCursor(in, line);
}

}  // namespace

void RunFunction(Interpreter& in, uint8_t code) {
  ConsoleState& s = in.console;
  switch (code) {
    // These codes end insert mode before they run. Tab and line feed must stay out of the list
    // because they act on the flag, and so must 18, which could otherwise only switch it on.
    case 27: case 12: case 6: case 2: case 14: case 1: case 5: case 7: case 11:
    case 28: case 29: case 30: case 31:
      s.insert_mode = false;
      break;
    default:
      break;
  }
  switch (code) {
    case 2: WordLeft(in); break;
    case 5: EraseToLineEnd(in); break;
    case 6: WordRight(in); break;
    case 7: break;  // the bell: the speaker belongs to the sound layer
    case 8: Backspace(in); break;
    case 9: Tab(in); break;
    case 10: LineFeed(in); break;
    case 11:
      s.cursor_row = s.top;
      s.cursor_column = s.left;
      break;
    case 12: ClearWindow(in); break;
    case 13: CarriageReturn(in); break;
    case 14: MoveToLineEnd(in); break;
    case 18:
      s.insert_mode = !s.insert_mode;
      screen::ShowEditingCursor(in);
      break;
    case 20: screen::KeyLineToggle(in); break;
    case 23: DeleteToNextWord(in); break;
    case 24: PreviousProgramLine(in); break;
    case 25: NextProgramLine(in); break;
    case 26: EraseToWindowEnd(in); break;
    case 27: EraseLogicalLine(in); break;
    case 28: CursorRight(in); break;
    case 29: CursorLeft(in); break;
    case 30: CursorVertical(in, -1); break;
    case 31: CursorVertical(in, 1); break;
    case 127:
      // Past the row's text, or past the last column, there is no character to delete, and the
      // next row is not pulled up.
      if (s.cursor_column <= s.right && s.cursor_column <= s.lines[s.cursor_row].length) {
        DeleteChars(in, s.cursor_row, s.cursor_column, 1);
      }
      break;
    default:
      break;  // 1, 3, 19, 22: nothing
  }
}

}  // namespace zz::console::rows
