// The FileControlBlock: the image of one open file in the DataArea, as
// programs read it with PEEK at VARPTR(#n). Offsets are from that address
// (the mode byte); six header bytes precede it. Shared by the file table,
// the devices and the statements built on them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/interpreter.h"

namespace zz::io {

// File modes (the mode byte). Append exists only while opening.
constexpr uint8_t kModeFree = 0;
constexpr uint8_t kModeInput = 1;
constexpr uint8_t kModeOutput = 2;
constexpr uint8_t kModeRandom = 4;
constexpr uint8_t kModeAppend = 8;

namespace fcb {
// Header, before the mode byte.
constexpr int kHeaderSize = 6;
constexpr int kFileNumber = -5;  // byte
constexpr int kBlockSize = -4;   // word: the whole block with its header (our use of a reserved word)
constexpr int kNextBlock = -2;   // word: mode-byte address of the next block in the chain, 0 at its end

constexpr uint16_t kMode = 0;
constexpr uint16_t kDrive = 1;  // 1 = A
constexpr uint16_t kName = 2;   // 11 bytes, blank padded, no dot
constexpr uint16_t kNameSize = 11;
constexpr uint16_t kBufferIndex = 13;   // word
constexpr uint16_t kRecordLength = 15;  // word
constexpr uint16_t kFileSize = 17;      // 32 bits
constexpr uint16_t kDate = 21;          // word
constexpr uint16_t kTime = 23;          // word
constexpr uint16_t kHandle = 25;        // word
constexpr uint16_t kValidCount = 27;    // word: buffer size, then bytes valid after a read
constexpr uint16_t kPosition = 29;      // 32 bits
constexpr uint16_t kCharDevice = 34;    // 0x80 for a host character device
constexpr uint16_t kRecordNumber = 35;  // 24 bits
constexpr uint16_t kShortRead = 38;
constexpr uint16_t kBufferCount = 39;  // word
constexpr uint16_t kPending = 41;      // output: bytes not yet written; input: bytes the last read gave
constexpr uint16_t kBytesLeft = 42;
constexpr uint16_t kBinary = 43;
constexpr uint16_t kPushedBack = 44;
constexpr uint16_t kDeviceNumber = 46;
constexpr uint16_t kWidth = 47;
constexpr uint16_t kFlags = 49;
constexpr uint16_t kColumn = 50;
constexpr uint16_t kBuffer = 51;  // 128 bytes
constexpr uint16_t kBufferSize = 128;
constexpr uint16_t kRandomRecordLength = 179;  // word, read by FIELD
constexpr uint16_t kLastRecord = 183;          // word, random LOC
constexpr uint16_t kRecordBytesWritten = 186;  // word, PRINT #/WRITE # into the record buffer
constexpr uint16_t kRecordBuffer = 188;

constexpr uint8_t kFlagPushedBack = 0x80;
constexpr uint8_t kFlagControlStrings = 0x40;
constexpr uint8_t kCharDeviceMark = 0x80;

// Block sizes with their header.
constexpr uint16_t kDiskBlockSize = 194;
constexpr uint16_t kDeviceBlockSize = 57;
}  // namespace fcb

// A view of one block by its mode-byte address. Offsets wrap at 64 KiB as
// every DataArea pointer does.
class Fcb {
 public:
  Fcb(Interpreter& in, uint16_t address) : data_(in.data), at_(address) {}

  uint16_t address() const { return at_; }
  uint8_t& Byte(int offset) const { return data_[static_cast<uint16_t>(at_ + offset)]; }
  // Words and longs are read and written in one piece unless they straddle
  // the DataArea's end (which only a POKEd block address can make them do):
  // a word stored as two bytes and read back whole cannot be forwarded from
  // the store buffer, a stall on every character of a file.
  uint16_t Word(int offset) const {
    uint16_t a = static_cast<uint16_t>(at_ + offset);
    if (a < 0xFFFF) [[likely]] return Load<uint16_t>(data_ + a);
    return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  void SetWord(int offset, uint16_t v) const {
    uint16_t a = static_cast<uint16_t>(at_ + offset);
    if (a < 0xFFFF) [[likely]] {
      Store(data_ + a, v);
      return;
    }
    Byte(offset) = static_cast<uint8_t>(v);
    Byte(offset + 1) = static_cast<uint8_t>(v >> 8);
  }
  uint32_t Long(int offset) const {
    uint16_t a = static_cast<uint16_t>(at_ + offset);
    if (a < 0xFFFD) [[likely]] return Load<uint32_t>(data_ + a);
    return Word(offset) | (uint32_t{Word(offset + 2)} << 16);
  }
  void SetLong(int offset, uint32_t v) const {
    uint16_t a = static_cast<uint16_t>(at_ + offset);
    if (a < 0xFFFD) [[likely]] {
      Store(data_ + a, v);
      return;
    }
    SetWord(offset, static_cast<uint16_t>(v));
    SetWord(offset + 2, static_cast<uint16_t>(v >> 16));
  }

  uint8_t mode() const { return Byte(fcb::kMode); }
  uint8_t file_number() const { return Byte(fcb::kFileNumber); }
  int8_t device_number() const { return static_cast<int8_t>(Byte(fcb::kDeviceNumber)); }
  // The negated device number; 0 for every disk file.
  uint8_t device_index() const {
    int8_t d = device_number();
    return d >= 0 ? 0 : static_cast<uint8_t>(-d);
  }
  bool char_device() const { return Byte(fcb::kCharDevice) != 0; }
  bool binary() const { return Byte(fcb::kBinary) != 0; }

 private:
  // Little-endian images, whatever the host's order.
  template <typename T>
  static T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = Swap(v);
    return v;
  }
  template <typename T>
  static void Store(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::big) v = Swap(v);
    std::memcpy(p, &v, sizeof v);
  }
  template <typename T>
  static T Swap(T v) {
    T r = 0;
    for (size_t k = 0; k < sizeof v; ++k) r = static_cast<T>((r << 8) | ((v >> (8 * k)) & 0xFF));
    return r;
  }

  uint8_t* data_;
  uint16_t at_;
};

}  // namespace zz::io
