// The BIOS services other than video: the keyboard buffer in the BIOS data
// area, the equipment word and the power-on state.
#include "platform/bios.h"

namespace zz::platform {

uint16_t BiosDataWord(const AddressSpace& m, uint16_t offset) {
  return static_cast<uint16_t>(m.Read(kBiosDataSegment, offset) |
                               (m.Read(kBiosDataSegment, static_cast<uint16_t>(offset + 1)) << 8));
}

void SetBiosDataWord(AddressSpace& m, uint16_t offset, uint16_t value) {
  m.Write(kBiosDataSegment, offset, static_cast<uint8_t>(value));
  m.Write(kBiosDataSegment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

namespace {

// A program may poke any value into the head and tail words; the buffer
// logic only ever follows a pointer that lies on a slot of the buffer.
uint16_t ValidSlot(uint16_t pointer) {
  if (pointer < bda::kKeyBuffer || pointer >= bda::kKeyBufferEnd || (pointer & 1) != 0) {
    return bda::kKeyBuffer;
  }
  return pointer;
}

uint16_t NextSlot(uint16_t pointer) {
  pointer = static_cast<uint16_t>(pointer + 2);
  return pointer >= bda::kKeyBufferEnd ? bda::kKeyBuffer : pointer;
}

}  // namespace

// The adapter's 16 colours: the low intensity ones at two thirds, brown's
// green halved, the bright ones with a third added.
const Rgb kCgaColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

bool KeyboardBufferPut(AddressSpace& m, uint8_t ascii, uint8_t scan) {
  uint16_t head = ValidSlot(BiosDataWord(m, bda::kKeyHead));
  uint16_t tail = ValidSlot(BiosDataWord(m, bda::kKeyTail));
  uint16_t next = NextSlot(tail);
  if (next == head) return false;  // one slot always stays free
  m.Write(kBiosDataSegment, tail, ascii);
  m.Write(kBiosDataSegment, static_cast<uint16_t>(tail + 1), scan);
  SetBiosDataWord(m, bda::kKeyTail, next);
  return true;
}

bool KeyboardBufferPeek(const AddressSpace& m, uint8_t& ascii, uint8_t& scan) {
  uint16_t head = ValidSlot(BiosDataWord(m, bda::kKeyHead));
  uint16_t tail = ValidSlot(BiosDataWord(m, bda::kKeyTail));
  if (head == tail) return false;
  ascii = m.Read(kBiosDataSegment, head);
  scan = m.Read(kBiosDataSegment, static_cast<uint16_t>(head + 1));
  return true;
}

bool KeyboardBufferTake(AddressSpace& m, uint8_t& ascii, uint8_t& scan) {
  if (!KeyboardBufferPeek(m, ascii, scan)) return false;
  uint16_t head = ValidSlot(BiosDataWord(m, bda::kKeyHead));
  SetBiosDataWord(m, bda::kKeyHead, NextSlot(head));
  return true;
}

bool KeyboardBufferFull(const AddressSpace& m) {
  uint16_t head = ValidSlot(BiosDataWord(m, bda::kKeyHead));
  uint16_t tail = ValidSlot(BiosDataWord(m, bda::kKeyTail));
  return NextSlot(tail) == head;
}

void KeyboardBufferClear(AddressSpace& m) {
  SetBiosDataWord(m, bda::kKeyTail, BiosDataWord(m, bda::kKeyHead));
}

uint16_t EquipmentList(const AddressSpace& m) { return BiosDataWord(m, bda::kEquipment); }

void BiosSetSerialPorts(AddressSpace& m, const uint16_t (&addresses)[4]) {
  uint16_t count = 0;
  for (uint16_t i = 0; i < 4; ++i) {
    SetBiosDataWord(m, static_cast<uint16_t>(2 * i), addresses[i]);
    if (addresses[i] != 0) ++count;
  }
  uint16_t equipment = BiosDataWord(m, bda::kEquipment);
  SetBiosDataWord(m, bda::kEquipment, static_cast<uint16_t>((equipment & ~0x0E00) | (count << 9)));
}

void BiosInit(AddressSpace& m) {
  // Colour adapter at 80 columns, two diskette drives, one printer and
  // no serial ports until the serial layer says how many it offers.
  SetBiosDataWord(m, bda::kEquipment, 0x4061);
  SetBiosDataWord(m, bda::kKeyHead, bda::kKeyBuffer);
  SetBiosDataWord(m, bda::kKeyTail, bda::kKeyBuffer);
  m.Write(kBiosDataSegment, bda::kShiftState, 0);
  m.Write(kBiosDataSegment, bda::kVideoMode, 3);
  SetBiosDataWord(m, bda::kColumns, 80);
  SetBiosDataWord(m, bda::kPageSize, 0x1000);
  SetBiosDataWord(m, bda::kPageStart, 0);
  for (uint16_t i = 0; i < 8; ++i) SetBiosDataWord(m, static_cast<uint16_t>(bda::kCursorPositions + 2 * i), 0);
  SetBiosDataWord(m, bda::kCursorShape, 0x0607);
  m.Write(kBiosDataSegment, bda::kDisplayedPage, 0);
  m.Write(kBiosDataSegment, bda::kCrtModeRegister, 0x29);
  m.Write(kBiosDataSegment, bda::kCrtPalette, 0x30);
}

}  // namespace zz::platform
