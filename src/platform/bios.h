// The BIOS of our small PC: the video (interrupt 10h), keyboard (16h),
// equipment (11h) and print-screen (05h) services, working on the address
// space as the real ones work on the adapter's memory at B800h and the BIOS
// data area at 40h. The interpreter reaches the display and keyboard only
// through these; the frontends read the same bytes to show them.
#pragma once

#include <cstdint>

#include "platform/address_space.h"

namespace zz::platform {

// Offsets of the BIOS data area fields in segment 40h.
namespace bda {
constexpr uint16_t kEquipment = 0x10;       // word; bits 9-11 serial ports
constexpr uint16_t kShiftState = 0x17;      // byte, frontend.h shift bits
constexpr uint16_t kShiftState2 = 0x18;     // byte; bit 0 pointing-device choice
constexpr uint16_t kKeyHead = 0x1A;         // word, offset in segment 40h
constexpr uint16_t kKeyTail = 0x1C;         // word
constexpr uint16_t kKeyBuffer = 0x1E;       // 16 words: character, scan code
constexpr uint16_t kKeyBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;       // byte, BIOS mode (0-6, 40h)
constexpr uint16_t kColumns = 0x4A;         // word
constexpr uint16_t kPageSize = 0x4C;        // word, bytes of one page
constexpr uint16_t kPageStart = 0x4E;       // word, offset of the displayed page
constexpr uint16_t kCursorPositions = 0x50; // 8 words: column, row per page
constexpr uint16_t kCursorShape = 0x60;     // word: stop line, start line
constexpr uint16_t kDisplayedPage = 0x62;   // byte
constexpr uint16_t kCrtModeRegister = 0x65; // byte, as written to port 3D8h
constexpr uint16_t kCrtPalette = 0x66;      // byte, as written to port 3D9h
constexpr uint16_t kTimerTicks = 0x6C;      // dword, standard ticks since midnight
constexpr uint16_t kBreakFlag = 0x71;       // byte, bit 7 set by Ctrl+Break
}  // namespace bda

// A word of the BIOS data area, low byte first.
uint16_t BiosDataWord(const AddressSpace& m, uint16_t offset);
void SetBiosDataWord(AddressSpace& m, uint16_t offset, uint16_t value);

// Absolute 0000:0510h: the interpreter's data segment while it runs.
constexpr uint16_t kDataSegmentWordOffset = 0x0510;

// --- interrupt 10h: video ---
// What a BIOS mode (0-6, 40h) looks like in memory.
struct VideoModeInfo {
  uint8_t columns;          // text columns
  bool graphics;
  uint8_t bits_per_pixel;   // 0 in text modes
  uint8_t banks;            // interleaved banks of 2000h (0 in text modes)
  uint16_t page_size;       // bytes of one page
  uint32_t memory_size;     // bytes the mode uses from B800:0000
  uint8_t cell_height;      // scan lines of a character cell
  uint16_t PixelWidth() const { return bits_per_pixel == 2 ? 320 : 640; }
  uint16_t PixelHeight() const { return banks == 4 ? 400 : 200; }
};
VideoModeInfo VideoModeOf(uint8_t mode);
VideoModeInfo VideoCurrentMode(const AddressSpace& m);
// Offset in video memory of pixel row y of a graphics mode: row y lives in
// bank y mod banks, 80 bytes a row.
uint16_t VideoRowOffset(const VideoModeInfo& info, uint16_t y);
void VideoSetMode(AddressSpace& m, uint8_t mode);  // 00h: 0-6 or 40h; clears the screen
uint8_t VideoGetMode(const AddressSpace& m);        // 0Fh
uint8_t VideoColumns(const AddressSpace& m);
void VideoSetCursorShape(AddressSpace& m, uint8_t start, uint8_t stop);  // 01h
void VideoSetCursor(AddressSpace& m, uint8_t page, uint8_t row, uint8_t column);  // 02h, 0-based
void VideoGetCursor(const AddressSpace& m, uint8_t page, uint8_t& row, uint8_t& column);
void VideoShowPage(AddressSpace& m, uint8_t page);  // 05h
// 06h / 07h: the rectangle (rows and columns 0-based, inclusive) moves up /
// down by `lines` (0 clears it), vacated rows filled with `attribute` (the
// colour in graphics modes).
void VideoScrollUp(AddressSpace& m, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right, uint8_t attribute);
void VideoScrollDown(AddressSpace& m, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right, uint8_t attribute);
// 08h: character (low byte) and attribute (high byte) at the page's cursor;
// in graphics modes the character is recognised from the pixels (0 if none
// matches) and the attribute is 0.
uint16_t VideoReadCharAttr(const AddressSpace& m, uint8_t page);
// 09h: the character `count` times from the page's cursor, the cursor not
// moving; in graphics modes the attribute is the colour and bit 7 asks for
// exclusive-or.
void VideoWriteCharAttr(AddressSpace& m, uint8_t page, uint8_t character, uint8_t attribute,
                        uint16_t count);
// 08h / 09h at a given cell (0-based) instead of the page's cursor, which
// stays where it is: what the video driver writes the text screen with.
uint16_t VideoReadCellAt(const AddressSpace& m, uint8_t page, uint8_t row, uint8_t column);
void VideoWriteCellAt(AddressSpace& m, uint8_t page, uint8_t row, uint8_t column, uint8_t character,
                      uint8_t attribute, uint16_t count);
void VideoSetBackground(AddressSpace& m, uint8_t colour);  // 0Bh subfunction 0
void VideoSetPalette(AddressSpace& m, uint8_t palette);    // 0Bh subfunction 1
// 0Ch / 0Dh: one pixel of a graphics mode (bit 7 of the colour: exclusive-or);
// outside the mode's pixels nothing is written and 0 is read.
void VideoWritePixel(AddressSpace& m, uint16_t x, uint16_t y, uint8_t colour);
uint8_t VideoReadPixel(const AddressSpace& m, uint16_t x, uint16_t y);

// The 16 text-mode colours (and the graphics palettes' colours) as RGB, for
// the frontends: index 0-15.
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb kCgaColours[16];

// --- interrupt 16h: keyboard, over the buffer at 40:1Eh ---
bool KeyboardBufferPut(AddressSpace& m, uint8_t ascii, uint8_t scan);  // false when full
bool KeyboardBufferPeek(const AddressSpace& m, uint8_t& ascii, uint8_t& scan);  // 01h
bool KeyboardBufferTake(AddressSpace& m, uint8_t& ascii, uint8_t& scan);        // 00h
void KeyboardBufferClear(AddressSpace& m);  // head copied to tail
bool KeyboardBufferFull(const AddressSpace& m);

// --- interrupt 11h: equipment word ---
uint16_t EquipmentList(const AddressSpace& m);

// The serial ports the machine has: their I/O addresses in the table at
// 40:00h (0: none) and their count in bits 9-11 of the equipment word.
void BiosSetSerialPorts(AddressSpace& m, const uint16_t (&addresses)[4]);

// Power-on state of the BIOS data area: 80x25 colour text, cursor shape
// 6..7, an empty key buffer.
void BiosInit(AddressSpace& m);

}  // namespace zz::platform
