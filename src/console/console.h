// Console output: the text window, the cursor, which rows form one logical
// line, and the copy of console bytes to a redirected standard output or
// their display on a terminal. ConsolePutChar is the single way characters
// reach the screen; the stream layer's console device calls it, and line
// input echoes keys through it.
#pragma once

#include <cstdint>
#include <string>

namespace zz {
class Interpreter;
}

namespace zz::console {

constexpr int kMaxRows = 25;
constexpr int kMaxColumns = 80;

// How a screen row continues.
enum class RowLink : uint8_t {
  End = 0x7F,       // the row ends its logical line
  LineFeed = 0x0A,  // the row's text ends with a line feed; the line continues
  Wrap = 0,         // the row is full and the line continues on the next row
};

struct ScreenRow {
  uint8_t cells[kMaxColumns] = {};
  uint8_t length = 0;  // last column holding text (0 = empty)
  RowLink link = RowLink::End;
};

struct ConsoleState {
  // The window (1-based rows and columns) and the cursor; the cursor column
  // may be width + 1, a pending wrap.
  uint8_t width = 80;
  uint8_t rows = 25;
  uint8_t top = 1;
  uint8_t bottom = 24;
  uint8_t left = 1;
  uint8_t right = 80;
  uint8_t cursor_row = 1;
  uint8_t cursor_column = 1;
  ScreenRow screen[kMaxRows + 1];  // index 1..25

  bool editor_active = false;
  bool insert_mode = false;
  bool previous_printable = false;  // decides what a line feed does
  uint8_t output_depth = 0;
  bool pending_ff = false;  // first half of a 0xFF pair seen in editor mode
  // Console device pairing: the previous byte written through the stream.
  uint8_t previous_stream_byte = 0;

  // Show console output on the host terminal (standard output is one).
  bool display_on_terminal = false;
  // While set, the terminal already shows what the model is told (the host
  // terminal echoed a typed line itself).
  bool terminal_echoed = false;
};

void ConsoleInit(Interpreter& in);

// One byte of console output (a 0xFF pair is given as two calls while the
// editor is active).
void ConsolePutChar(Interpreter& in, uint8_t c);

// The logical line containing the cursor, from its first row (or from the
// given row and column when `from_row` is not 0) to its end, at most 255
// characters.
std::string ReadLogicalLine(Interpreter& in, uint8_t from_row, uint8_t from_column);

// Cursor to just after the last character of its logical line.
void MoveToLineEnd(Interpreter& in);

// Editor inactive, insert mode off.
void EditorReset(Interpreter& in);

// Marks the row above the cursor as ending its logical line, so that a new
// input never joins the line above.
void EndLineAboveCursor(Interpreter& in);

}  // namespace zz::console
