// The disk device (index 0): files opened through the DOS layer, buffered
// in 128-byte blocks, with the end-of-file byte 26 written at close and
// recognised when reading; names the DOS layer resolves to a host character
// device pass every byte straight through. Also the buffer entries the
// random-file statements use.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "io/fcb.h"
#include "io/stream.h"

namespace zz::io {

extern const DeviceOps kDiskOps;

// The commonest character reads and writes of a sequential disk file, for
// the stream entries to take without the device dispatch: the next byte of
// the buffer, with every field of the block changed as the device's own
// read or write changes it. Each returns false, having done nothing, where
// the device must run: another mode or device, a byte pushed back, a buffer
// used up or about to be written, the end-of-file byte.
inline bool DiskReadFromBuffer(Interpreter& in, uint16_t block, int* out) {
  Fcb f(in, block);
  if (f.mode() != kModeInput || f.device_index() != kDiskDevice) return false;
  if (f.Byte(fcb::kPending) == 0 || (f.Byte(fcb::kFlags) & fcb::kFlagPushedBack)) return false;
  uint16_t index = f.Word(fcb::kBufferIndex);
  if (index >= f.Word(fcb::kValidCount)) return false;
  uint8_t c = f.Byte(fcb::kBuffer + index);
  if (c == 26 && !f.char_device()) return false;  // the end-of-file byte
  f.SetWord(fcb::kBufferIndex, static_cast<uint16_t>(index + 1));
  f.SetLong(fcb::kPosition, f.Long(fcb::kPosition) + 1);
  f.Byte(fcb::kBytesLeft) = static_cast<uint8_t>(f.Byte(fcb::kBytesLeft) - 1);
  *out = c;
  return true;
}

// Counts the `n` bytes just stored in the buffer from `index` on as
// written: the pending count, the position, the file's size and the index.
// The signal handler writes the bytes below the index: they go in before
// the index counts them. Returns the new index.
inline uint16_t CountStoredBytes(Fcb& f, uint16_t index, uint16_t n) {
  std::atomic_signal_fence(std::memory_order_release);
  f.Byte(fcb::kPending) = static_cast<uint8_t>(f.Byte(fcb::kPending) + n);
  uint32_t position = f.Long(fcb::kPosition) + n;
  f.SetLong(fcb::kPosition, position);
  if (position > f.Long(fcb::kFileSize)) f.SetLong(fcb::kFileSize, position);
  index = static_cast<uint16_t>(index + n);
  f.SetWord(fcb::kBufferIndex, index);
  return index;
}

// The print column after writing `c`: a carriage return goes back to the
// start, a control character stays.
inline uint8_t ColumnAfter(uint8_t column, uint8_t c) {
  if (c == '\r') return 0;
  return c >= 32 ? static_cast<uint8_t>(column + 1) : column;
}

inline bool DiskWriteToBuffer(Interpreter& in, uint16_t block, uint8_t c) {
  Fcb f(in, block);
  if (f.mode() != kModeOutput || f.device_index() != kDiskDevice) return false;
  uint16_t index = f.Word(fcb::kBufferIndex);
  if (index >= fcb::kBufferSize || index + 1 >= f.Word(fcb::kRecordLength)) return false;
  f.Byte(fcb::kBuffer + index) = c;
  CountStoredBytes(f, index, 1);
  f.Byte(fcb::kColumn) = ColumnAfter(f.Byte(fcb::kColumn), c);
  return true;
}

// The bytes left in a sequential input disk file's buffer, which GetChar
// hands out next, each as it is, up to the first end-of-file byte 26 (the
// caller looks for it). None where DiskReadFromBuffer declines (or for a
// host character device). DiskTakeBuffered then hands out the first
// `count` of them, moving the fields as that many reads do.
struct BufferedBytes {
  const uint8_t* bytes = nullptr;
  uint16_t count = 0;
};

inline BufferedBytes DiskBufferedBytes(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  if (f.mode() != kModeInput || f.device_index() != kDiskDevice || f.char_device()) return {};
  if (f.Byte(fcb::kPending) == 0 || (f.Byte(fcb::kFlags) & fcb::kFlagPushedBack)) return {};
  uint16_t index = f.Word(fcb::kBufferIndex), valid = f.Word(fcb::kValidCount);
  if (index >= valid) return {};
  const uint8_t* first = &f.Byte(fcb::kBuffer + index);
  // Never across the DataArea's end, where the buffer would wrap.
  uint32_t room = 0x10000u - static_cast<uint16_t>(block + fcb::kBuffer + index);
  return {first, static_cast<uint16_t>(std::min<uint32_t>(valid - index, room))};
}

inline void DiskTakeBuffered(Interpreter& in, uint16_t block, uint16_t count) {
  if (count == 0) return;
  Fcb f(in, block);
  f.SetWord(fcb::kBufferIndex, static_cast<uint16_t>(f.Word(fcb::kBufferIndex) + count));
  f.SetLong(fcb::kPosition, f.Long(fcb::kPosition) + count);
  f.Byte(fcb::kBytesLeft) = static_cast<uint8_t>(f.Byte(fcb::kBytesLeft) - count);
}

// Writes the first of `count` bytes to a sequential output disk file's
// buffer as as many DiskWriteToBuffer calls would, stopping before the one
// that would fill the buffer; returns how many it took. The bytes are
// copied one by one in order, as separate writes would read them.
inline uint16_t DiskWriteBytesToBuffer(Interpreter& in, uint16_t block, const uint8_t* bytes, size_t count) {
  Fcb f(in, block);
  if (f.mode() != kModeOutput || f.device_index() != kDiskDevice) return 0;
  uint16_t index = f.Word(fcb::kBufferIndex);
  uint16_t length = f.Word(fcb::kRecordLength);
  if (index >= fcb::kBufferSize || index + 1 >= length) return 0;
  uint16_t room = static_cast<uint16_t>(std::min<int>(fcb::kBufferSize - index, length - 1 - index));
  uint16_t n = static_cast<uint16_t>(std::min<size_t>(room, count));
  uint8_t column = f.Byte(fcb::kColumn);
  for (uint16_t k = 0; k < n; ++k) {
    uint8_t c = bytes[k];
    f.Byte(fcb::kBuffer + index + k) = c;
    column = ColumnAfter(column, c);
  }
  CountStoredBytes(f, index, n);
  f.Byte(fcb::kColumn) = column;
  return n;
}

// Reads the next buffer of a disk file (the record buffer for a random
// file, else the sequential buffer): the buffer counter grows by one, the
// buffer is zeroed over its size and filled; returns the bytes read.
// "Device I/O Error" on a read error.
uint16_t DiskReadBuffer(Interpreter& in, uint16_t block);

// Writes the first `count` bytes of the file's buffer (the record buffer for
// a random file). A short write leaves the block closed (mode 0) and is
// "Disk full" ("Device I/O Error" on a character device).
void DiskWriteBuffer(Interpreter& in, uint16_t block, uint16_t count);

// Moves the file's position to `position` (DOS seek), keeping the block's
// position field in step.
void DiskSeek(Interpreter& in, uint16_t block, uint32_t position);

// Forgets the read-ahead of a handle that is being closed.
void DiskForgetHandle(Interpreter& in, uint16_t handle);
// Gives up every read-ahead, putting each host file position back where
// the interpreter has read to: for when something else may have changed
// the files (a SHELL child).
void DiskDropReadAhead(Interpreter& in);

}  // namespace zz::io
