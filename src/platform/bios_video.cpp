// The video services of interrupt 10h over the adapter's memory at B800h:
// mode set, cursor, pages, scrolling, characters and pixels in the text and
// graphics modes. The video driver calls these; frontends only read the
// memory and the BIOS data area they keep.
#include <algorithm>
#include <cstring>

#include "platform/bios.h"
#include "platform/font.h"

namespace zz::platform {

namespace {

// Turns interrupt 10h video calls into reads and writes of the adapter's memory, with the BIOS
// data area as the record of mode, page, cursors and palette. A mode set fills the memory and
// stores the mode number; later calls read that number back to learn the layout they must address.
// Text cells are pairs of character and attribute bytes, while graphics cells are glyph rows
// placed through VideoRowOffset's interleaved banks. The calls that work at the cursor fetch its
// stored position and hand over to the cell calls, without moving it. No state is held outside the
// AddressSpace passed in.
uint8_t* Video(AddressSpace& m) { return m.Window(kColourVideoSegment); }
const uint8_t* Video(const AddressSpace& m) { return m.Window(kColourVideoSegment); }

// Values the adapter's mode-control register gets in each mode 0-6.
constexpr uint8_t kCrtModeValues[7] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E};

}  // namespace

// The sizes fix the number of text pages: 0x4000 / 0x800 gives 8 pages at 40 columns, 0x4000 /
// 0x1000 gives 4 at 80. Text modes carry 0 for banks and bits per pixel, so code must check
// `graphics` before it divides by banks or places pixels.
VideoModeInfo VideoModeOf(uint8_t mode) {
  switch (mode) {
    case 0:
    case 1:
      return {40, false, 0, 0, 0x800, 0x4000, 8};
    case 2:
    case 3:
      return {80, false, 0, 0, 0x1000, 0x4000, 8};
    case 4:
    case 5:
      return {40, true, 2, 2, 0x4000, 0x4000, 8};
    case 6:
      return {80, true, 1, 2, 0x4000, 0x4000, 8};
    case 0x40:
      return {80, true, 1, 4, 0x8000, 0x8000, 16};
    // A mode byte that is not listed still gets a usable layout, that of 80-column text.
    default:
      return {80, false, 0, 0, 0x1000, 0x4000, 8};
  }
}

VideoModeInfo VideoCurrentMode(const AddressSpace& m) { return VideoModeOf(VideoGetMode(m)); }

uint16_t VideoRowOffset(const VideoModeInfo& info, uint16_t y) {
  // Consecutive pixel rows go to different banks 0x2000 bytes apart, each row taking 80 bytes. Row
  // 5 with 2 banks is at 1 * 0x2000 + 2 * 80 = 8352; with 4 banks it is at 1 * 0x2000 + 1 * 80 =
  // 8272.
  return static_cast<uint16_t>((y % info.banks) * 0x2000 + (y / info.banks) * 80);
}

void VideoSetMode(AddressSpace& m, uint8_t mode) {
  // Unknown numbers are replaced before anything is stored, so the mode byte written below is one
  // that VideoModeOf lists.
  if (mode > 6 && mode != 0x40) mode = 3;
  VideoModeInfo info = VideoModeOf(mode);
  uint8_t* video = Video(m);
  if (info.graphics) {
    std::memset(video, 0, info.memory_size);
  } else {
    // Covers the whole text memory, so pages that are not displayed are blanked too.
    for (uint32_t i = 0; i < info.memory_size; i += 2) {
      video[i] = ' ';
      video[i + 1] = 0x07;
    }
  }
  m.Write(kBiosDataSegment, bda::kVideoMode, mode);
  SetBiosDataWord(m, bda::kColumns, info.columns);
  SetBiosDataWord(m, bda::kPageSize, info.page_size);
  SetBiosDataWord(m, bda::kPageStart, 0);
  // Homes the cursors of eight pages even in modes with fewer, because the cursor calls accept
  // page slots 0 to 7. The cursor shape is left as it was.
  for (uint16_t i = 0; i < 8; ++i) SetBiosDataWord(m, static_cast<uint16_t>(bda::kCursorPositions + 2 * i), 0);
  m.Write(kBiosDataSegment, bda::kDisplayedPage, 0);
  // The table ends at mode 6, so mode 0x40 must not index it; it gets the same value as mode 6.
  m.Write(kBiosDataSegment, bda::kCrtModeRegister, mode <= 6 ? kCrtModeValues[mode] : 0x1E);
  m.Write(kBiosDataSegment, bda::kCrtPalette, mode == 6 || mode == 0x40 ? 0x3F : 0x30);
}

uint8_t VideoGetMode(const AddressSpace& m) { return m.Read(kBiosDataSegment, bda::kVideoMode); }

uint8_t VideoColumns(const AddressSpace& m) {
  return static_cast<uint8_t>(BiosDataWord(m, bda::kColumns));
}

void VideoSetCursorShape(AddressSpace& m, uint8_t start, uint8_t stop) {
  // The start line goes in the high byte: start 6 and stop 7 are stored as 0x0607.
  SetBiosDataWord(m, bda::kCursorShape, static_cast<uint16_t>((start << 8) | stop));
}

void VideoSetCursor(AddressSpace& m, uint8_t page, uint8_t row, uint8_t column) {
  // Masking the page keeps the write inside the eight cursor words, so page 9 uses slot 1. Row 12,
  // column 40 is stored as 0x0C28. The position is not range-checked here; the cell calls do that
  // when they use it.
  SetBiosDataWord(m, static_cast<uint16_t>(bda::kCursorPositions + 2 * (page & 7)),
               static_cast<uint16_t>((row << 8) | column));
}

void VideoGetCursor(const AddressSpace& m, uint8_t page, uint8_t& row, uint8_t& column) {
  uint16_t w = BiosDataWord(m, static_cast<uint16_t>(bda::kCursorPositions + 2 * (page & 7)));
  row = static_cast<uint8_t>(w >> 8);
  column = static_cast<uint8_t>(w);
}

void VideoShowPage(AddressSpace& m, uint8_t page) {
  VideoModeInfo info = VideoCurrentMode(m);
  if (info.graphics) return;  // one page only
  // The page count is a power of two, so count - 1 works as a mask: with 4 pages, page 5 becomes
  // page 1.
  page &= static_cast<uint8_t>(info.memory_size / info.page_size - 1);
  m.Write(kBiosDataSegment, bda::kDisplayedPage, page);
  // Scroll takes its base from this word, so it must agree with the displayed page.
  SetBiosDataWord(m, bda::kPageStart, static_cast<uint16_t>(page * info.page_size));
}

namespace {

// The byte that fills a graphics cell's pixels in `colour`.
uint8_t GraphicsFillByte(const VideoModeInfo& info, uint8_t colour) {
  // Multiplying by 0x55 repeats the two-bit colour in the byte's four pixels: colour 2 gives 0xAA.
  if (info.bits_per_pixel == 2) return static_cast<uint8_t>((colour & 3) * 0x55);
  return (colour & 1) ? 0xFF : 0x00;
}

// Scrolls `rows_rect` character rows of a rectangle by `lines` (positive:
// up), or clears it when `lines` is 0 or covers it all.
void Scroll(AddressSpace& m, int lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
            uint8_t attribute, bool up) {
  VideoModeInfo info = VideoCurrentMode(m);
  int last_row = 24;
  int last_column = info.columns - 1;
  if (right > last_column) right = static_cast<uint8_t>(last_column);
  if (bottom > last_row) bottom = static_cast<uint8_t>(last_row);
  // Tested after the clamping, so a rectangle that starts beyond the right or bottom edge also
  // ends here and leaves the memory untouched.
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // With `lines` equal to the height, no source row lies inside the rectangle, so each row below
  // is filled instead of copied.
  if (lines == 0 || lines >= height) lines = height;
  uint8_t* video = Video(m);
  // Moves character row `from` onto row `to`, or fills `to` when from < 0.
  auto move_row = [&](int from, int to) {
    if (!info.graphics) {
      // Text scrolling works on the displayed page; the callers pass no page number.
      uint32_t base = BiosDataWord(m, bda::kPageStart);
      for (int c = left; c <= right; ++c) {
        // The mask wraps offsets within the 16 KB of text memory.
        uint32_t dst = (base + (to * info.columns + c) * 2) & 0x3FFF;
        if (from < 0) {
          video[dst] = ' ';
          video[dst + 1] = attribute;
        } else {
          uint32_t src = (base + (from * info.columns + c) * 2) & 0x3FFF;
          video[dst] = video[src];
          video[dst + 1] = video[src + 1];
        }
      }
      return;
    }
    int bytes_per_cell = info.bits_per_pixel;  // 2 bytes per cell at 2 bits, 1 at 1
    int first = left * bytes_per_cell;
    int count = (right - left + 1) * bytes_per_cell;
    uint8_t fill = GraphicsFillByte(info, attribute);
    for (int line = 0; line < info.cell_height; ++line) {
      // The offset is looked up for each pixel line because neighbouring lines of one cell lie in
      // different banks, so a cell row cannot be moved as one block.
      uint8_t* dst = video + VideoRowOffset(info, static_cast<uint16_t>(to * info.cell_height + line)) + first;
      if (from < 0) {
        std::memset(dst, fill, static_cast<size_t>(count));
      } else {
        const uint8_t* src =
            video + VideoRowOffset(info, static_cast<uint16_t>(from * info.cell_height + line)) + first;
        std::memmove(dst, src, static_cast<size_t>(count));
      }
    }
  };
  if (up) {
    // Rows are handled from the top down so that each source is read before it is overwritten.
    // With rows 0 to 4 and 2 lines, rows 0, 1 and 2 take rows 2, 3 and 4, then rows 3 and 4 are
    // filled.
    for (int r = top; r <= bottom; ++r) move_row(r + lines <= bottom ? r + lines : -1, r);
  } else {
    // The mirror order, for the same reason: rows 4, 3 and 2 take rows 2, 1 and 0, then rows 1 and
    // 0 are filled.
    for (int r = bottom; r >= top; --r) move_row(r - lines >= top ? r - lines : -1, r);
  }
}

// The glyph of `character` in the mode's cell height.
const uint8_t* GlyphFor(const VideoModeInfo& info, uint8_t character) {
  // Drawing and recognition both read `cell_height` bytes from the result, so the font chosen must
  // have glyphs of that height.
  return info.cell_height == 16 ? Glyph8x16(character) : Glyph8x8(character);
}

// Draws one character cell in a graphics mode: the glyph's pixels in the
// colour; at one bit per pixel the others in the opposite colour, so colour
// 0 gives dark text on a lit ground.
void DrawGraphicsCell(AddressSpace& m, const VideoModeInfo& info, int row, int column, uint8_t character,
                      uint8_t attribute) {
  const uint8_t* glyph = GlyphFor(info, character);
  // Bit 7 of the attribute combines the cell with what is there, so drawing the same character
  // twice restores the old pixels.
  bool exclusive_or = (attribute & 0x80) != 0;
  uint8_t* video = Video(m);
  for (int line = 0; line < info.cell_height; ++line) {
    // A cell is 8 pixels wide, so its width in bytes equals the bits per pixel: column 5 starts at
    // byte 10 of the row at two bits and at byte 5 at one bit.
    uint16_t at = static_cast<uint16_t>(VideoRowOffset(info, static_cast<uint16_t>(row * info.cell_height + line)) +
                                        column * info.bits_per_pixel);
    uint8_t bits = glyph[line];
    if (info.bits_per_pixel == 1) {
      uint8_t pattern = (attribute & 1) ? bits : static_cast<uint8_t>(~bits);
      video[at] = exclusive_or ? static_cast<uint8_t>(video[at] ^ pattern) : pattern;
    } else {
      uint16_t wide = 0;
      for (int b = 0; b < 8; ++b) {
        // Widens each glyph bit to a two-bit pixel, leftmost pixel in the top bits. Glyph row 0x81
        // in colour 3 becomes 0xC003. Clear glyph bits stay 0, so a plain draw erases the cell's
        // old background.
        if (bits & (0x80 >> b)) wide = static_cast<uint16_t>(wide | ((attribute & 3) << (14 - 2 * b)));
      }
      uint8_t high = static_cast<uint8_t>(wide >> 8), low = static_cast<uint8_t>(wide);
      if (exclusive_or) {
        video[at] ^= high;
        video[at + 1] ^= low;
      } else {
        video[at] = high;
        video[at + 1] = low;
      }
    }
  }
}

// Recognises the character in a graphics cell: every pixel that is not 0
// counts as set; at one bit per pixel the inverted pattern (dark text on a
// lit ground) is tried too.
uint8_t RecogniseGraphicsCell(const AddressSpace& m, const VideoModeInfo& info, int row, int column) {
  // Sixteen bytes hold the tallest cell, that of mode 0x40; a taller one would need a larger
  // buffer.
  uint8_t pattern[16];
  const uint8_t* video = Video(m);
  for (int line = 0; line < info.cell_height; ++line) {
    uint16_t at = static_cast<uint16_t>(VideoRowOffset(info, static_cast<uint16_t>(row * info.cell_height + line)) +
                                        column * info.bits_per_pixel);
    if (info.bits_per_pixel == 1) {
      pattern[line] = video[at];
    } else {
      uint16_t wide = static_cast<uint16_t>((video[at] << 8) | video[at + 1]);
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b) {
        // Reverses the widening done when drawing; the colour is dropped, so a character is found
        // whichever non-zero colour it was drawn in.
        if ((wide >> (14 - 2 * b)) & 3) bits = static_cast<uint8_t>(bits | (0x80 >> b));
      }
      pattern[line] = bits;
    }
  }
  size_t size = static_cast<size_t>(info.cell_height);
  // Codes are tried in ascending order, so when several share a glyph the lowest is returned.
  for (int c = 0; c < 256; ++c) {
    if (std::memcmp(pattern, GlyphFor(info, static_cast<uint8_t>(c)), size) == 0) return static_cast<uint8_t>(c);
  }
  if (info.bits_per_pixel == 1) {
    // Tried after the direct search fails, so a pattern that matches both ways is read as lit
    // text.
    for (size_t i = 0; i < size; ++i) pattern[i] = static_cast<uint8_t>(~pattern[i]);
    for (int c = 0; c < 256; ++c) {
      if (std::memcmp(pattern, GlyphFor(info, static_cast<uint8_t>(c)), size) == 0) return static_cast<uint8_t>(c);
    }
  }
  return 0;
}

}  // namespace

void VideoScrollUp(AddressSpace& m, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                   uint8_t attribute) {
  Scroll(m, lines, top, left, bottom, right, attribute, true);
}

void VideoScrollDown(AddressSpace& m, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right, uint8_t attribute) {
  Scroll(m, lines, top, left, bottom, right, attribute, false);
}

uint16_t VideoReadCellAt(const AddressSpace& m, uint8_t page, uint8_t row, uint8_t column) {
  VideoModeInfo info = VideoCurrentMode(m);
  // Also catches a stored cursor position that lies off the screen, since VideoSetCursor accepts
  // any values.
  if (row > 24 || column >= info.columns) return 0;
  // Graphics modes have one page and no stored attribute, so the page is ignored and the high byte
  // of the result is 0.
  if (info.graphics) return RecogniseGraphicsCell(m, info, row, column);
  // A page number past the last wraps: page 4 at 80 columns starts at 0x4000, which the mask turns
  // into page 0.
  uint32_t at = (static_cast<uint32_t>(page) * info.page_size + (row * info.columns + column) * 2) & 0x3FFF;
  const uint8_t* video = Video(m);
  // The attribute is the high byte: 'A' with attribute 0x07 reads as 0x0741.
  return static_cast<uint16_t>(video[at] | (video[at + 1] << 8));
}

void VideoWriteCellAt(AddressSpace& m, uint8_t page, uint8_t row, uint8_t column, uint8_t character,
                      uint8_t attribute, uint16_t count) {
  VideoModeInfo info = VideoCurrentMode(m);
  if (row > 24 || column >= info.columns) return;
  if (info.graphics) {
    // The cells of the row from the column on.
    for (int c = column; c < info.columns && count > 0; ++c, --count) {
      DrawGraphicsCell(m, info, row, c, character, attribute);
    }
    return;
  }
  uint32_t page_base = static_cast<uint32_t>(page) * info.page_size;
  uint32_t cell = static_cast<uint32_t>(row * info.columns + column);
  uint8_t* video = Video(m);
  // Cells are numbered through the whole page, so a run crosses row ends: 5 characters from row 0,
  // column 78 fill columns 78 and 79, then 0 to 2 of row 1. It stops after the last cell of row 24
  // and does not scroll.
  for (; count > 0 && cell < 25u * info.columns; --count, ++cell) {
    uint32_t at = (page_base + cell * 2) & 0x3FFF;
    video[at] = character;
    video[at + 1] = attribute;
  }
}

uint16_t VideoReadCharAttr(const AddressSpace& m, uint8_t page) {
  uint8_t row, column;
  VideoGetCursor(m, page, row, column);
  return VideoReadCellAt(m, page, row, column);
}

void VideoWriteCharAttr(AddressSpace& m, uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
  uint8_t row, column;
  VideoGetCursor(m, page, row, column);
  VideoWriteCellAt(m, page, row, column, character, attribute, count);
}

void VideoSetBackground(AddressSpace& m, uint8_t colour) {
  uint8_t palette = m.Read(kBiosDataSegment, bda::kCrtPalette);
  // Replaces the low five bits and keeps the palette choice in bit 5: 0x30 with colour 1 becomes
  // 0x21.
  m.Write(kBiosDataSegment, bda::kCrtPalette, static_cast<uint8_t>((palette & 0xE0) | (colour & 0x1F)));
}

void VideoSetPalette(AddressSpace& m, uint8_t palette) {
  uint8_t value = m.Read(kBiosDataSegment, bda::kCrtPalette);
  // Changes bit 5 alone, so the background set by VideoSetBackground survives: 0x30 with palette 0
  // becomes 0x10.
  value = static_cast<uint8_t>((value & ~0x20) | ((palette & 1) << 5));
  m.Write(kBiosDataSegment, bda::kCrtPalette, value);
}

void VideoWritePixel(AddressSpace& m, uint16_t x, uint16_t y, uint8_t colour) {
  VideoModeInfo info = VideoCurrentMode(m);
  // The mode test has to come before VideoRowOffset, which would divide by zero banks in a text
  // mode.
  if (!info.graphics || x >= info.PixelWidth() || y >= info.PixelHeight()) return;
  uint8_t* byte = Video(m) + VideoRowOffset(info, y) + (x * info.bits_per_pixel) / 8;
  // The leftmost pixel sits in the highest bits. At two bits per pixel, x = 5 is in byte 1 with
  // shift 8 - 2 - 2 = 4 and mask 0x30.
  int shift = 8 - info.bits_per_pixel - (x * info.bits_per_pixel) % 8;
  uint8_t mask = static_cast<uint8_t>(((1 << info.bits_per_pixel) - 1) << shift);
  uint8_t bits = static_cast<uint8_t>((colour << shift) & mask);
  // Bit 7 asks for exclusive-or and is not part of the colour; the mask has already dropped the
  // bits that do not fit the pixel.
  if (colour & 0x80) {
    *byte ^= bits;
  } else {
    *byte = static_cast<uint8_t>((*byte & ~mask) | bits);
  }
}

uint8_t VideoReadPixel(const AddressSpace& m, uint16_t x, uint16_t y) {
  VideoModeInfo info = VideoCurrentMode(m);
  if (!info.graphics || x >= info.PixelWidth() || y >= info.PixelHeight()) return 0;
  uint8_t byte = Video(m)[VideoRowOffset(info, y) + (x * info.bits_per_pixel) / 8];
  // Must match the placement in VideoWritePixel. The result is shifted down to 0-3 at two bits per
  // pixel, or 0-1 at one.
  int shift = 8 - info.bits_per_pixel - (x * info.bits_per_pixel) % 8;
  return static_cast<uint8_t>((byte >> shift) & ((1 << info.bits_per_pixel) - 1));
}

}  // namespace zz::platform
