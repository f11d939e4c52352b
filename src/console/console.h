// Console output: the text window, the cursor, which screen rows form one
// logical line (LineLinkTable), the control characters and the full-screen
// editor's functions. The characters themselves live in video memory and
// are written and read through the video driver's cell operations, so what
// a program pokes there is what the editor reads back. ConsolePutChar is
// the single way characters reach the screen: the console devices call it,
// and line input echoes keys through it.
#pragma once

#include <cstdint>
#include <string>

namespace zz {
class Interpreter;
}

namespace zz::console {

constexpr int kMaxRows = 25;
constexpr int kMaxColumns = 80;

// How a screen row continues (bits 0-6 of a line-table entry).
namespace link {
constexpr uint8_t kEnd = 0x7F;       // the row ends its logical line
constexpr uint8_t kLineFeed = 0x0A;  // text ends with a line feed; the line continues
constexpr uint8_t kWrap = 0;         // the row is full and the line continues
constexpr uint8_t kWrapShort = 1;    // as kWrap, the last cell empty
constexpr uint8_t kStateMask = 0x7F;
constexpr uint8_t kMark255 = 0x80;   // the row shows a 255 the editor put there
}  // namespace link

struct LineLink {
  uint8_t length = 0;  // last column holding text (0 = empty)
  uint8_t link = link::kEnd;
};

struct ConsoleState {
  uint8_t key_line = 0xFF;  // 0xFF while the function-key line shows on the last row
  // The window (1-based rows and columns) and the cursor; the cursor column
  // may be right + 1, a pending wrap.
  uint8_t width = 80;
  uint8_t rows = 25;
  uint8_t top = 1;
  uint8_t bottom = 24;
  uint8_t left = 1;
  uint8_t right = 80;
  uint8_t cursor_row = 1;
  uint8_t cursor_column = 1;
  uint8_t scrn_width = 80;  // the width SCRN: files open with
  LineLink lines[kMaxRows + 2];  // index 1..26, the last spare

  // The input region of INPUT: start (row 0 = none) and the position just
  // after its last character (row 255 = none).
  uint8_t input_start_row = 0, input_start_column = 0;
  uint8_t input_end_row = 255, input_end_column = 0;

  bool editor_active = false;
  bool edit_from_line_start = false;  // EDIT: the next line input starts at the line's start
  bool insert_mode = false;
  bool previous_printable = false;  // decides what a line feed does
  uint8_t output_depth = 0;
  // Printer echo (Ctrl+PrtSc): console output is printed on LPT1: too.
  bool printer_echo = false;
  bool pending_ff = false;  // first half of a 0xFF pair seen in editor mode
  // Console device pairing: the previous byte written through the stream.
  uint8_t previous_stream_byte = 0;

  // The function-key line: the first key shown (1..10).
  uint8_t first_key_shown = 1;

  // A batch run (standard input and output both redirected) shows nothing
  // of the console on the screen.
  bool hidden = false;
  // With no frontend and standard output a terminal, console output is
  // also written to it as a teletype would show it.
  bool display_on_terminal = false;
  // While set, the terminal already shows what the console is told (the
  // host terminal echoed a typed line itself).
  bool terminal_echoed = false;
};

void ConsoleInit(Interpreter& in);

// One byte of console output (a 0xFF pair is given as two calls while the
// editor is active).
void ConsolePutChar(Interpreter& in, uint8_t c);

// The logical line from `from_row`, `from_column` (row 0: the first row of
// the cursor's logical line) to its end or the input end, at most 255
// characters; a row ending in a line feed gives a line feed character.
std::string ReadLogicalLine(Interpreter& in, uint8_t from_row, uint8_t from_column);

// Cursor to just after the last character of its logical line.
void MoveToLineEnd(Interpreter& in);
// Cursor to the first character of its logical line.
void MoveToLineStart(Interpreter& in);

// Editor inactive, insert mode off, the input region cleared.
void EditorReset(Interpreter& in);

// Line input's start: the row above the cursor ends its logical line, so
// that a new input never joins the line above; a line the editor marked
// with a 255 that still shows it is erased.
void PrepareLineStart(Interpreter& in);
// INPUT: what is typed from the cursor on is the input.
void SetInputStart(Interpreter& in);

// The window: refused (false) when it would not fit on the screen or
// would cover the key line's row while the key line shows.
bool SetWindow(Interpreter& in, int top, int left, int rows, int columns);
// A new screen size: the window becomes rows 1 to rows - 1, all columns.
void SetScreenSize(Interpreter& in, int width, int rows);
// Every row of the screen (or of the window) ends its logical line, empty.
void ResetLineTable(Interpreter& in, bool window_only);
// Cursor to a cell of the window (1-based).
void SetCursor(Interpreter& in, int row, int column);
// Clears the text window as CLS does; the cursor goes home.
void ClearWindow(Interpreter& in);
// The BIOS cursor follows the console's (called before waiting for a key).
void SyncCursor(Interpreter& in);

}  // namespace zz::console
