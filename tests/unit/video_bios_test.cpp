// The BIOS video services on a bare address space: mode set, pages,
// scrolling, characters and pixels in every mode's memory layout.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/address_space.h"
#include "platform/bios.h"
#include "platform/font.h"

namespace zz::platform {
namespace {

// Calls the BIOS video services directly on a bare AddressSpace and checks what they leave in
// video memory and in the BIOS data area. Setup runs BiosInit, then each test picks a mode with
// VideoSetMode, which also clears that mode's memory and so gives a known start. Results are read
// back as raw bytes through Video(), to pin down the layout, and through the read services, to
// show that what was written is recognised. Rows, columns and pages count from 0.
class BiosVideo : public ::testing::Test {
 protected:
  void SetUp() override { BiosInit(m); }
  uint8_t* Video() { return m.Window(kColourVideoSegment); }
  uint8_t Bda(uint16_t offset) { return m.Read(kBiosDataSegment, offset); }
  uint16_t BdaWord(uint16_t offset) {
    // Words in the data area have the low byte first: a page start of 0x3800 is 0x00 followed by
    // 0x38.
    return static_cast<uint16_t>(Bda(offset) | (Bda(static_cast<uint16_t>(offset + 1)) << 8));
  }
  void PutText(uint8_t page, uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
    for (size_t i = 0; text[i] != 0; ++i) {
      VideoWriteCellAt(m, page, row, static_cast<uint8_t>(column + i), static_cast<uint8_t>(text[i]), attribute, 1);
    }
  }
  char CharAt(uint8_t page, uint8_t row, uint8_t column) {
    return static_cast<char>(VideoReadCellAt(m, page, row, column) & 0xFF);
  }
  AddressSpace m;
};

TEST_F(BiosVideo, ModeSetClearsTheModesMemoryAndSetsTheDataArea) {
  struct Case {
    uint8_t mode, columns;
    uint16_t page_size;
    uint32_t memory;
    bool graphics;
  };
  const Case cases[] = {{0, 40, 0x800, 0x4000, false},  {1, 40, 0x800, 0x4000, false},
                        {3, 80, 0x1000, 0x4000, false}, {4, 40, 0x4000, 0x4000, true},
                        {5, 40, 0x4000, 0x4000, true},  {6, 80, 0x4000, 0x4000, true},
                        {0x40, 80, 0x8000, 0x8000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Fill, cursor and page are set to something else first, so that the zeros and blanks below
    // can come from nothing but the mode set.
    std::memset(Video(), 0x5A, 0x8000);
    VideoSetCursor(m, 2, 4, 5);
    VideoShowPage(m, 1);
    VideoSetMode(m, c.mode);
    EXPECT_EQ(VideoGetMode(m), c.mode);
    EXPECT_EQ(VideoColumns(m), c.columns);
    EXPECT_EQ(BdaWord(bda::kPageSize), c.page_size);
    EXPECT_EQ(BdaWord(bda::kPageStart), 0);
    EXPECT_EQ(Bda(bda::kDisplayedPage), 0);
    // Cursor positions take two bytes a page, so + 4 is page 2, whose cursor was moved to row 4,
    // column 5 above.
    EXPECT_EQ(BdaWord(bda::kCursorPositions + 4), 0);
    for (uint32_t i = 0; i < c.memory; i += 2) {
      uint8_t even = c.graphics ? 0 : ' ', odd = c.graphics ? 0 : 0x07;
      ASSERT_EQ(Video()[i], even) << i;
      ASSERT_EQ(Video()[i + 1], odd) << i;
    }
    // Memory beyond the mode's is not the mode's to clear.
    if (c.memory < 0x8000) {
      EXPECT_EQ(Video()[c.memory], 0x5A);
    }
  }
}

TEST_F(BiosVideo, TextPagesLieAtThePageSizeAndTheCursorStays) {
  VideoSetMode(m, 3);
  VideoSetCursor(m, 1, 2, 3);
  VideoWriteCharAttr(m, 1, 'Q', 0x1E, 3);
  // 0x1000 + 163 * 2 = 0x1146. Three copies fill the cells at + 0, + 2 and + 4, so + 6 must still
  // be blank.
  uint32_t at = 0x1000 + (2 * 80 + 3) * 2;
  EXPECT_EQ(Video()[at], 'Q');
  EXPECT_EQ(Video()[at + 1], 0x1E);
  EXPECT_EQ(Video()[at + 4], 'Q');
  EXPECT_EQ(Video()[at + 6], ' ');
  uint8_t row, column;
  VideoGetCursor(m, 1, row, column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(VideoReadCharAttr(m, 1), 0x1E00 | 'Q');
  EXPECT_EQ(VideoReadCharAttr(m, 0), 0x0700 | ' ');  // page 0 untouched

  VideoSetMode(m, 1);
  VideoWriteCellAt(m, 7, 24, 39, 'Z', 0x70, 1);
  // The last cell of the last page, at 0x3FCE: eight pages of 0x800 bytes just fill the 16 KiB.
  EXPECT_EQ(Video()[7 * 0x800 + (24 * 40 + 39) * 2], 'Z');
  VideoShowPage(m, 7);
  EXPECT_EQ(BdaWord(bda::kPageStart), 7 * 0x800);
  EXPECT_EQ(Bda(bda::kDisplayedPage), 7);
}

TEST_F(BiosVideo, ScrollMovesOnlyTheRectangleAndFillsWhatItLeaves) {
  VideoSetMode(m, 3);
  for (uint8_t r = 0; r < 8; ++r) {
    for (uint8_t c = 0; c < 10; ++c) VideoWriteCellAt(m, 0, r, c, static_cast<uint8_t>('A' + r), 0x07, 1);
  }
  // Row r holds the letter 'A' + r, so after two lines row 1 shows row 3's D, row 3 shows row 5's
  // F, and rows 4 and 5 are filled.
  VideoScrollUp(m, 2, 1, 2, 5, 6, 0x4F);  // rows 1-5, columns 2-6
  EXPECT_EQ(CharAt(0, 1, 2), 'D');
  EXPECT_EQ(CharAt(0, 3, 6), 'F');
  EXPECT_EQ(CharAt(0, 4, 2), ' ');
  EXPECT_EQ(VideoReadCellAt(m, 0, 5, 6) >> 8, 0x4F);
  EXPECT_EQ(CharAt(0, 1, 1), 'B');  // left of the rectangle
  EXPECT_EQ(CharAt(0, 1, 7), 'B');  // right of it
  EXPECT_EQ(CharAt(0, 6, 2), 'G');  // below it
  EXPECT_EQ(CharAt(0, 0, 2), 'A');  // above it

  VideoScrollDown(m, 1, 0, 0, 7, 0, 0x07);
  EXPECT_EQ(CharAt(0, 0, 0), ' ');
  EXPECT_EQ(CharAt(0, 1, 0), 'A');
  EXPECT_EQ(CharAt(0, 7, 0), 'G');

  // 0 lines, or as many as the rectangle has, clear it.
  VideoScrollUp(m, 0, 0, 8, 7, 9, 0x07);
  VideoScrollDown(m, 9, 0, 0, 7, 0, 0x07);
  for (uint8_t r = 0; r < 8; ++r) {
    EXPECT_EQ(CharAt(0, r, 8), ' ');
    EXPECT_EQ(CharAt(0, r, 0), ' ');
  }
  EXPECT_EQ(CharAt(0, 3, 4), 'F');
}

TEST_F(BiosVideo, ScrollWorksOnThePageWhoseStartTheDataAreaHolds) {
  VideoSetMode(m, 3);
  VideoWriteCellAt(m, 2, 1, 0, 'X', 0x07, 1);
  VideoWriteCellAt(m, 0, 1, 0, 'Y', 0x07, 1);
  m.Write(kBiosDataSegment, bda::kPageStart, 0x00);
  m.Write(kBiosDataSegment, bda::kPageStart + 1, 0x20);  // page 2
  // The scroll takes no page argument; page 0 was the one last set as displayed, yet the start
  // word 0x2000 decides, and page 2 moves.
  VideoScrollUp(m, 1, 0, 0, 24, 79, 0x07);
  EXPECT_EQ(CharAt(2, 0, 0), 'X');
  EXPECT_EQ(CharAt(0, 1, 0), 'Y');
}

// Where a graphics pixel lives: bank y mod banks, 80 bytes a row, most
// significant bits first.
TEST_F(BiosVideo, PixelsFollowTheBankedLayoutOfEachMode) {
  struct Case {
    uint8_t mode;
    uint16_t x, y;
    uint8_t colour;
    uint16_t offset;
    uint8_t byte;
  };
  // Mode 4 at 5,1: odd line, so bank 0x2000; byte 5 / 4 = 1; second pixel of the byte, so 2 << 4 =
  // 0x20. Mode 0x40 at 639,399: bank 3 at 0x6000, row 99 * 80 = 0x1EF0, byte 79, together 0x7F3F,
  // last bit.
  const Case cases[] = {
      {4, 0, 0, 3, 0x0000, 0xC0},     {4, 5, 1, 2, 0x2001, 0x20},     {4, 319, 199, 1, 0x3F3F, 0x01},
      {6, 0, 0, 1, 0x0000, 0x80},     {6, 9, 3, 1, 0x2051, 0x40},     {6, 639, 199, 1, 0x3F3F, 0x01},
      {0x40, 0, 1, 1, 0x2000, 0x80}, {0x40, 8, 3, 1, 0x6001, 0x80}, {0x40, 0, 4, 1, 0x0050, 0x80},
      {0x40, 639, 399, 1, 0x7F3F, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.x << "," << c.y);
    VideoSetMode(m, c.mode);
    VideoWritePixel(m, c.x, c.y, c.colour);
    EXPECT_EQ(Video()[c.offset], c.byte);
    EXPECT_EQ(VideoReadPixel(m, c.x, c.y), c.colour);
    VideoWritePixel(m, c.x, c.y, static_cast<uint8_t>(0x80 | c.colour));  // exclusive-or
    EXPECT_EQ(Video()[c.offset], 0);
  }
  VideoSetMode(m, 4);
  VideoWritePixel(m, 320, 0, 3);
  VideoWritePixel(m, 0, 200, 3);
  for (uint32_t i = 0; i < 0x4000; ++i) ASSERT_EQ(Video()[i], 0);
  EXPECT_EQ(VideoReadPixel(m, 400, 5), 0);
}

TEST_F(BiosVideo, GraphicsCharactersAreDrawnFromTheFontAndRecognised) {
  VideoSetMode(m, 4);
  VideoWriteCellAt(m, 0, 1, 2, 'A', 2, 1);
  const uint8_t* glyph = Glyph8x8('A');
  for (int line = 0; line < 8; ++line) {
    uint16_t wide = 0;
    for (int b = 0; b < 8; ++b) {
      // Each font bit widens to a two-bit pixel of colour 2, the leftmost in the top two bits: b =
      // 0 gives 0x8000, b = 7 gives 0x0002.
      if (glyph[line] & (0x80 >> b)) wide = static_cast<uint16_t>(wide | (2 << (14 - 2 * b)));
    }
    uint16_t at = static_cast<uint16_t>((line % 2) * 0x2000 + (8 + line) / 2 * 80 + 4);
    EXPECT_EQ(Video()[at], wide >> 8);
    EXPECT_EQ(Video()[at + 1], wide & 0xFF);
  }
  EXPECT_EQ(VideoReadCellAt(m, 0, 1, 2), 'A');
  EXPECT_EQ(VideoReadCellAt(m, 0, 1, 3), 0);  // blank cell: character 0
  // Exclusive-or over the same glyph takes it away again.
  VideoWriteCellAt(m, 0, 1, 2, 'A', 0x82, 1);
  for (uint32_t i = 0; i < 0x4000; ++i) ASSERT_EQ(Video()[i], 0);
  // Any colour that is not the background counts as set.
  VideoWriteCellAt(m, 0, 24, 39, 'g', 1, 1);
  EXPECT_EQ(VideoReadCellAt(m, 0, 24, 39), 'g');

  VideoSetMode(m, 0x40);
  VideoWriteCellAt(m, 0, 24, 79, '#', 1, 1);
  EXPECT_EQ(Video()[VideoRowOffset(VideoModeOf(0x40), 24 * 16 + 5) + 79], Glyph8x16('#')[5]);
  EXPECT_EQ(VideoReadCellAt(m, 0, 24, 79), '#');
  // Colour 0 at one bit a pixel: dark text on a lit ground, still read.
  VideoWriteCellAt(m, 0, 3, 0, 'k', 0, 1);
  EXPECT_EQ(Video()[VideoRowOffset(VideoModeOf(0x40), 3 * 16)], static_cast<uint8_t>(~Glyph8x16('k')[0]));
  EXPECT_EQ(VideoReadCellAt(m, 0, 3, 0), 'k');

  VideoSetMode(m, 6);
  VideoSetCursor(m, 0, 10, 70);
  // From column 70 ten of the twenty copies fit; the other ten must not spill into row 11.
  VideoWriteCharAttr(m, 0, 'M', 1, 20);  // stops at the row's end
  EXPECT_EQ(VideoReadCellAt(m, 0, 10, 79), 'M');
  EXPECT_EQ(VideoReadCellAt(m, 0, 11, 0), 0);
  EXPECT_EQ(VideoReadCharAttr(m, 0), 'M');
}

TEST_F(BiosVideo, GraphicsScrollMovesTheCellsPixelRows) {
  VideoSetMode(m, 6);
  VideoWriteCellAt(m, 0, 5, 3, 'W', 1, 1);
  VideoWriteCellAt(m, 0, 5, 10, 'V', 1, 1);
  VideoScrollUp(m, 3, 1, 0, 6, 5, 0);
  EXPECT_EQ(VideoReadCellAt(m, 0, 2, 3), 'W');
  EXPECT_EQ(VideoReadCellAt(m, 0, 5, 3), 0);
  EXPECT_EQ(VideoReadCellAt(m, 0, 5, 10), 'V');  // outside the columns
  VideoScrollDown(m, 0, 0, 0, 24, 79, 1);        // cleared to colour 1
  EXPECT_EQ(Video()[0], 0xFF);
  // 0x3F3F is the last byte shown: odd bank, row 99, byte 79.
  EXPECT_EQ(Video()[0x3F3F], 0xFF);
}

}  // namespace
}  // namespace zz::platform
