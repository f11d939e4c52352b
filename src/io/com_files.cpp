/*
 * Serial ports presented as files through the operations in kComDeviceOps. ComOpenFile parses the
 * option string, allocates a block, opens the driver and then ties the two together by storing the
 * block in in.serial.files[port]; a block of 0 there marks the port as not open. Later calls
 * receive the block and get back to the port through its device index, while column, flags and
 * default width live in the port's entry. Driver statuses pass through Check, which raises the
 * matching error, and PollSerialEvents turns waiting input into COM traps.
 */
#include "io/com_files.h"

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "core/error_codes.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "io/device_blocks.h"
#include "io/fcb.h"
#include "io/file_table.h"
#include "sound_events/trap_fire.h"

namespace zz::io {

namespace {

using serial::PortRecord;

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

uint8_t PortOfBlock(Interpreter& in, uint16_t block) {
  return static_cast<uint8_t>(Fcb(in, block).device_index() - kFirstComDevice);
}

void Check(uint8_t status) {
  if (status != 0) RaiseSerialStatus(status);
}

serial::ComStatusResult Status(Interpreter& in, uint8_t port) {
  serial::ComStatusResult r = serial::ComStatus(in, port);
  Check(r.status);
  return r;
}

// One character from the port, waiting for it; Break ends the wait.
int ReadWaiting(Interpreter& in, uint8_t port) {
  // A negative c means the driver has nothing yet. Break is polled only then, so characters that
  // have already arrived are delivered first.
  for (;;) {
    int c;
    Check(serial::ComRead(in, port, c));
    if (c >= 0) return c;
    if (console::KeyboardPoll(in)) core::BreakStop(in);
    serial::WaitForSerialInput(in, port);
  }
}

// Binary files are at their end whenever nothing is waiting, so the test returns at once. ASCII
// files must see the next character to decide, so the call blocks until one arrives.
bool ComEndOfFile(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  uint8_t port = PortOfBlock(in, block);
  if (f.binary()) return Status(in, port).waiting == 0;
  int c = ReadWaiting(in, port);
  if (c == kCtrlZ) return true;
  // The character was taken from the driver only to be looked at, so it is parked in the block for
  // the next read. A Ctrl-Z is consumed instead and not parked.
  f.Byte(fcb::kPushedBack) = static_cast<uint8_t>(c);
  f.Byte(fcb::kFlags) |= fcb::kFlagPushedBack;
  return false;
}

uint16_t ComPosition(Interpreter& in, uint16_t block) {
  uint16_t waiting = Status(in, PortOfBlock(in, block)).waiting;
  // A pushed-back character has already left the driver's queue, so it is added here: 4 waiting
  // plus one parked gives 5.
  if (Fcb(in, block).Byte(fcb::kFlags) & fcb::kFlagPushedBack) ++waiting;
  return waiting;
}

uint32_t ComLength(Interpreter& in, uint16_t block) { return Status(in, PortOfBlock(in, block)).free; }

void ComCloseFile(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  uint8_t port = PortOfBlock(in, block);
  serial::PortFile& file = in.serial.files[port];
  // Cleared before the driver calls below, so that the port counts as free for a new OPEN even
  // when the close raises an error.
  file.block = 0;
  // An ASCII file that was written ends with Ctrl-Z.
  if (!f.binary() && f.mode() != kModeInput) serial::ComWrite(in, port, kCtrlZ);
  Check(serial::ComClose(in, port));
}

// Changes only the port's default, which ComOpenFile copies into the next block; a file already
// open keeps the width in its own block.
void ComSetWidth(Interpreter& in, uint8_t device_index, uint8_t width) {
  in.serial.files[device_index - kFirstComDevice].width = width;
}

void ComRandomTransfer(Interpreter& in, uint16_t block, const RandomTransfer& t) {
  Fcb f(in, block);
  uint8_t port = PortOfBlock(in, block);
  uint16_t length = f.Word(fcb::kRandomRecordLength);
  // For a serial port the record operand of GET and PUT is a byte count, not a position. Without
  // it the whole record is moved, and a count above the record length is refused before any byte
  // is transferred.
  uint16_t count = t.record_given ? static_cast<uint16_t>(t.record) : length;
  if (count > length) Fail(ErrorCode::IllegalFunctionCall);
  for (uint16_t i = 0; i < count; ++i) {
    if (t.put) {
      Check(serial::ComWrite(in, port, f.Byte(fcb::kRecordBuffer + i)));
    } else {
      // Every character is kept, a Ctrl-Z too.
      f.Byte(fcb::kRecordBuffer + i) = static_cast<uint8_t>(ReadWaiting(in, port));
    }
  }
}

uint16_t ComOpenFile(Interpreter& in, const OpenRequest& request) {
  // Device numbers are negative, so negating gives the device index and subtracting the first COM
  // index gives a port counted from 0.
  uint8_t port = static_cast<uint8_t>(-request.device_number - kFirstComDevice);
  serial::PortFile& file = in.serial.files[port];
  if (file.block != 0) Fail(ErrorCode::FileAlreadyOpen);
  // A port has no end to continue from, so append is handled as plain output.
  uint8_t mode = request.mode == kModeAppend ? kModeOutput : request.mode;
  if (mode != kModeInput && mode != kModeOutput && mode != kModeRandom) Fail(ErrorCode::BadFileMode);
  PortRecord record;
  record.port = port;
  if (!ParseComOptions(request.options, record)) Fail(ErrorCode::BadFileName);
  uint16_t block = AllocateDeviceBlock(in, request, mode, file.width, 0);
  uint8_t status = serial::ComOpen(in, record);
  // Tested before Check, which would report a refused open as a device I/O error.
  if (status == serial::kStatusRefused) Fail(ErrorCode::BadFileName);
  Check(status);
  file.column = 0;
  file.flags = record.flags;
  // Recorded only once the driver has accepted the open. After a failure the entry still holds 0
  // and the port can be opened again.
  file.block = block;
  CompleteDeviceOpen(in, block, mode, (record.flags & serial::kFlagBinary) != 0);
  return block;
}

int ComReadChar(Interpreter& in, uint16_t block) {
  int c = ReadWaiting(in, PortOfBlock(in, block));
  // In ASCII mode Ctrl-Z is the end of the data.
  if (c == kCtrlZ && !Fcb(in, block).binary()) return kEndOfData;
  return c;
}

void SendByte(Interpreter& in, uint8_t port, uint8_t c) { Check(serial::ComWrite(in, port, c)); }

// The column and line-end step, as a printer's: CR sets the column to 0
// and brings an LF only with the LF option; an LF right after a CR is not
// sent.
void SendCounted(Interpreter& in, uint8_t port, uint8_t c) {
  serial::PortFile& file = in.serial.files[port];
  AdvanceColumn(file.column, c);
  bool after_cr = (file.flags & serial::kFlagLastWasCr) != 0;
  if (c == kCarriageReturn) {
    file.flags |= serial::kFlagLastWasCr;
  } else {
    // Any other byte ends the CR state, including the LF that is dropped below, so in CR LF LF the
    // second LF is sent.
    file.flags &= static_cast<uint8_t>(~serial::kFlagLastWasCr);
  }
  if (c == kLineFeed && after_cr) return;
  SendByte(in, port, c);
  if (c == kCarriageReturn && (file.flags & serial::kFlagLineFeed)) SendByte(in, port, kLineFeed);
}

void ComWriteChar(Interpreter& in, uint16_t block, uint8_t c) {
  Fcb f(in, block);
  if (f.mode() == kModeInput) Fail(ErrorCode::BadFileMode);
  uint8_t port = PortOfBlock(in, block);
  serial::PortFile& file = in.serial.files[port];
  // Raw output needs BIN to have been written in the options. A file that is binary merely by
  // default still gets the width and line-end handling below.
  if ((file.flags & serial::kFlagModeGiven) && f.binary()) {
    SendByte(in, port, c);
    return;
  }
  uint8_t width = f.Byte(fcb::kWidth);
  // Wraps before the character that would not fit: with width 80 and column 80, a printable byte
  // first starts a new line. Control characters never cause a wrap, and 255 means no limit. The LF
  // sent here is dropped after the CR, so the LF option alone decides whether one goes out.
  if (c >= 32 && width != 255 && file.column >= width) {
    SendCounted(in, port, kCarriageReturn);
    SendCounted(in, port, kLineFeed);
  }
  SendCounted(in, port, c);
}

uint8_t ComColumn(Interpreter& in, uint16_t block) { return in.serial.files[PortOfBlock(in, block)].column; }
uint8_t ComWidth(Interpreter& in, uint16_t block) { return Fcb(in, block).Byte(fcb::kWidth); }

// --- the option string ---

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Decimal digits only, at most five, within 16 bits.
bool Number(const std::string& text, uint16_t& value) {
  // Five digits reach at most 99999, which cannot overflow the 32-bit sum; the 16-bit limit is
  // checked afterwards. On failure value is left unchanged.
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > 0xFFFF) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

// A time-limit option: its name and optional digits.
bool Limit(const std::string& field, const char* name, uint16_t& value) {
  if (field.compare(0, 2, name) != 0) return false;
  std::string digits = field.substr(2);
  value = 0;
  return digits.empty() || Number(digits, value);
}

}  // namespace

// Spaces are dropped and letters upper-cased, then commas split the text. The first four fields
// are positional (speed, parity, data bits, stop bits), and an empty one keeps its default; later
// fields are keywords in any order, each accepted once. For "9600,,7" the parity stays at its
// default and data_bits becomes 7.
bool ParseComOptions(std::string_view text, PortRecord& r) {
  uint8_t port = r.port;
  r = PortRecord{};
  r.port = port;
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ' ') continue;
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().push_back(Upper(c));
    }
  }
  bool stop_given = false;
  if (!fields[0].empty() && !Number(fields[0], r.speed)) return false;
  if (fields.size() > 1 && !fields[1].empty()) {
    static const std::string kParities = "NOEMS";
    if (fields[1].size() != 1 || kParities.find(fields[1][0]) == std::string::npos) return false;
    // The stored parity is the letter's place in the list: N is 0, O is 1, E is 2, M is 3 and S is
    // 4.
    r.parity = static_cast<uint8_t>(kParities.find(fields[1][0]));
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    if (fields[2].size() != 1 || fields[2][0] < '4' || fields[2][0] > '8') return false;
    r.data_bits = static_cast<uint8_t>(fields[2][0] - '0');
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    if (fields[3] == "1") {
      // stop_bits holds a code rather than a count: 0 for one, 1 for one and a half, 2 for two.
      r.stop_bits = 0;
    } else if (fields[3] == "1.5") {
      r.stop_bits = 1;
    } else if (fields[3] == "2") {
      r.stop_bits = 2;
    } else {
      return false;
    }
    stop_given = true;
  }
  bool seen_rs = false, seen_cs = false, seen_ds = false, seen_cd = false, seen_lf = false,
       seen_pe = false, seen_mode = false;
  auto once = [](bool& seen) {
    if (seen) return false;
    seen = true;
    return true;
  };
  for (size_t i = 4; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.empty()) continue;
    if (f == "RS") {
      if (!once(seen_rs)) return false;
      r.flags |= serial::kFlagRtsOff;
    } else if (f == "LF") {
      if (!once(seen_lf)) return false;
      r.flags |= serial::kFlagLineFeed;
    } else if (f == "PE") {
      if (!once(seen_pe)) return false;
      r.flags |= serial::kFlagParityCheck;
    } else if (f == "BIN" || f == "ASC") {
      // BIN and ASC share one marker, so giving both is as invalid as repeating either.
      if (!once(seen_mode)) return false;
      r.flags |= serial::kFlagModeGiven;
      if (f == "ASC") r.flags &= static_cast<uint8_t>(~serial::kFlagBinary);
    } else if (Limit(f, "CS", r.cs_limit) && f.compare(0, 2, "CS") == 0) {
      if (!once(seen_cs)) return false;
      r.flags |= serial::kFlagCsGiven;
    } else if (Limit(f, "DS", r.ds_limit) && f.compare(0, 2, "DS") == 0) {
      if (!once(seen_ds)) return false;
    } else if (Limit(f, "CD", r.cd_limit) && f.compare(0, 2, "CD") == 0) {
      if (!once(seen_cd)) return false;
    } else {
      return false;
    }
  }
  // Waits until all the fields are read, because CS may follow RS; an explicit CS limit wins over
  // the 0 that RS implies.
  if (seen_rs && !seen_cs) r.cs_limit = 0;
  // Above 110 baud the default is one stop bit. At 110 or below it is one and a half for 5 data
  // bits and two otherwise.
  if (!stop_given) r.stop_bits = r.speed > 110 ? 0 : (r.data_bits == 5 ? 1 : 2);
  return true;
}

void PollSerialEvents(Interpreter& in) {
  serial::ServiceSerialPorts(in);
  for (uint8_t port = 0; port < serial::kPortCount; ++port) {
    uint16_t block = in.serial.files[port].block;
    if (block == 0 || Fcb(in, block).Byte(fcb::kPending) == 0) continue;
    // A line error stays pending for the next operation on the port: taken
    // here it would strike whatever statement runs, an error handler too.
    if (serial::ComDataWaiting(in, port)) sound_events::TrapFire(in, sound_events::TrapSource::Com, port + 1u);
  }
}

void RaiseSerialStatus(uint8_t status) {
  // The cases need no break because Fail does not return.
  switch (status) {
    case serial::kStatusOverflow:
      Fail(ErrorCode::CommunicationBufferOverflow);
    case serial::kStatusCtsTimeout:
    case serial::kStatusDsrTimeout:
    case serial::kStatusDcdTimeout:
      Fail(ErrorCode::DeviceTimeout);
    default:
      Fail(ErrorCode::DeviceIoError);
  }
}

// The entries are matched to DeviceOps by position, so their order must follow its fields.
const DeviceOps kComDeviceOps{
    ComEndOfFile, ComPosition,  ComLength,    ComCloseFile, ComSetWidth, ComRandomTransfer, ComOpenFile,
    ComReadChar,  ComWriteChar, ComColumn,    ComWidth,     BlockReadByCharacters,
    BlockWriteByCharacters,
};

}  // namespace zz::io
