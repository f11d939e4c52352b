// The displayed page as the terminal shows it: glyphs, colours, blink,
// pages, only changed cells redrawn, the cursor, and graphics modes as text
// and braille cells.
#include <memory>

#include "curses_fixture.h"
#include "platform/address_space.h"
#include "platform/bios.h"
#include "platform/terminal_screen.h"

namespace {

using namespace zz::platform;

class TerminalScreenTest : public CursesFixture {
 protected:
  void SetUp() override {
    CursesFixture::SetUp();
    ASSERT_EQ(start_color(), OK);
    ASSERT_GE(COLORS, 256);
    BiosInit(memory_);
    VideoSetMode(memory_, 3);
  }

  // Text mode cell (0-based) of page `page` at 80 columns.
  void Poke(int row, int column, uint8_t character, uint8_t attribute, int page = 0) {
    uint16_t at = static_cast<uint16_t>(page * 0x1000 + 2 * (row * 80 + column));
    memory_.Write(kColourVideoSegment, at, character);
    memory_.Write(kColourVideoSegment, static_cast<uint16_t>(at + 1), attribute);
  }

  void SetBda(uint16_t offset, uint8_t value) { memory_.Write(kBiosDataSegment, offset, value); }

  AddressSpace memory_;
};

TEST_F(TerminalScreenTest, Cp437BytesShowAsTheirGlyphs) {
  struct {
    uint8_t byte;
    wchar_t glyph;
  } cases[] = {{0x00, L' '},    {0x01, L'\u263A'}, {0x0D, L'\u266A'}, {0x1B, L'\u2190'},
               {0x41, L'A'},    {0x7F, L'\u2302'}, {0x82, L'\u00E9'}, {0xB3, L'\u2502'},
               {0xC9, L'\u2554'}, {0xCD, L'\u2550'}, {0xDB, L'\u2588'}, {0xE1, L'\u00DF'},
               {0xFF, L'\u00A0'}};
  int column = 0;
  for (auto& c : cases) Poke(3, column++, c.byte, 0x07);
  TerminalScreen screen(stdscr, ColourDepth::k256);
  EXPECT_TRUE(screen.Draw(memory_, true));
  column = 0;
  for (auto& c : cases) {
    EXPECT_EQ(At(3, column).glyph, c.glyph) << "byte " << int{c.byte};
    ++column;
  }
}

TEST_F(TerminalScreenTest, NoByteReachesTheTerminalAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) Poke(b / 80, b % 80, static_cast<uint8_t>(b), static_cast<uint8_t>(b));
  TerminalScreen screen(stdscr, ColourDepth::k256);
  screen.Draw(memory_, true);
  for (int b = 0; b < 256; ++b) {
    wchar_t g = At(b / 80, b % 80).glyph;
    bool control = g < 0x20 || (g >= 0x7F && g < 0xA0);
    EXPECT_FALSE(control) << "byte " << b << " shows as " << static_cast<int>(g);
  }
}

TEST_F(TerminalScreenTest, NonsenseInTheDataAreaIsShownAsTextMode) {
  // A program may poke the data area: unknown modes, cursor and page
  // values out of range show an 80-column text page and no cursor.
  Poke(0, 0, 'T', 0x07);
  for (uint8_t mode : {0x07, 0x41, 0xFF}) {
    SetBda(bda::kVideoMode, mode);
    SetBda(bda::kDisplayedPage, 0xFF);
    SetBda(bda::kPageStart, 0xFF);
    SetBda(bda::kPageStart + 1, 0xFF);
    for (int i = 0; i < 16; ++i) SetBda(static_cast<uint16_t>(bda::kCursorPositions + i), 0xFF);
    TerminalScreen screen(stdscr, ColourDepth::k256);
    EXPECT_EQ(TerminalScreen::ModeColumns(memory_), 80);
    screen.Draw(memory_, true);
    EXPECT_FALSE(TerminalScreen::ReadCursor(memory_).visible);
  }
}

TEST_F(TerminalScreenTest, AttributesGiveTheAdaptersColours) {
  Poke(0, 0, 'Y', 0x1E);  // yellow on blue
  Poke(0, 1, 'K', 0x70);  // black on light grey
  Poke(0, 2, 'B', 0x9E);  // blinking yellow on blue
  TerminalScreen screen(stdscr, ColourDepth::k256);
  screen.Draw(memory_, true);
  EXPECT_EQ(At(0, 0).foreground, Xterm256Colour(14));
  EXPECT_EQ(At(0, 0).background, Xterm256Colour(1));
  EXPECT_EQ(At(0, 0).attrs & A_BLINK, 0u);
  EXPECT_EQ(At(0, 1).foreground, Xterm256Colour(0));
  EXPECT_EQ(At(0, 1).background, Xterm256Colour(7));
  EXPECT_NE(At(0, 2).attrs & A_BLINK, 0u);
  EXPECT_EQ(At(0, 2).background, Xterm256Colour(1));
  // With blinking off in the mode register, bit 7 brightens the background.
  SetBda(bda::kCrtModeRegister, 0x09);
  screen.Draw(memory_, false);
  EXPECT_EQ(At(0, 2).attrs & A_BLINK, 0u);
  EXPECT_EQ(At(0, 2).background, Xterm256Colour(9));
}

TEST_F(TerminalScreenTest, NearestXtermColoursAvoidTheThemeColours) {
  EXPECT_EQ(Xterm256Colour(0), 16);    // black in the cube
  EXPECT_EQ(Xterm256Colour(15), 231);  // white
  EXPECT_EQ(Xterm256Colour(1), 19);    // blue 0,0,AA -> 0,0,175
  for (uint8_t c = 0; c < 16; ++c) EXPECT_GE(Xterm256Colour(c), 16);
}

// A terminal that takes 24-bit colours gets the adapter's exactly.
class DirectColourScreenTest : public TerminalScreenTest {
 protected:
  const char* TerminalName() const override { return "xterm-direct"; }
};

TEST_F(DirectColourScreenTest, ColoursAreTheAdaptersRgb) {
  ASSERT_EQ(ColourDepthFor(COLORS), ColourDepth::kDirect);
  Poke(0, 0, 'Y', 0x1E);
  TerminalScreen screen(stdscr, ColourDepth::kDirect);
  screen.Draw(memory_, true);
  cchar_t cc;
  ASSERT_EQ(mvwin_wch(stdscr, 0, 0, &cc), OK);
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs;
  short pair_short;
  int pair = 0;
  getcchar(&cc, text, &attrs, &pair_short, &pair);
  int fg = -1, bg = -1;
  ASSERT_EQ(extended_pair_content(pair != 0 ? pair : pair_short, &fg, &bg), OK);
  EXPECT_EQ(fg, 0xFFFF55);
  EXPECT_EQ(bg, 0x0000AA);
}

TEST_F(TerminalScreenTest, FewerColoursUseTheBasicOnesBoldAndReverse) {
  Poke(0, 0, 'Y', 0x1E);
  Poke(0, 1, 'K', 0x70);
  {
    TerminalScreen screen(stdscr, ColourDepth::k16);
    screen.Draw(memory_, true);
    EXPECT_EQ(At(0, 0).foreground, COLOR_YELLOW + 8);
    EXPECT_EQ(At(0, 0).background, COLOR_BLUE);
  }
  {
    TerminalScreen screen(stdscr, ColourDepth::k8);
    screen.Draw(memory_, true);
    EXPECT_EQ(At(0, 0).foreground, COLOR_YELLOW);
    EXPECT_NE(At(0, 0).attrs & A_BOLD, 0u);
  }
  {
    TerminalScreen screen(stdscr, ColourDepth::kMonochrome);
    screen.Draw(memory_, true);
    EXPECT_NE(At(0, 1).attrs & A_REVERSE, 0u);
    EXPECT_NE(At(0, 0).attrs & A_BOLD, 0u);
    EXPECT_EQ(At(0, 0).attrs & A_REVERSE, 0u);
  }
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreWritten) {
  TerminalScreen screen(stdscr, ColourDepth::k256);
  Poke(24, 79, 'E', 0x07);  // the window's last cell
  screen.Draw(memory_, true);
  EXPECT_EQ(At(24, 79).glyph, L'E');
  EXPECT_FALSE(screen.Draw(memory_, false));
  // A mark the drawing does not know of stays unless its cell changes.
  mvwaddch(stdscr, 10, 10, 'Z');
  Poke(2, 2, 'N', 0x07);
  EXPECT_TRUE(screen.Draw(memory_, false));
  EXPECT_EQ(At(2, 2).glyph, L'N');
  EXPECT_EQ(At(10, 10).glyph, L'Z');
  screen.Draw(memory_, true);
  EXPECT_EQ(At(10, 10).glyph, L' ');
}

TEST_F(TerminalScreenTest, TheDisplayedPageIsShown) {
  Poke(0, 0, '0', 0x07, 0);
  Poke(0, 0, '1', 0x07, 1);
  TerminalScreen screen(stdscr, ColourDepth::k256);
  screen.Draw(memory_, true);
  EXPECT_EQ(At(0, 0).glyph, L'0');
  VideoShowPage(memory_, 1);
  screen.Draw(memory_, false);
  EXPECT_EQ(At(0, 0).glyph, L'1');
  // A page start past the adapter's 16 KiB wraps round inside it, as the
  // adapter's own address counter does.
  memory_.Write(kBiosDataSegment, bda::kPageStart, 0x00);
  memory_.Write(kBiosDataSegment, bda::kPageStart + 1, 0x50);
  screen.Draw(memory_, false);
  EXPECT_EQ(At(0, 0).glyph, L'1');
}

TEST_F(TerminalScreenTest, FortyColumnModeIsFortyCellsWide) {
  VideoSetMode(memory_, 1);
  memory_.Write(kColourVideoSegment, 2 * 39, 'R');
  memory_.Write(kColourVideoSegment, 2 * 40, 'N');
  TerminalScreen screen(stdscr, ColourDepth::k256);
  EXPECT_EQ(TerminalScreen::ModeColumns(memory_), 40);
  screen.Draw(memory_, true);
  EXPECT_EQ(At(0, 39).glyph, L'R');
  EXPECT_EQ(At(1, 0).glyph, L'N');
  EXPECT_EQ(At(0, 40).glyph, L' ');
}

TEST_F(TerminalScreenTest, CursorFollowsTheDisplayedPageAndShape) {
  VideoSetCursor(memory_, 0, 5, 10);
  VideoSetCursor(memory_, 1, 7, 3);
  VideoSetCursorShape(memory_, 6, 7);
  TerminalCursor c = TerminalScreen::ReadCursor(memory_);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 5);
  EXPECT_EQ(c.column, 10);
  EXPECT_FALSE(c.block);
  VideoSetCursorShape(memory_, 0, 7);
  EXPECT_TRUE(TerminalScreen::ReadCursor(memory_).block);
  VideoSetCursorShape(memory_, 3, 7);
  EXPECT_TRUE(TerminalScreen::ReadCursor(memory_).block);
  VideoShowPage(memory_, 1);
  c = TerminalScreen::ReadCursor(memory_);
  EXPECT_EQ(c.row, 7);
  EXPECT_EQ(c.column, 3);
  // Hidden by bit 5 of the start line, or a start below the cell.
  VideoSetCursorShape(memory_, 0x20, 7);
  EXPECT_FALSE(TerminalScreen::ReadCursor(memory_).visible);
  VideoSetCursorShape(memory_, 0x0F, 0);
  EXPECT_FALSE(TerminalScreen::ReadCursor(memory_).visible);
  // Off the screen, or in a graphics mode (the driver draws that cursor).
  VideoSetCursorShape(memory_, 6, 7);
  VideoSetCursor(memory_, 1, 25, 0);
  EXPECT_FALSE(TerminalScreen::ReadCursor(memory_).visible);
  VideoSetMode(memory_, 6);
  EXPECT_FALSE(TerminalScreen::ReadCursor(memory_).visible);
}

TEST_F(TerminalScreenTest, GraphicsTextIsReadBackAsCharacters) {
  struct {
    uint8_t mode;
    uint8_t colour;
    uint8_t expected_foreground;
  } modes[] = {{6, 1, 15}, {4, 3, 15}, {4, 1, 11}, {0x40, 1, 15}};
  for (auto& m : modes) {
    VideoSetMode(memory_, m.mode);
    VideoWriteCellAt(memory_, 0, 2, 5, 'A', m.colour, 1);
    VideoWriteCellAt(memory_, 0, 24, 0, 0xC9, m.colour, 1);
    TerminalScreen screen(stdscr, ColourDepth::k256);
    screen.Draw(memory_, true);
    EXPECT_EQ(At(2, 5).glyph, L'A') << "mode " << int{m.mode};
    EXPECT_EQ(At(2, 5).foreground, Xterm256Colour(m.expected_foreground)) << "mode " << int{m.mode};
    EXPECT_EQ(At(2, 5).background, Xterm256Colour(0));
    EXPECT_EQ(At(24, 0).glyph, L'\u2554') << "mode " << int{m.mode};
    EXPECT_EQ(At(2, 6).glyph, L' ');
  }
}

TEST_F(TerminalScreenTest, GraphicsShapesBecomeBrailleAndFillsBecomeColour) {
  VideoSetMode(memory_, 6);
  // A diagonal through the first cell: its dots run top left to bottom right.
  for (uint16_t i = 0; i < 8; ++i) VideoWritePixel(memory_, i, i, 1);
  // A filled cell.
  for (uint16_t y = 8; y < 16; ++y)
    for (uint16_t x = 8; x < 16; ++x) VideoWritePixel(memory_, x, y, 1);
  TerminalScreen screen(stdscr, ColourDepth::k256);
  screen.Draw(memory_, true);
  EXPECT_EQ(At(0, 0).glyph, static_cast<wchar_t>(0x2800 | 0x01 | 0x02 | 0x20 | 0x80));
  EXPECT_EQ(At(0, 0).foreground, Xterm256Colour(15));
  EXPECT_EQ(At(1, 1).glyph, L' ');
  EXPECT_EQ(At(1, 1).background, Xterm256Colour(15));
  // A single pixel still shows.
  VideoWritePixel(memory_, 639, 199, 1);
  screen.Draw(memory_, false);
  EXPECT_EQ(At(24, 79).glyph, static_cast<wchar_t>(0x2800 | 0x80));
  EXPECT_EQ(At(0, 0).glyph, static_cast<wchar_t>(0x2800 | 0x01 | 0x02 | 0x20 | 0x80));
  // A palette change redraws cells whose bytes stayed the same.
  memory_.Write(kBiosDataSegment, bda::kCrtPalette, 0x3A);
  EXPECT_TRUE(screen.Draw(memory_, false));
  EXPECT_EQ(At(1, 1).background, Xterm256Colour(10));
}

}  // namespace
