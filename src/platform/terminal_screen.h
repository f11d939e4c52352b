// Draws the adapter's displayed page into an ncurses window: text modes cell
// by cell (code page 437 as Unicode glyphs, the 16 colours, blink), graphics
// modes one character cell per terminal cell (text recognised from the font,
// other pixels as braille dots in the cell's two main colours). Only cells
// that changed are written. Used by the terminal frontend; reads nothing but
// video memory and the BIOS data area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/address_space.h"
#include "platform/bios.h"

struct _win_st;  // ncurses' WINDOW

namespace zz::platform {

// How many colours the terminal shows; kDirect: any RGB value.
enum class ColourDepth { kMonochrome, k8, k16, k256, kDirect };

// ColourDepth from ncurses' COLORS after start_color (or -1 without colour).
ColourDepth ColourDepthFor(int colours);

// The xterm-256 colour nearest to each of the adapter's 16 colours, taken
// from the 6x6x6 cube and the grey ramp (the first 16 follow the user's
// theme and are avoided).
int Xterm256Colour(uint8_t cga_colour);

// What the displayed page shows in one terminal cell.
struct TerminalCell {
  wchar_t glyph = L' ';
  uint8_t foreground = 7;  // adapter colour 0-15
  uint8_t background = 0;  // adapter colour 0-15
  bool blink = false;
  bool operator==(const TerminalCell&) const = default;
};

// Where the terminal's cursor goes and how it looks.
struct TerminalCursor {
  bool visible = false;
  int row = 0, column = 0;
  bool block = false;  // else an underline
};

class TerminalScreen {
 public:
  static constexpr int kRows = 25;

  TerminalScreen(_win_st* window, ColourDepth depth);

  // Terminal columns and rows the displayed mode needs.
  static int ModeColumns(const AddressSpace& memory);

  // The cells of the displayed page, row by row (ModeColumns x 25).
  void ReadCells(const AddressSpace& memory, std::vector<TerminalCell>& cells);
  static TerminalCursor ReadCursor(const AddressSpace& memory);

  // Writes the cells that changed since the last draw into the window (all
  // of them with `all`, after the window was cleared or resized). Returns
  // whether anything was written.
  bool Draw(const AddressSpace& memory, bool all);

 private:
  void ReadTextCells(const AddressSpace& memory, const VideoModeInfo& info,
                     std::vector<TerminalCell>& cells) const;
  // `previous`: video memory as last drawn, whose unchanged cells keep
  // what `cells` already holds (nullptr: every cell is read).
  void ReadGraphicsCells(const AddressSpace& memory, const VideoModeInfo& info,
                         std::vector<TerminalCell>& cells, const uint8_t* previous);
  TerminalCell GraphicsCell(const uint8_t* colours, int height);
  void PutCell(int row, int column, const TerminalCell& cell);
  short PairFor(uint8_t foreground, uint8_t background);
  void BuildGlyphIndex(int height);

  _win_st* window_;
  ColourDepth depth_;
  std::array<wchar_t, 256> glyphs_{};
  std::array<std::array<short, 16>, 16> pairs_{};
  int next_pair_ = 1;
  std::vector<TerminalCell> shown_;
  std::vector<TerminalCell> cells_;
  uint8_t shown_mode_ = 0xFF;
  // Video memory and the display's data-area fields as last drawn: when
  // neither changed there is nothing to do.
  std::vector<uint8_t> shown_video_;
  std::array<uint8_t, 5> shown_state_{};
  // Character cell patterns of the font (one bit per pixel set), by the
  // cell height they were made for.
  std::unordered_map<std::string, uint8_t> glyph_index_;
  int glyph_index_height_ = 0;
};

}  // namespace zz::platform
