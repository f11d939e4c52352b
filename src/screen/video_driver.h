// The video driver: the ScreenState (mode, widths, colour pairs, pages) and
// the character-cell operations the console layer writes the text screen
// with. It is the only part of the interpreter that calls the BIOS video
// services; graphics drawing uses its mode values and pixel addressing.
#pragma once

#include <cstdint>
#include <string>

namespace zz {
class Interpreter;
}

namespace zz::screen {

struct ScreenState {
  uint8_t startup_bios_mode = 3;
  uint8_t mode = 0;          // screen mode 0-3
  uint8_t burst = 1;         // as given in SCREEN
  uint8_t bios_mode = 3;     // in use; 8 stands for 40h
  uint8_t eighty_columns = 1;
  uint16_t line_width = 80;  // logical columns of the text screen
  uint16_t rows = 25;
  uint8_t physical_width = 80;
  // The driver's copy of the console layer's text window, 1-based.
  uint8_t window_top = 1, window_left = 1, window_height = 24, window_width = 80;
  uint8_t graphics_foreground = 7, graphics_background = 0;
  uint8_t text_foreground = 7, text_background = 0x80;
  uint8_t text_attribute = 0x07;
  uint8_t fill_attribute = 0x07;
  uint8_t active_page = 0, visual_page = 0;
  // Pixel addressing of a graphics mode (0 in text mode).
  uint8_t bits_per_pixel = 0;
  uint8_t banks = 0;
  uint16_t bank_wrap = 0;
  uint16_t max_x = 0, max_y = 0;
  // What went wrong writing the screen dump at exit (empty: nothing).
  std::string dump_error;
  // Cursor tables, graphics-cursor and function-key line state belong to
  // the text-cursor code, which adds them here.
};

enum class ColourPair : uint8_t { Graphics, Text };

void ScreenInit(Interpreter& in);
void ScreenTerm(Interpreter& in);
void ScreenSuspend(Interpreter& in);
void ScreenResume(Interpreter& in);

// Rows and columns are 1-based; none of these moves the console's cursor.
void ScreenWriteChar(Interpreter& in, int row, int column, uint8_t character);
uint8_t ScreenReadChar(Interpreter& in, int row, int column);  // 0 reads as 32
uint8_t ScreenReadAttr(Interpreter& in, int row, int column);
void ScreenMoveBlock(Interpreter& in, int source_row, int source_column, int dest_row,
                     int dest_column, int height, int width);
void ScreenClear(Interpreter& in, int area);  // 0 all 25 rows, 1 nothing, 2+ the window
void ScreenClearRow(Interpreter& in, int row, int first_column);
void ScreenSetWindow(Interpreter& in, int top, int left, int height, int width);
void ScreenGetSize(Interpreter& in, int& line_width, int& rows);
void ScreenGetMaxXY(Interpreter& in, int& max_x, int& max_y);  // 0, 0 in text mode
void ScreenGetColours(Interpreter& in, ColourPair pair, uint8_t& foreground, uint8_t& background);
void ScreenSetColours(Interpreter& in, ColourPair pair, uint8_t foreground, uint8_t background);
bool ScreenIsGraphics(Interpreter& in);

// Compatibility locations of PEEK and POKE in the interpreter's data
// segment. Return false when the offset is not one of them.
bool PeekHook(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t& value);
bool PokeHook(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t value);

// Statements.
void StatementScreen(Interpreter& in);
void StatementColor(Interpreter& in);
void StatementPalette(Interpreter& in);
void StatementLcopy(Interpreter& in);
// WIDTH n[,m] and WIDTH ,m for the screen, handed over by the file layer.
void ScreenWidth(Interpreter& in, bool width_given, uint8_t width, bool rows_given, uint8_t rows);

}  // namespace zz::screen
