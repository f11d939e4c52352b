/*
 * Turns video memory into cells of glyph and colour and passes the differences to ncurses. Draw
 * first compares the raw bytes and mode fields with those of the last draw, then has the text or
 * graphics reader fill cells_, and sends what differs from shown_ through PutCell, which gets its
 * colour pair from PairFor. The graphics reader expands a cell's pixels to colours, and
 * GraphicsCell looks them up in the font before falling back to braille. The shown_ members must
 * match what the window holds, so a caller that clears the window has to pass `all`. Nothing here
 * refreshes the window.
 */
#include "platform/terminal_screen.h"

// Both must stand before curses.h: the first makes it declare cchar_t and the wide-character
// calls, the second keeps its function-like macros from clashing with C++ names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/cp437.h"
#include "platform/font.h"

namespace zz::platform {

namespace {

constexpr uint16_t kTextMemoryMask = 0x3FFF;  // the adapter's 16 KiB repeat
constexpr uint8_t kBlinkEnabled = 0x20;       // CRT mode register bit 5
constexpr uint8_t kMonochromeSignal = 0x04;   // CRT mode register: colour burst off

// The adapter's colours in the order of the terminal's basic eight.
constexpr uint8_t kAnsiOfCga[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// One UTF-8 glyph as a wide character.
wchar_t WideGlyph(std::string_view utf8) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(utf8[i])); };
  if (utf8.empty()) return L' ';
  if (b(0) < 0x80) return static_cast<wchar_t>(b(0));
  // Two bytes carry 5 + 6 bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Three carry 4 + 6 + 6: E2 96
  // 88 gives 0x2588. Longer or cut-off sequences end as '?'.
  if ((b(0) & 0xE0) == 0xC0 && utf8.size() >= 2) return static_cast<wchar_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  if ((b(0) & 0xF0) == 0xE0 && utf8.size() >= 3)
    return static_cast<wchar_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  return L'?';
}

// Words in the data area are little-endian, low byte first.
uint16_t BdaWord(const AddressSpace& m, uint16_t offset) {
  return static_cast<uint16_t>(m.Read(kBiosDataSegment, offset) |
                               (m.Read(kBiosDataSegment, static_cast<uint16_t>(offset + 1)) << 8));
}

// The adapter colours of a graphics mode's pixel values.
void GraphicsPalette(const AddressSpace& m, const VideoModeInfo& info, uint8_t palette[4]) {
  uint8_t select = m.Read(kBiosDataSegment, bda::kCrtPalette);
  if (info.bits_per_pixel == 1) {
    // One bit per pixel: 0 is black and 1 the selected colour. Entries 2 and 3 cannot be indexed
    // by one bit and are filled only so that none stays unset.
    palette[0] = 0;
    palette[1] = select & 15;
    palette[2] = palette[3] = palette[1];
    return;
  }
  palette[0] = select & 15;
  uint8_t bright = (select & 0x10) ? 8 : 0;
  static constexpr uint8_t kSets[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
  // The mode register's bit wins over the palette bit 0x20. With that bit clear, select 0x31 gives
  // background 1, set 1 and bright 8, so the palette is 1, 11, 13, 15.
  int set = (m.Read(kBiosDataSegment, bda::kCrtModeRegister) & kMonochromeSignal) ? 2
            : (select & 0x20)                                                     ? 1
                                                                                  : 0;
  for (int i = 0; i < 3; ++i) palette[i + 1] = static_cast<uint8_t>(kSets[set][i] + bright);
}

// Braille dot bits by column (0, 1) and row (0-3) of the 2x4 grid.
constexpr uint8_t kBrailleDots[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

}  // namespace

ColourDepth ColourDepthFor(int colours) {
  // Past 256 a terminal takes colours as 24-bit RGB values.
  if (colours > 256) return ColourDepth::kDirect;
  if (colours >= 256) return ColourDepth::k256;
  // Counts between the steps round down, so 88 colours are used as 16; -1 falls through to
  // monochrome.
  if (colours >= 16) return ColourDepth::k16;
  if (colours >= 8) return ColourDepth::k8;
  return ColourDepth::kMonochrome;
}

int Xterm256Colour(uint8_t cga_colour) {
  const Rgb& want = kCgaColours[cga_colour & 15];
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16;
  long best_distance = LONG_MAX;
  // Indices 16-231 are the cube, 16 + 36r + 6g + b: 196 is 180 past the start, levels 5, 0, 0, so
  // (255, 0, 0). From 232 on the greys run from 8 to 238 in steps of 10.
  for (int i = 16; i < 256; ++i) {
    int r, g, b;
    if (i < 232) {
      r = kLevels[(i - 16) / 36];
      g = kLevels[(i - 16) / 6 % 6];
      b = kLevels[(i - 16) % 6];
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    long dr = r - want.r, dg = g - want.g, db = b - want.b;
    long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lowest index wins a tie.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

TerminalScreen::TerminalScreen(_win_st* window, ColourDepth depth) : window_(window), depth_(depth) {
  for (int c = 0; c < 256; ++c) glyphs_[c] = WideGlyph(console::Cp437Glyph(static_cast<uint8_t>(c)));
}

int TerminalScreen::ModeColumns(const AddressSpace& memory) {
  return VideoModeOf(memory.Read(kBiosDataSegment, bda::kVideoMode)).columns;
}

void TerminalScreen::ReadCells(const AddressSpace& memory, std::vector<TerminalCell>& cells) {
  VideoModeInfo info = VideoModeOf(memory.Read(kBiosDataSegment, bda::kVideoMode));
  cells.resize(static_cast<size_t>(info.columns) * kRows);
  if (info.graphics) {
    // No previous memory is passed, because the caller's vector need not hold the cells of an
    // earlier read.
    ReadGraphicsCells(memory, info, cells, nullptr);
  } else {
    ReadTextCells(memory, info, cells);
  }
}

// `cells` must already hold columns x kRows entries; they are overwritten in place.
void TerminalScreen::ReadTextCells(const AddressSpace& memory, const VideoModeInfo& info,
                                   std::vector<TerminalCell>& cells) const {
  const uint8_t* video = memory.Window(kColourVideoSegment);
  uint16_t start = BdaWord(memory, bda::kPageStart);
  bool blink_enabled = (memory.Read(kBiosDataSegment, bda::kCrtModeRegister) & kBlinkEnabled) != 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < info.columns; ++c) {
      // The page may run past the end of the 16 KiB and goes on at its start: start 0x3F00 plus
      // offset 0x200 reads at 0x0100.
      uint16_t at = static_cast<uint16_t>((start + 2 * (r * info.columns + c)) & kTextMemoryMask);
      uint8_t ch = video[at];
      uint8_t attr = video[(at + 1) & kTextMemoryMask];
      TerminalCell& cell = cells[static_cast<size_t>(r * info.columns + c)];
      cell.glyph = glyphs_[ch];
      // Attribute 0x9E is colour 14 on 1, blinking, while blinking is enabled, and 14 on 9,
      // steady, while it is not.
      cell.foreground = attr & 15;
      // Without blinking, bit 7 brightens the background instead.
      cell.background = static_cast<uint8_t>(blink_enabled ? (attr >> 4) & 7 : attr >> 4);
      cell.blink = blink_enabled && (attr & 0x80) != 0;
    }
  }
}

// The index serves one height at a time, and GraphicsCell rebuilds it when the height changes.
// Only 8 and 16 fit the two fonts.
void TerminalScreen::BuildGlyphIndex(int height) {
  glyph_index_.clear();
  glyph_index_height_ = height;
  for (int c = 1; c < 256; ++c) {
    const uint8_t* rows = height == 16 ? Glyph8x16(static_cast<uint8_t>(c)) : Glyph8x8(static_cast<uint8_t>(c));
    std::string key(reinterpret_cast<const char*>(rows), static_cast<size_t>(height));
    // A blank or solid pattern is drawn as colour alone.
    if (key.find_first_not_of('\0') == std::string::npos) continue;
    if (key.find_first_not_of('\xff') == std::string::npos) continue;
    glyph_index_.emplace(std::move(key), static_cast<uint8_t>(c));  // the lowest code wins
  }
}

// `colours` holds 8 x height adapter colours, row by row. Each must be 0-15, since it indexes the
// counts.
TerminalCell TerminalScreen::GraphicsCell(const uint8_t* colours, int height) {
  int count[16] = {};
  for (int i = 0; i < 8 * height; ++i) ++count[colours[i]];
  int first = 0;
  for (int c = 1; c < 16; ++c)
    if (count[c] > count[first]) first = c;
  TerminalCell cell;
  cell.background = static_cast<uint8_t>(first);
  cell.foreground = static_cast<uint8_t>(first);
  if (count[first] == 8 * height) return cell;  // one colour: a blank of it
  // Starts at a colour other than `first`, so that the search below can never settle on the main
  // colour twice.
  int second = first == 0 ? 1 : 0;
  int distinct = 0;
  for (int c = 0; c < 16; ++c) {
    if (count[c] != 0) ++distinct;
    if (c != first && count[c] > count[second]) second = c;
  }
  cell.foreground = static_cast<uint8_t>(second);
  // Two colours may be a character written in one over the other: ask the
  // font, taking either colour as the one drawn.
  if (distinct == 2) {
    if (glyph_index_height_ != height) BuildGlyphIndex(height);
    // The rarer colour is tried first, as strokes usually cover less than half a cell; the second
    // try finds characters whose strokes cover more. Every row must match exactly, so one stray
    // pixel sends the cell to braille.
    for (int drawn : {second, first}) {
      std::string key(static_cast<size_t>(height), '\0');
      for (int y = 0; y < height; ++y) {
        // The leftmost pixel is the top bit, as in the font's rows: pixels 3 and 4 drawn give
        // 0x18.
        uint8_t bits = 0;
        for (int x = 0; x < 8; ++x)
          if (colours[y * 8 + x] == drawn) bits = static_cast<uint8_t>(bits | (0x80 >> x));
        key[static_cast<size_t>(y)] = static_cast<char>(bits);
      }
      auto found = glyph_index_.find(key);
      if (found != glyph_index_.end()) {
        cell.glyph = glyphs_[found->second];
        cell.foreground = static_cast<uint8_t>(drawn);
        cell.background = static_cast<uint8_t>(drawn == first ? second : first);
        return cell;
      }
    }
  }
  // Anything else: a dot wherever a 4-pixel-wide slice of a quarter of the
  // cell holds anything but the main colour, so thin lines survive.
  uint32_t dots = 0;
  // A dot covers 2 scan lines of an 8-line cell and 4 of a 16-line one; the height must be a
  // multiple of 4 to stay within the table's four rows. At height 8, pixel x = 5, y = 7 sets
  // column 1, row 3, bit 0x80, and so glyph 0x2880.
  int band = height / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 8; ++x)
      if (colours[y * 8 + x] != first) dots |= kBrailleDots[x / 4][y / band];
  cell.glyph = static_cast<wchar_t>(0x2800 + dots);
  return cell;
}

// `previous` is valid only if mode and palette are unchanged since it was taken: equal bytes would
// otherwise stand for other colours, and skipped cells would keep stale ones.
void TerminalScreen::ReadGraphicsCells(const AddressSpace& memory, const VideoModeInfo& info,
                                       std::vector<TerminalCell>& cells, const uint8_t* previous) {
  const uint8_t* video = memory.Window(kColourVideoSegment);
  uint8_t palette[4];
  GraphicsPalette(memory, info, palette);
  int height = info.cell_height;
  int bytes_per_cell = info.bits_per_pixel;  // 8 pixels of 1 or 2 bits
  uint8_t colours[8 * 16];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < info.columns; ++c) {
      if (previous != nullptr) {
        bool same = true;
        // Compared scan line by scan line, since a cell's lines do not lie together in memory; the
        // first difference ends the search.
        for (int y = 0; y < height && same; ++y) {
          uint16_t at = static_cast<uint16_t>(VideoRowOffset(info, static_cast<uint16_t>(r * height + y)) +
                                              c * bytes_per_cell);
          same = std::memcmp(video + at, previous + at, static_cast<size_t>(bytes_per_cell)) == 0;
        }
        if (same) continue;
      }
      for (int y = 0; y < height; ++y) {
        uint16_t row = VideoRowOffset(info, static_cast<uint16_t>(r * height + y));
        for (int b = 0; b < bytes_per_cell; ++b) {
          uint8_t byte = video[row + c * bytes_per_cell + b];
          if (info.bits_per_pixel == 2) {
            // The leftmost pixel sits in the top two bits: 0x1B is 00 01 10 11, palette entries 0,
            // 1, 2, 3. The second byte fills pixels 4-7.
            for (int p = 0; p < 4; ++p) colours[y * 8 + b * 4 + p] = palette[(byte >> (6 - 2 * p)) & 3];
          } else {
            for (int p = 0; p < 8; ++p) colours[y * 8 + p] = palette[(byte >> (7 - p)) & 1];
          }
        }
      }
      cells[static_cast<size_t>(r * info.columns + c)] = GraphicsCell(colours, height);
    }
  }
}

TerminalCursor TerminalScreen::ReadCursor(const AddressSpace& memory) {
  TerminalCursor cursor;
  VideoModeInfo info = VideoModeOf(memory.Read(kBiosDataSegment, bda::kVideoMode));
  // The graphics modes have no hardware cursor: the driver draws its own.
  if (info.graphics) return cursor;
  uint8_t page = memory.Read(kBiosDataSegment, bda::kDisplayedPage) & 7;
  // One word per page, row in the high byte: 0x0510 is row 5, column 16.
  uint16_t position = BdaWord(memory, static_cast<uint16_t>(bda::kCursorPositions + 2 * page));
  cursor.row = position >> 8;
  cursor.column = position & 0xFF;
  uint16_t shape = BdaWord(memory, bda::kCursorShape);
  int start = shape >> 8, stop = shape & 0xFF;
  // Bit 5 of the start line hides the cursor, and so does a start below the
  // cell's last scan line.
  int last_line = info.cell_height - 1;
  // From here on an early return leaves `visible` false, although row and column are already
  // filled in.
  if ((start & 0x20) || (start & 0x1F) > last_line) return cursor;
  if (cursor.row >= kRows || cursor.column >= info.columns) return cursor;
  cursor.visible = true;
  cursor.block = std::min(stop & 0x1F, last_line) - (start & 0x1F) + 1 >= info.cell_height / 2;
  return cursor;
}

// Pairs are made on first use and kept. Zero in the table means not made yet, which works because
// ncurses reserves pair 0 for the default colours. At most 256 combinations exist, so the numbers
// fit a short.
short TerminalScreen::PairFor(uint8_t foreground, uint8_t background) {
  short& pair = pairs_[foreground][background];
  // With the terminal's pairs used up, new combinations get pair 0, the default colours.
  if (pair != 0 || next_pair_ >= COLOR_PAIRS) return pair;
  int fg, bg;
  auto rgb = [](uint8_t c) {
    const Rgb& x = kCgaColours[c & 15];
    return (x.r << 16) | (x.g << 8) | x.b;
  };
  switch (depth_) {
    case ColourDepth::kDirect:
      fg = rgb(foreground);
      bg = rgb(background);
      break;
    case ColourDepth::k256:
      fg = Xterm256Colour(foreground);
      bg = Xterm256Colour(background);
      break;
    case ColourDepth::k16:
      // The adapter and the terminal order red and blue differently: adapter colour 12 is 4 plus
      // bright, which becomes COLOR_RED + 8 = 9.
      fg = kAnsiOfCga[foreground & 7] + ((foreground & 8) ? 8 : 0);
      bg = kAnsiOfCga[background & 7] + ((background & 8) ? 8 : 0);
      break;
    default:
      fg = kAnsiOfCga[foreground & 7];
      bg = kAnsiOfCga[background & 7];
      break;
  }
  // The extended call takes int colours; an RGB value such as 0xFF5555 would not fit init_pair's
  // short. On failure the number is not used up, and the next call tries again.
  if (init_extended_pair(next_pair_, fg, bg) == OK) {
    pair = static_cast<short>(next_pair_++);
  }
  return pair;
}

void TerminalScreen::PutCell(int row, int column, const TerminalCell& cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  uint8_t fg = cell.foreground, bg = cell.background;
  switch (depth_) {
    case ColourDepth::kMonochrome:
      // Light on dark as it comes; a light background as reverse video.
      if ((bg & 7) != 0 && (fg & 7) == 0) attrs |= A_REVERSE;
      // Without bright colours bold stands in for them, for the foreground only; a bright
      // background loses its brightness.
      if (fg & 8) attrs |= A_BOLD;
      break;
    case ColourDepth::k8:
      if (fg & 8) attrs |= A_BOLD;
      pair = PairFor(static_cast<uint8_t>(fg & 7), static_cast<uint8_t>(bg & 7));
      break;
    default:
      pair = PairFor(fg, bg);
      break;
  }
  if (cell.blink) attrs |= A_BLINK;
  // setcchar expects a string ended by a null character, even for one glyph.
  wchar_t text[2] = {cell.glyph, L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  // At the window's last cell the cursor cannot advance and ncurses says
  // so, but the cell is written.
  mvwadd_wch(window_, row, column, &cc);
}

bool TerminalScreen::Draw(const AddressSpace& memory, bool all) {
  uint8_t mode = memory.Read(kBiosDataSegment, bda::kVideoMode);
  VideoModeInfo info = VideoModeOf(mode);
  const uint8_t* video = memory.Window(kColourVideoSegment);
  std::array<uint8_t, 5> state = {mode, memory.Read(kBiosDataSegment, bda::kPageStart),
                                  memory.Read(kBiosDataSegment, bda::kPageStart + 1),
                                  memory.Read(kBiosDataSegment, bda::kCrtModeRegister),
                                  memory.Read(kBiosDataSegment, bda::kCrtPalette)};
  // Page start, mode register and palette change what the same bytes look like, so they must match
  // too. The size check comes before the memcmp, which would otherwise read past the saved copy.
  bool same_state = !all && mode == shown_mode_ && state == shown_state_ &&
                    shown_video_.size() == info.memory_size;
  if (same_state && std::memcmp(video, shown_video_.data(), info.memory_size) == 0) return false;
  cells_.resize(static_cast<size_t>(info.columns) * kRows);
  if (info.graphics) {
    // Skipped cells rely on cells_ still holding the last draw's result.
    ReadGraphicsCells(memory, info, cells_, same_state ? shown_video_.data() : nullptr);
  } else {
    ReadTextCells(memory, info, cells_);
  }
  // Only after the read above, which compares against the old copy.
  shown_video_.assign(video, video + info.memory_size);
  shown_state_ = state;
  // Also catches the first draw, when shown_ is empty. Setting `all` keeps the loop below from
  // indexing a shown_ of another size.
  if (mode != shown_mode_ || shown_.size() != cells_.size()) {
    // A new mode may be narrower: what lay beyond it goes.
    werase(window_);
    all = true;
    shown_mode_ = mode;
  }
  int columns = ModeColumns(memory);
  bool wrote = false;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (!all && cells_[i] == shown_[i]) continue;
    PutCell(static_cast<int>(i) / columns, static_cast<int>(i) % columns, cells_[i]);
    wrote = true;
  }
  shown_ = cells_;
  return wrote;
}

}  // namespace zz::platform
