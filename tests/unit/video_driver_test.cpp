// The video driver on a started interpreter: SCREEN, COLOR and WIDTH as
// statements, the text attribute of every mode, the character-cell
// operations on text and graphics pages, and the PEEK/POKE locations.
#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "core/error_codes.h"
#include "core_fixture.h"
#include "platform/bios.h"
#include "platform/screen_dump.h"
#include "screen/video_driver.h"

namespace zz::testing {
namespace {

// Runs BASIC statements and direct driver calls on a started interpreter and checks the driver's
// ScreenState, the BIOS data area and video memory. Statements go in through Run, which turns a
// raised error into a number, so a refused statement can be followed by a look at the state it
// left. Write and Read use the active page with rows and columns from 1, while Video() gives raw
// bytes from the start of page 0. State carries over between statements of a test, so the order of
// table rows and the resetting statements ahead of a case matter.
constexpr int kIllegal = static_cast<int>(ErrorCode::IllegalFunctionCall);

class VideoDriver : public CoreFixture {
 protected:
  // Runs a direct statement; the error code it raised, 0 if none. (An
  // error ends a session whose input is not a console.)
  int Run(const std::string& line) {
    // Cleared first, since a statement that ends the session leaves its code just here, and a
    // number from an earlier failure would be taken for this one's.
    in->ErrorNumber() = 0;
    try {
      int code = Enter(line);
      if (code != 0) return code;
    } catch (const ExitInterpreter&) {
    }
    return in->ErrorNumber();
  }
  screen::ScreenState& S() { return in->screen; }
  uint8_t Bda(uint16_t offset) { return in->memory.Read(platform::kBiosDataSegment, offset); }
  uint8_t* Video() { return in->memory.Window(platform::kColourVideoSegment); }
  void Write(int row, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      screen::ScreenWriteChar(*in, row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]));
    }
  }
  std::string Read(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(screen::ScreenReadChar(*in, row, column + i));
    return text;
  }
};

TEST_F(VideoDriver, StartsIn80ColumnTextWithTheDataSegmentNoted) {
  EXPECT_EQ(platform::VideoGetMode(in->memory), 3);
  EXPECT_EQ(S().text_attribute, 0x07);
  EXPECT_EQ(S().line_width, 80);
  EXPECT_EQ(in->memory.Read(0, platform::kDataSegmentWordOffset + 1) << 8 |
                in->memory.Read(0, platform::kDataSegmentWordOffset),
            platform::kDataSegment);
  screen::ScreenTerm(*in);
  EXPECT_EQ(in->memory.Read(0, platform::kDataSegmentWordOffset), 0);
  EXPECT_EQ(in->memory.Read(0, platform::kDataSegmentWordOffset + 1), 0);
}

TEST_F(VideoDriver, ScreenSelectsModeBiosModeAndPixelAddressing) {
  struct Case {
    const char* statement;
    uint8_t mode, bios_mode, bda_mode;
    uint16_t width, max_x, max_y;
    uint8_t bits, banks;
    uint16_t wrap;
  };
  // The rows run in order on one interpreter, so SCREEN 1 takes the burst flag still at 1 from the
  // start and gets BIOS mode 5, while SCREEN 1,0 gets 4. In text the flag works the other way
  // round: 0 gives mode 2, 1 gives mode 3. SCREEN 3 is number 8 to the driver but 0x40 in the data
  // area.
  const Case cases[] = {
      {"SCREEN 1", 1, 5, 5, 40, 319, 199, 2, 2, 0x4000},
      {"SCREEN 1,0", 1, 4, 4, 40, 319, 199, 2, 2, 0x4000},
      {"SCREEN 2", 2, 6, 6, 80, 639, 199, 1, 2, 0x4000},
      {"SCREEN 3", 3, 8, 0x40, 80, 639, 399, 1, 4, 0x8000},
      {"SCREEN 7", 3, 8, 0x40, 80, 639, 399, 1, 4, 0x8000},
      {"SCREEN 0,0", 0, 2, 2, 80, 0, 0, 0, 0, 0},
      {"SCREEN 0,1", 0, 3, 3, 80, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(Run(c.statement), 0);
    EXPECT_EQ(S().mode, c.mode);
    EXPECT_EQ(S().bios_mode, c.bios_mode);
    EXPECT_EQ(platform::VideoGetMode(in->memory), c.bda_mode);
    EXPECT_EQ(S().line_width, c.width);
    EXPECT_EQ(in->console.width, c.width);
    int x, y;
    screen::ScreenGetMaxXY(*in, x, y);
    EXPECT_EQ(x, c.max_x);
    EXPECT_EQ(y, c.max_y);
    EXPECT_EQ(S().bits_per_pixel, c.bits);
    EXPECT_EQ(S().banks, c.banks);
    EXPECT_EQ(S().bank_wrap, c.wrap);
    EXPECT_EQ(screen::ScreenIsGraphics(*in), c.mode != 0);
  }
}

TEST_F(VideoDriver, ScreenWithNothingChangedLeavesTheScreenAlone) {
  Write(3, 5, "KEEP");
  // A start in mode 0 with burst 1 makes both statements a request for what is already set; a real
  // mode set would blank the text.
  ASSERT_EQ(Run("SCREEN 0"), 0);
  ASSERT_EQ(Run("SCREEN 0,1"), 0);
  EXPECT_EQ(Read(3, 5, 4), "KEEP");
  ASSERT_EQ(Run("SCREEN 0,0"), 0);  // burst changes: the mode is set again
  EXPECT_EQ(Read(3, 5, 4), "    ");
}

TEST_F(VideoDriver, ScreenPagesInText) {
  // A lone active page takes the visual page along; the next statement names both and so parts
  // them.
  ASSERT_EQ(Run("SCREEN ,,1"), 0);
  EXPECT_EQ(S().active_page, 1);
  EXPECT_EQ(S().visual_page, 1);
  EXPECT_EQ(Bda(platform::bda::kDisplayedPage), 1);
  ASSERT_EQ(Run("SCREEN ,,2,0"), 0);
  EXPECT_EQ(S().active_page, 2);
  EXPECT_EQ(S().visual_page, 0);
  EXPECT_EQ(Bda(platform::bda::kDisplayedPage), 0);
  Write(1, 1, "P2");
  EXPECT_EQ(Video()[0x2000], 'P');
  EXPECT_EQ(Video()[0], ' ');

  // 80 columns have four pages of 0x1000 bytes in 16 KiB, numbered 0 to 3; at 40 columns pages are
  // half as large, so 4 is accepted and 8 is the first refused.
  EXPECT_EQ(Run("SCREEN ,,4"), kIllegal);
  EXPECT_EQ(Run("SCREEN ,,0,4"), kIllegal);
  EXPECT_EQ(S().active_page, 2);  // nothing changed
  ASSERT_EQ(Run("WIDTH 40"), 0);
  ASSERT_EQ(Run("SCREEN ,,4"), 0);
  EXPECT_EQ(S().active_page, 4);
  EXPECT_EQ(Run("SCREEN ,,8"), kIllegal);
  // A change to 80 columns checks the pages against the new mode.
  EXPECT_EQ(Run("SCREEN 0,,5"), 0);
  EXPECT_EQ(Run("SCREEN 1,,1"), 0);  // graphics: pages ignored, back to 0
  EXPECT_EQ(S().active_page, 0);
  EXPECT_EQ(S().visual_page, 0);
}

TEST_F(VideoDriver, ScreenWithoutModeAndABurstOf2OrMoreDrivesThePointingDevice) {
  Write(2, 1, "KEEP");
  // 7 would be an illegal page at 80 columns, so success shows that the third value went to the
  // pointer instead.
  ASSERT_EQ(Run("SCREEN ,&HFF,7"), 0);
  EXPECT_EQ(in->events.pointer.mode, 1);
  EXPECT_EQ(in->events.pointer.parameter, 7);
  ASSERT_EQ(Run("SCREEN ,&HFD"), 0);
  EXPECT_EQ(in->events.pointer.mode, 0);
  EXPECT_EQ(S().burst, 1);  // the screen is not touched
  EXPECT_EQ(S().mode, 0);
  EXPECT_EQ(Read(2, 1, 4), "KEEP");
  EXPECT_EQ(Run("SCREEN 0,2"), 0);  // with a mode it is the burst flag
  EXPECT_EQ(S().burst, 2);
}

TEST_F(VideoDriver, ArgumentErrorsLeaveTheStateAsItWas) {
  struct Case {
    const char* statement;
    ErrorCode error;
  };
  const Case cases[] = {
      {"SCREEN", ErrorCode::IllegalFunctionCall},       {"SCREEN 1,", ErrorCode::MissingOperand},
      {"SCREEN 1,1,0,0,0", ErrorCode::IllegalFunctionCall}, {"SCREEN 256", ErrorCode::IllegalFunctionCall},
      {"SCREEN -1", ErrorCode::IllegalFunctionCall},   {"SCREEN 1 X", ErrorCode::IllegalFunctionCall},
      {"COLOR", ErrorCode::IllegalFunctionCall},        {"COLOR 1,", ErrorCode::MissingOperand},
      {"COLOR 32", ErrorCode::IllegalFunctionCall},     {"COLOR 1,16", ErrorCode::IllegalFunctionCall},
      {"COLOR 1,2,3,4", ErrorCode::IllegalFunctionCall}, {"PALETTE 0,1", ErrorCode::DeviceUnavailable},
      {"PALETTE", ErrorCode::DeviceUnavailable},        {"WIDTH 60", ErrorCode::IllegalFunctionCall},
      {"WIDTH 300", ErrorCode::IllegalFunctionCall},    {"LCOPY 1,2", ErrorCode::SyntaxError},
      {"LCOPY ,", ErrorCode::MissingOperand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // A copy, taken afresh for each row. COLOR 1,16 shows why: its foreground 1 is valid, yet
    // text_foreground must not take it when the background is refused.
    screen::ScreenState before = S();
    EXPECT_EQ(Run(c.statement), static_cast<int>(c.error));
    EXPECT_EQ(S().mode, before.mode);
    EXPECT_EQ(S().text_attribute, before.text_attribute);
    EXPECT_EQ(S().text_foreground, before.text_foreground);
    EXPECT_EQ(S().line_width, before.line_width);
  }
  // More than 127 argument positions.
  std::string many = "COLOR ";
  // 127 commas separate 128 positions, one above the limit.
  for (int i = 0; i < 127; ++i) many += ",";
  many += "1";
  EXPECT_EQ(Run(many), static_cast<int>(ErrorCode::LineBufferOverflow));
}

TEST_F(VideoDriver, ColorComputesTheTextAttributeOfEachMode) {
  struct Case {
    const char* mode_statement;
    const char* color_statement;
    int error;
    uint8_t attribute, fill;
  };
  // Text: 31 is 16 for blink plus colour 15, and background 9 keeps its low three bits, so 0x80 +
  // 0x10 + 0x0F = 0x9F. SCREEN 1: text colour 5 is above 3, so its low two bits, 1, join the
  // exclusive-or bit to give 0x81. The fill equals the attribute in text; in graphics it is a byte
  // of background pixels. Refused rows keep the attribute the mode started with.
  const Case cases[] = {
      {"SCREEN 0", "COLOR 31,9", 0, 0x9F, 0x9F},     // blinking bright white on blue
      {"SCREEN 0", "COLOR 2,0", 0, 0x02, 0x02},
      {"SCREEN 0", "COLOR ,4", 0, 0x47, 0x47},       // foreground kept
      {"SCREEN 0", "COLOR 14,1,99", 0, 0x1E, 0x1E},  // border not checked
      {"SCREEN 1", "COLOR 0,1,3,0,2", 0, 0x02, 0x00},
      {"SCREEN 1", "COLOR ,,,1,2", 0, 0x02, 0x00},   // background 1: (1 AND 3) + 1
      {"SCREEN 1", "COLOR ,,,3,1", 0, 0x01, 0x00},   // (3 AND 3) + 1 = 4 becomes 1
      {"SCREEN 1", "COLOR ,,,,5", 0, 0x81, 0x00},    // above 3: exclusive-or
      {"SCREEN 1", "COLOR ,,,,4", kIllegal, 0x03, 0x00},
      {"SCREEN 1", "COLOR ,,8", kIllegal, 0x03, 0x00},
      {"SCREEN 2", "COLOR 3,1,0", 0, 0x01, 0x00},
      {"SCREEN 2", "COLOR ,,1", 0, 0x81, 0x00},
      {"SCREEN 2", "COLOR 4", kIllegal, 0x01, 0x00},
      {"SCREEN 3", "COLOR ,,0", 0, 0x00, 0xFF},      // black text on white
      {"SCREEN 3", "COLOR ,,3", 0, 0x81, 0x00},
      {"SCREEN 3", "COLOR ,,4", kIllegal, 0x01, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode_statement) + " / " + c.color_statement);
    ASSERT_EQ(Run("SCREEN 0"), 0);
    // COLOR ,4 counts on this: with the foreground reset to 7 it must give 0x47.
    ASSERT_EQ(Run("COLOR 7,0"), 0);
    ASSERT_EQ(Run(c.mode_statement), 0);
    EXPECT_EQ(Run(c.color_statement), c.error);
    EXPECT_EQ(S().text_attribute, c.attribute);
    EXPECT_EQ(S().fill_attribute, c.fill);
  }
}

TEST_F(VideoDriver, ColorInMediumResolutionSetsPairsAndTheAdaptersPalette) {
  ASSERT_EQ(Run("SCREEN 1"), 0);
  EXPECT_EQ(S().graphics_foreground, 3);
  ASSERT_EQ(Run("COLOR 9,0,2,1"), 0);
  // The low four bits are the background and bit 5 the palette, so COLOR 9,0 gives 0x09 and COLOR
  // 4,1 further down 0x20 + 0x04 = 0x24.
  EXPECT_EQ(Bda(platform::bda::kCrtPalette) & 0x3F, 0x09);  // background 9, palette 0
  uint8_t f, b;
  screen::ScreenGetColours(*in, screen::ColourPair::Graphics, f, b);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(in->graphics.colour, 2);  // the drawing colour follows
  // The border and palette reach the adapter even when a later value fails.
  EXPECT_EQ(Run("COLOR 4,1,9"), kIllegal);
  EXPECT_EQ(Bda(platform::bda::kCrtPalette) & 0x3F, 0x24);
  screen::ScreenGetColours(*in, screen::ColourPair::Graphics, f, b);
  EXPECT_EQ(f, 2);
}

TEST_F(VideoDriver, WidthChangesModesAndLogicalWidths) {
  struct Case {
    const char* setup;
    const char* width;
    int error;
    uint8_t mode;
    uint16_t line_width;
    uint8_t graphics_foreground, text_foreground;
  };
  // Width 40 turns SCREEN 2 into SCREEN 1 and width 80 turns SCREEN 1 into SCREEN 2, with the new
  // mode's colours. Widths such as 20 and 64 keep the graphics mode and change the logical line
  // alone; 4 in SCREEN 2 gives a line of 40 without leaving the mode.
  const Case cases[] = {
      {"SCREEN 0", "WIDTH 40", 0, 0, 40, 0, 7},  {"SCREEN 0", "WIDTH 60", kIllegal, 0, 80, 0, 7},
      {"SCREEN 2", "WIDTH 40", 0, 1, 40, 3, 3},  {"SCREEN 1", "WIDTH 80", 0, 2, 80, 1, 0},
      {"SCREEN 1", "WIDTH 20", 0, 1, 20, 3, 3},  {"SCREEN 1", "WIDTH 60", kIllegal, 1, 40, 3, 3},
      {"SCREEN 2", "WIDTH 4", 0, 2, 40, 1, 0},   {"SCREEN 2", "WIDTH 64", 0, 2, 64, 1, 0},
      {"SCREEN 2", "WIDTH 7", kIllegal, 2, 80, 1, 0}, {"SCREEN 3", "WIDTH 8", 0, 3, 8, 1, 1},
      {"SCREEN 3", "WIDTH 200", kIllegal, 3, 80, 1, 1}, {"SCREEN 0", "WIDTH 80,25", 0, 0, 80, 0, 7},
      {"SCREEN 0", "WIDTH ,30", 0, 0, 80, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " / " + c.width);
    // WIDTH 80 is needed beside SCREEN 0, because a case may have left text at 40 columns.
    ASSERT_EQ(Run("SCREEN 0:WIDTH 80"), 0);
    ASSERT_EQ(Run(c.setup), 0);
    EXPECT_EQ(Run(c.width), c.error);
    EXPECT_EQ(S().mode, c.mode);
    EXPECT_EQ(S().line_width, c.line_width);
    if (c.mode != 0) {
      EXPECT_EQ(S().graphics_foreground, c.graphics_foreground);
    }
    EXPECT_EQ(S().text_foreground, c.text_foreground);
  }
  ASSERT_EQ(Run("SCREEN 0:WIDTH 40"), 0);
  EXPECT_EQ(platform::VideoGetMode(in->memory), 1);  // burst on
  EXPECT_EQ(S().physical_width, 40);
  EXPECT_EQ(in->console.right, 40);
}

TEST_F(VideoDriver, CellsAreWrittenWithTheAttributeAndReadBack) {
  ASSERT_EQ(Run("COLOR 14,1"), 0);
  Write(2, 80, "ab");  // the second falls off the row's end
  EXPECT_EQ(Video()[(1 * 80 + 79) * 2], 'a');
  EXPECT_EQ(screen::ScreenReadAttr(*in, 2, 80), 0x1E);
  // Row 3, column 1, where b would land if the write wrapped; raw offsets count rows from 0.
  EXPECT_EQ(Video()[(2 * 80) * 2], ' ');
  Video()[0] = 0;
  EXPECT_EQ(screen::ScreenReadChar(*in, 1, 1), ' ');  // 0 reads as a blank
  screen::ScreenWriteChar(*in, 26, 1, 'x');            // outside: nothing
  screen::ScreenWriteChar(*in, 1, 0, 'x');
  // Row 26 would start at 4000, still inside the 4096-byte page, so a missing range check would
  // leave its x here.
  EXPECT_EQ(Video()[25 * 160], ' ');
}

TEST_F(VideoDriver, MoveBlockScrollsOrCopiesWithoutOverwritingItsSource) {
  for (int r = 1; r <= 6; ++r) Write(r, 1, std::string(1, static_cast<char>('0' + r)) + "ABCDEF");
  ASSERT_EQ(Run("COLOR 7,2"), 0);
  // Same column: a scroll, the vacated rows in the fill attribute.
  screen::ScreenMoveBlock(*in, 3, 1, 2, 1, 4, 3);
  EXPECT_EQ(Read(2, 1, 4), "3AB" + std::string("C"));
  EXPECT_EQ(Read(5, 1, 4), "6ABC");
  EXPECT_EQ(Read(6, 1, 4), "   C");
  EXPECT_EQ(screen::ScreenReadAttr(*in, 6, 1), 0x27);
  screen::ScreenMoveBlock(*in, 1, 1, 3, 1, 2, 1);  // down
  EXPECT_EQ(Read(1, 1, 1), " ");
  EXPECT_EQ(Read(3, 1, 1), "1");
  EXPECT_EQ(Read(4, 1, 1), "3");
  // Different columns, overlapping, right and left.
  screen::ScreenMoveBlock(*in, 2, 2, 2, 4, 1, 4);
  EXPECT_EQ(Read(2, 1, 8), " ABABCD ");
  // Here the overlap is the other way, so the copy has to run from the left; from the right it
  // would repeat the D.
  screen::ScreenMoveBlock(*in, 2, 4, 2, 3, 1, 4);
  EXPECT_EQ(Read(2, 1, 8), " AABCDD ");
  // To the last row: nothing.
  screen::ScreenMoveBlock(*in, 2, 1, 25, 2, 1, 3);
  EXPECT_EQ(Read(25, 1, 4), "    ");
}

TEST_F(VideoDriver, ScrollOnAHiddenPageLeavesTheShownPage) {
  Write(2, 1, "SHOWN");
  ASSERT_EQ(Run("SCREEN ,,1,0"), 0);
  Write(2, 1, "HIDDEN");
  screen::ScreenMoveBlock(*in, 2, 1, 1, 1, 1, 80);
  EXPECT_EQ(Read(1, 1, 6), "HIDDEN");
  EXPECT_EQ(Video()[160], 'S');  // page 0, row 2
  // The BIOS scroll goes by this start word, so it must read page 0 again afterwards; page 1 would
  // leave 0x10 in the high byte.
  EXPECT_EQ(in->memory.Read(platform::kBiosDataSegment, platform::bda::kPageStart + 1), 0);
  screen::ScreenClear(*in, 0);
  EXPECT_EQ(Read(1, 1, 6), "      ");
  EXPECT_EQ(Video()[160], 'S');
}

TEST_F(VideoDriver, ClearingTheWindowRowOrScreen) {
  for (int r = 1; r <= 25; ++r) Write(r, 1, "XXXXXXXXXX");
  // Top row 3, left column 2, then 2 rows and 4 columns: rows 3 and 4, columns 2 to 5.
  screen::ScreenSetWindow(*in, 3, 2, 2, 4);
  // In text mode 1 clears nothing, 2 clears the window and 0 the whole screen.
  screen::ScreenClear(*in, 1);
  EXPECT_EQ(Read(3, 1, 6), "XXXXXX");
  screen::ScreenClear(*in, 2);
  EXPECT_EQ(Read(3, 1, 6), "X    X");
  EXPECT_EQ(Read(4, 1, 6), "X    X");
  EXPECT_EQ(Read(5, 1, 6), "XXXXXX");
  screen::ScreenClearRow(*in, 7, 4);
  EXPECT_EQ(Read(7, 1, 6), "XXX   ");
  screen::ScreenClear(*in, 0);
  EXPECT_EQ(Read(25, 1, 6), "      ");
}

TEST_F(VideoDriver, GraphicsCellsDrawReadAndMoveThroughTheBanks) {
  ASSERT_EQ(Run("SCREEN 1"), 0);
  Write(3, 2, "Hi");
  EXPECT_EQ(Read(3, 2, 2), "Hi");
  screen::ScreenWriteChar(*in, 3, 4, 0xFF);  // drawn as a blank
  EXPECT_EQ(screen::ScreenReadChar(*in, 3, 4), ' ');
  screen::ScreenMoveBlock(*in, 3, 2, 10, 30, 1, 2);
  EXPECT_EQ(Read(10, 30, 2), "Hi");
  screen::ScreenMoveBlock(*in, 3, 2, 1, 2, 1, 2);  // same column: a scroll
  EXPECT_EQ(Read(1, 2, 2), "Hi");
  EXPECT_EQ(Read(3, 2, 2), "  ");

  // Exclusive-or text, except on the last row.
  ASSERT_EQ(Run("COLOR ,,,,7"), 0);
  // 7 is above 3, so text is exclusive-ored in colour 3; H over the H already there cancels to a
  // blank.
  Write(10, 30, "H");
  EXPECT_EQ(Read(10, 30, 1), " ");
  Write(25, 1, "K");
  Write(25, 1, "K");
  EXPECT_EQ(Read(25, 1, 1), "K");

  ASSERT_EQ(Run("SCREEN 3"), 0);
  Write(25, 80, "z");
  EXPECT_EQ(Read(25, 80, 1), "z");
  screen::ScreenMoveBlock(*in, 25, 80, 24, 1, 1, 1);
  EXPECT_EQ(Read(24, 1, 1), "z");
}

TEST_F(VideoDriver, CompatibilityLocations) {
  uint8_t v = 0xEE;
  EXPECT_FALSE(screen::PeekHook(*in, 0xB800, 0x6A, v));
  EXPECT_FALSE(screen::PeekHook(*in, platform::kDataSegment, 0x6B, v));
  ASSERT_TRUE(screen::PeekHook(*in, platform::kDataSegment, 0x6A, v));
  EXPECT_EQ(v, 0);
  console::KeyboardInterrupt(*in, console::KeyStroke{});
  ASSERT_TRUE(screen::PeekHook(*in, platform::kDataSegment, 0x6A, v));
  // Compared with KeyWaiting, so the test holds whether or not an empty keystroke counts as a
  // waiting key.
  EXPECT_EQ(v, console::KeyWaiting(*in) ? 1 : 0);
  EXPECT_TRUE(screen::PokeHook(*in, platform::kDataSegment, 0x6A, 0));
  EXPECT_FALSE(console::KeyWaiting(*in));

  in->ErrorLineNumber() = 0x1234;
  ASSERT_TRUE(screen::PeekHook(*in, platform::kDataSegment, 0x348, v));
  EXPECT_EQ(v, 0x12);
  // The error line lies low byte at 0x347, high byte at 0x348: 0x99 in the low one turns 0x1234
  // into 0x1299.
  ASSERT_TRUE(screen::PokeHook(*in, platform::kDataSegment, 0x347, 0x99));
  EXPECT_EQ(in->ErrorLineNumber(), 0x1299);
}

TEST_F(VideoDriver, TextDumpShowsTheDisplayedPage) {
  Write(1, 1, "Hello  ");
  screen::ScreenWriteChar(*in, 2, 3, 0x01);
  screen::ScreenWriteChar(*in, 2, 1, 0x00);
  screen::ScreenWriteChar(*in, 25, 80, 0xDB);
  std::string dump = platform::ScreenDumpText(in->memory);
  // Trailing blanks are dropped, byte 0 counts as a blank, and each row ends in a newline: two
  // rows with text, 22 empty, then 79 blanks before the block in column 80.
  std::string expected = "Hello\n  \xe2\x98\xba\n" + std::string(22, '\n') + std::string(79, ' ') + "\xe2\x96\x88\n";
  EXPECT_EQ(dump, expected);
  ASSERT_EQ(Run("SCREEN ,,1"), 0);
  EXPECT_EQ(platform::ScreenDumpText(in->memory), std::string(25, '\n'));

  ASSERT_EQ(Run("SCREEN 2"), 0);
  Write(5, 78, "end");
  dump = platform::ScreenDumpText(in->memory);
  EXPECT_EQ(dump, std::string(4, '\n') + std::string(77, ' ') + "end\n" + std::string(20, '\n'));
}

TEST_F(VideoDriver, ImageDumpHasTheModesResolutionAndColours) {
  ASSERT_EQ(Run("COLOR 15,1"), 0);
  screen::ScreenWriteChar(*in, 1, 2, 0xDB);  // full block
  platform::ScreenImage image = platform::ScreenDumpImage(in->memory);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 200);
  // Captures image by reference, so after each new dump it reads the newest picture; three bytes a
  // pixel, rows one after another.
  auto pixel = [&image](int x, int y) {
    size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
    return std::to_string(image.rgb[at]) + "," + std::to_string(image.rgb[at + 1]) + "," +
           std::to_string(image.rgb[at + 2]);
  };
  EXPECT_EQ(pixel(8, 0), "255,255,255");
  EXPECT_EQ(pixel(15, 7), "255,255,255");
  // Cell 1 was drawn before COLOR took effect, so its ground stays black rather than blue.
  EXPECT_EQ(pixel(7, 0), "0,0,0");

  ASSERT_EQ(Run("SCREEN 1"), 0);
  platform::VideoWritePixel(in->memory, 10, 11, 1);
  platform::VideoWritePixel(in->memory, 12, 11, 3);
  image = platform::ScreenDumpImage(in->memory);
  ASSERT_EQ(image.width, 320);
  EXPECT_EQ(pixel(10, 11), "85,255,255");  // bright cyan
  EXPECT_EQ(pixel(12, 11), "255,255,255");
  EXPECT_EQ(pixel(11, 11), "0,0,0");
  // With the colour burst on (BIOS mode 4) the palette can be chosen; a
  // border value without bit 4 takes the brightness away.
  ASSERT_EQ(Run("SCREEN 1,0"), 0);
  platform::VideoWritePixel(in->memory, 10, 11, 1);
  // No pixel is written from here to the next SCREEN: the same stored values 1 and 0 get new
  // colours from the palette alone.
  ASSERT_EQ(Run("COLOR 1,0"), 0);
  image = platform::ScreenDumpImage(in->memory);
  EXPECT_EQ(pixel(10, 11), "0,170,0");  // green
  EXPECT_EQ(pixel(11, 11), "0,0,170");  // on blue
  ASSERT_EQ(Run("COLOR 16,1"), 0);
  image = platform::ScreenDumpImage(in->memory);
  EXPECT_EQ(pixel(10, 11), "85,255,255");  // bright cyan
  EXPECT_EQ(pixel(11, 11), "0,0,0");

  ASSERT_EQ(Run("SCREEN 3"), 0);
  platform::VideoWritePixel(in->memory, 639, 399, 1);
  image = platform::ScreenDumpImage(in->memory);
  ASSERT_EQ(image.height, 400);
  EXPECT_EQ(pixel(639, 399), "255,255,255");
  EXPECT_EQ(pixel(638, 399), "0,0,0");
}

}  // namespace
}  // namespace zz::testing
