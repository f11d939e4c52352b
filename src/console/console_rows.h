// Inside the console: the row operations that keep video memory and the
// line table in step (scrolling the window, opening and removing rows,
// placing and deleting characters), shared by console output and the
// editing functions. Nothing outside src/console includes this.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/interpreter.h"
#include "screen/video_driver.h"

namespace zz::console::rows {

inline uint8_t State(const ConsoleState& s, int r) { return s.lines[r].link & link::kStateMask; }
inline bool Continues(const ConsoleState& s, int r) { return State(s, r) != link::kEnd; }
inline void SetState(ConsoleState& s, int r, uint8_t state) {
  s.lines[r].link = static_cast<uint8_t>((s.lines[r].link & link::kMark255) | state);
}

// Video memory through the driver; a batch run (both standard streams
// redirected) shows nothing, so it writes nothing there either.
inline uint8_t Cell(Interpreter& in, int r, int c) { return screen::ScreenReadChar(in, r, c); }
inline void PutCell(Interpreter& in, int r, int c, uint8_t ch) {
  if (!in.console.hidden) screen::ScreenWriteChar(in, r, c, ch);
}
inline void MoveCells(Interpreter& in, int from_row, int from_column, int to_row, int to_column,
                      int height, int width) {
  if (!in.console.hidden) {
    screen::ScreenMoveBlock(in, from_row, from_column, to_row, to_column, height, width);
  }
}
inline void ClearCells(Interpreter& in, int r, int c) {
  if (!in.console.hidden) screen::ScreenClearRow(in, r, c);
}

// The rows of the logical line through row r, within the window.
int FirstRowOfLine(const ConsoleState& s, int r);
int LastRowOfLine(const ConsoleState& s, int r);

// Clears row r from column c; its entry becomes END with the text before c.
void ClearRowFrom(Interpreter& in, int r, int c);
// The window's rows from `from` down move up one row; the bottom row is
// cleared. Tracked rows (cursor, input region) move with them.
void ScrollUpFrom(Interpreter& in, int from);
// A blank row is opened at r: the rows from r move down one, the window's
// bottom row is lost.
void InsertRowAt(Interpreter& in, int r);
// Row r is removed: the rows below move up, a blank row at the bottom.
void RemoveRow(Interpreter& in, int r);
// Opens a row directly below r for the logical line that ends there: the
// rows below move down, or, when r is the window's bottom row, the window
// scrolls up. Returns where r is afterwards.
int OpenRowBelow(Interpreter& in, int r);

// Shows a character at the cursor with the placing rules (pending wrap,
// insert mode, the input region).
void PlaceChar(Interpreter& in, uint8_t c);
// Deletes n characters at (r, c), pulling the logical line's later text up.
void DeleteChars(Interpreter& in, int r, int c, int n);
// A typed character at (r, c) (`typed`) or a move onto it extends the input
// region over it.
void NoteInputPosition(Interpreter& in, int r, int c, bool typed);

// The editing function of a control code (screen_editor.cpp).
void RunFunction(Interpreter& in, uint8_t code);

}  // namespace zz::console::rows
