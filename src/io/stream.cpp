/*
 * Routes characters between the interpreter and whichever stream is current.
 * in.streams.current_file holds kConsoleStream, kPrinterStream or a block's address, and the
 * character entries test for those two special values before they treat it as a block. Block
 * traffic tries the disk buffer first; what the buffer does not take goes through the DeviceOps
 * table picked by the block's device index, where an absent operation raises an error. A
 * pushed-back character lives in the block itself or, for the console, in StreamState, and is
 * handed out before the device is read again.
 */
#include "io/stream.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/error_codes.h"
#include "core/interpreter.h"
#include "io/com_files.h"
#include "io/console_devices.h"
#include "io/disk_files.h"
#include "io/fcb.h"
#include "io/printers.h"
#include "platform/host_io.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;


// By device index; nullptr: the device's driver is not built, so every
// operation on it is "Device Unavailable".
const std::array<const DeviceOps*, kDeviceCount> kDevices = {
    &kDiskOps,     // disk files and host character devices
    &kKeyboardDeviceOps,  // KYBD: and the console stream
    &kScreenDeviceOps,    // SCRN:
    &kConsDeviceOps,      // CONS:
    &kPrinterDeviceOps,  // LPT1: and the printer stream
    &kPrinterDeviceOps,  // LPT2:
    &kPrinterDeviceOps,  // LPT3:
    &kComDeviceOps,  // COM1:
    &kComDeviceOps,  // COM2:
    &kComDeviceOps,  // COM3:
    &kComDeviceOps,  // COM4:
};

// A stream other than the console: the printer or a block.
const DeviceOps& DeviceOfStream(Interpreter& in, uint16_t stream) {
  if (stream == kPrinterStream) return *kDevices[kFirstPrinterDevice];
  return DeviceOfBlock(in, stream);
}

// Device operations take 0 for the printer stream, because 0xFFFF is a marker and not the address
// of a block.
uint16_t BlockOfStream(uint16_t stream) { return stream == kPrinterStream ? 0 : stream; }

// Reading steps shared by GetChar and the generic block read.
int ReadFromBlock(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  uint8_t mode = f.mode();
  if (mode == kModeOutput || mode == kModeFree) Fail(ErrorCode::BadFileMode);
  // The end is tested before the pushed-back character, so a block whose kPending is 0 reports the
  // end even while kFlagPushedBack is set.
  if (f.Byte(fcb::kPending) == 0) return kEndOfData;
  if (f.Byte(fcb::kFlags) & fcb::kFlagPushedBack) {
    // Clearing the flag first makes the character come back once; the byte itself stays in
    // kPushedBack and means nothing without the flag.
    f.Byte(fcb::kFlags) &= static_cast<uint8_t>(~fcb::kFlagPushedBack);
    return f.Byte(fcb::kPushedBack);
  }
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.read_char == nullptr) Fail(ErrorCode::BadFileMode);
  int c = ops.read_char(in, block);
  if (c == kEndOfData) {
    // Every later read reports the end as well.
    f.Byte(fcb::kPending) = 0;
    f.Byte(fcb::kBytesLeft) = 0;
  }
  return c;
}

}  // namespace

const DeviceOps& DeviceTable(uint8_t index) {
  // The range test must come first, since an index of kDeviceCount or more would read outside
  // kDevices.
  if (index >= kDeviceCount || kDevices[index] == nullptr) Fail(ErrorCode::DeviceUnavailable);
  return *kDevices[index];
}

const DeviceOps& DeviceOfBlock(Interpreter& in, uint16_t block) {
  return DeviceTable(Fcb(in, block).device_index());
}

bool DeviceEndOfFile(Interpreter& in, uint16_t block) {
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.end_of_file == nullptr) Fail(ErrorCode::BadFileMode);
  return ops.end_of_file(in, block);
}

uint16_t DevicePosition(Interpreter& in, uint16_t block) {
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.position == nullptr) Fail(ErrorCode::BadFileMode);
  return ops.position(in, block);
}

uint32_t DeviceLength(Interpreter& in, uint16_t block) {
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.length == nullptr) Fail(ErrorCode::BadFileMode);
  return ops.length(in, block);
}

// The result depends on one read beyond the request. With count 3 and three characters left, all
// three are stored, the fourth read finds the end and the result is false; with four left, the
// fourth is pushed back for the next reader and the result is true. A false result therefore also
// covers a short read, and the caller is not told how many bytes arrived.
bool BlockReadByCharacters(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                           uint16_t offset) {
  for (uint32_t i = 0; i < count; ++i) {
    int c = ReadFromBlock(in, block);
    if (c == kEndOfData) return false;
    // The cast wraps the offset within the segment: from offset 0xFFFF, the second byte lands at
    // 0.
    in.memory.Write(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(c));
  }
  // One more character tells whether the device had more to give.
  int extra = ReadFromBlock(in, block);
  if (extra == kEndOfData) return false;
  Fcb f(in, block);
  f.Byte(fcb::kPushedBack) = static_cast<uint8_t>(extra);
  f.Byte(fcb::kFlags) |= fcb::kFlagPushedBack;
  return true;
}

void BlockWriteByCharacters(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                            uint16_t offset) {
  const DeviceOps& ops = DeviceOfBlock(in, block);
  // Tested once before the loop, so a device that cannot write raises the error even when count is
  // 0.
  if (ops.write_char == nullptr) Fail(ErrorCode::BadFileMode);
  for (uint32_t i = 0; i < count; ++i) {
    ops.write_char(in, block, in.memory.Read(segment, static_cast<uint16_t>(offset + i)));
  }
}

void StreamInit(Interpreter& in) {
  // Assigning a fresh StreamState selects the console, forgets a pushed-back key and drops the
  // file table's fields and the read-ahead pieces together.
  in.streams = StreamState{};
  PrintersInit(in);
}

void PutChar(Interpreter& in, uint8_t c) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) [[likely]] {
    ConsoleStreamWrite(in, 0, c);
    return;
  }
  // True means the disk buffer took the character and nothing is left to do; otherwise the
  // device's own write_char handles it.
  if (stream != kPrinterStream && DiskWriteToBuffer(in, stream, c)) return;
  const DeviceOps& ops = DeviceOfStream(in, stream);
  if (ops.write_char == nullptr) Fail(ErrorCode::BadFileMode);
  ops.write_char(in, BlockOfStream(stream), c);
}

void PutNewline(Interpreter& in) {
  PutChar(in, kCarriageReturn);
  PutChar(in, kLineFeed);
}

// 0x1234 goes out as 0x34, then 0x12, the order GetWord expects.
void PutWord(Interpreter& in, uint16_t value) {
  PutChar(in, static_cast<uint8_t>(value));
  PutChar(in, static_cast<uint8_t>(value >> 8));
}

void PutText(Interpreter& in, std::string_view text) {
  PutBytes(in, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void PutBytes(Interpreter& in, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    uint16_t stream = in.streams.current_file;
    size_t n = 0;
    if (stream != kConsoleStream && stream != kPrinterStream) n = DiskWriteBytesToBuffer(in, stream, bytes, count);
    // When the bulk write takes nothing, one byte goes through PutChar, which guarantees progress,
    // and the next pass tries the bulk write again with the rest.
    if (n == 0) {
      PutChar(in, *bytes);
      n = 1;
    }
    bytes += n;
    count -= n;
  }
}

int GetChar(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) {
    // The slot is an int so that -1 can mean empty while a pushed-back byte of 0 still counts as a
    // character.
    int& pushed = in.streams.console_pushed_back;
    if (pushed >= 0) {
      int c = pushed;
      pushed = -1;
      return c;
    }
    return kKeyboardDeviceOps.read_char(in, 0);
  }
  if (stream == kPrinterStream) Fail(ErrorCode::BadFileMode);
  if (int c; DiskReadFromBuffer(in, stream, &c)) return c;
  return ReadFromBlock(in, stream);
}

int GetCharOrEnd(Interpreter& in) {
  int c = GetChar(in);
  uint16_t stream = in.streams.current_file;
  // Block 0 is the console, so that test must precede the Fcb access; the printer never gets here
  // because GetChar has already raised an error for it.
  if (c == kEndOfData && stream != kConsoleStream && Fcb(in, stream).file_number() != 0) {
    Fail(ErrorCode::InputPastEnd);
  }
  return c;
}

// Two bytes give 0 to 65535, so a word of 0xFFFF stays distinct from kEndOfData. If the end comes
// after the low byte, that byte has been consumed and is lost.
int GetWord(Interpreter& in) {
  int low = GetCharOrEnd(in);
  if (low == kEndOfData) return kEndOfData;
  int high = GetCharOrEnd(in);
  if (high == kEndOfData) return kEndOfData;
  return low | (high << 8);
}

// There is room for one character per stream: a second call before the next read replaces the
// first. On the printer stream, which cannot be read, the call does nothing.
void UngetChar(Interpreter& in, uint8_t c) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) {
    in.streams.console_pushed_back = c;
    return;
  }
  if (stream == kPrinterStream) return;
  Fcb f(in, stream);
  f.Byte(fcb::kPushedBack) = c;
  f.Byte(fcb::kFlags) |= fcb::kFlagPushedBack;
}

uint8_t OutputColumn(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) return ConsoleStreamColumn(in, 0);
  const DeviceOps& ops = DeviceOfStream(in, stream);
  if (ops.column == nullptr) Fail(ErrorCode::BadFileMode);
  return ops.column(in, BlockOfStream(stream));
}

uint8_t OutputWidth(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) return ConsoleStreamWidth(in, 0);
  if (stream == kPrinterStream) return in.printers.lpt[0].width;
  // A file's width is its block's (WIDTH # sets it).
  return Fcb(in, stream).Byte(fcb::kWidth);
}

void EndPrinterLine(Interpreter& in) {
  // Column 0 means the line is empty, so no blank line is printed. The current stream is not saved
  // here because the reset below returns it to the console.
  if (in.printers.lpt[0].column != 0) {
    in.streams.current_file = kPrinterStream;
    PutNewline(in);
  }
  EndOfStatementReset(in);
}

void ConsoleNewLineIfNeeded(Interpreter& in) {
  // This column counts from 1, unlike the 0-based OutputColumn. The newline is sent with the
  // console made current for the moment, so it cannot end up in a file that the program is
  // writing.
  if (in.console.cursor_column != 1) {
    uint16_t saved = in.streams.current_file;
    in.streams.current_file = kConsoleStream;
    PutNewline(in);
    in.streams.current_file = saved;
  }
}

}  // namespace zz::io
