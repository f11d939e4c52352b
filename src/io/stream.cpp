#include "io/stream.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "core/error_codes.h"
#include "core/interpreter.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// The console device's write: a carriage return always brings its line
// feed, and a line feed right after a carriage return is dropped, so CR and
// CR LF both end a line exactly once.
void ConsoleWrite(Interpreter& in, uint16_t, uint8_t c) {
  console::ConsoleState& con = in.console;
  if (c == kLineFeed && con.previous_stream_byte == kCarriageReturn) {
    con.previous_stream_byte = c;
    return;
  }
  con.previous_stream_byte = c;
  console::ConsolePutChar(in, c);
  if (c == kCarriageReturn) console::ConsolePutChar(in, kLineFeed);
}

uint8_t ConsoleColumn(Interpreter& in, uint16_t) {
  const console::ConsoleState& con = in.console;
  int column = con.cursor_column - 1;
  return static_cast<uint8_t>(std::min(column, con.width - 1));
}

uint8_t ConsoleWidth(Interpreter& in, uint16_t) { return in.console.width; }

void ConsoleClose(Interpreter&, uint16_t) {}

// The printers are not reachable yet: there is no host printer mapping.
void PrinterWrite(Interpreter&, uint16_t, uint8_t) { Fail(ErrorCode::AdvancedFeature); }
uint8_t PrinterColumn(Interpreter& in, uint16_t) { return in.streams.printer_column; }
uint8_t PrinterWidth(Interpreter& in, uint16_t) { return in.streams.printer_width; }

constexpr DeviceOps kConsoleOps{ConsoleWrite, ConsoleColumn, ConsoleWidth, ConsoleClose};
constexpr DeviceOps kPrinterOps{PrinterWrite, PrinterColumn, PrinterWidth, ConsoleClose};
constexpr DeviceOps kMissingOps{nullptr, nullptr, nullptr, nullptr};

// By device index. Disk files, SCRN:, CONS: and the serial ports arrive with
// the file table; until then no block can name them.
constexpr std::array<const DeviceOps*, kDeviceCount> kDevices = {
    &kMissingOps,  // disk
    &kConsoleOps,  // KYBD: and the console stream
    &kMissingOps,  // SCRN:
    &kMissingOps,  // CONS:
    &kPrinterOps,  // LPT1: and the printer stream
    &kPrinterOps,  // LPT2:
    &kPrinterOps,  // LPT3:
    &kMissingOps,  // COM1:
    &kMissingOps,  // COM2:
    &kMissingOps,  // COM3:
    &kMissingOps,  // COM4:
};

// Offset of the device number in a file's control block.
constexpr uint16_t kBlockDeviceNumber = 46;

const DeviceOps& DeviceOf(Interpreter& in, uint16_t stream) {
  if (stream == kPrinterStream) return *kDevices[kFirstPrinterDevice];
  int8_t number = static_cast<int8_t>(in.data[static_cast<uint16_t>(stream + kBlockDeviceNumber)]);
  int index = number >= 0 ? kDiskDevice : -number;
  if (index >= kDeviceCount) Fail(ErrorCode::DeviceUnavailable);
  return *kDevices[index];
}

uint16_t BlockOf(uint16_t stream) { return stream == kPrinterStream ? 0 : stream; }

}  // namespace

void StreamInit(Interpreter& in) { in.streams = StreamState{}; }

void PutChar(Interpreter& in, uint8_t c) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) [[likely]] {
    ConsoleWrite(in, 0, c);
    return;
  }
  const DeviceOps& ops = DeviceOf(in, stream);
  if (ops.write_char == nullptr) Fail(ErrorCode::DeviceUnavailable);
  ops.write_char(in, BlockOf(stream), c);
}

void PutNewline(Interpreter& in) {
  PutChar(in, kCarriageReturn);
  PutChar(in, kLineFeed);
}

void PutText(Interpreter& in, std::string_view text) {
  for (char c : text) PutChar(in, static_cast<uint8_t>(c));
}

uint8_t OutputColumn(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) return ConsoleColumn(in, 0);
  const DeviceOps& ops = DeviceOf(in, stream);
  if (ops.column == nullptr) Fail(ErrorCode::DeviceUnavailable);
  return ops.column(in, BlockOf(stream));
}

uint8_t OutputWidth(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream) return ConsoleWidth(in, 0);
  const DeviceOps& ops = DeviceOf(in, stream);
  if (ops.width == nullptr) Fail(ErrorCode::DeviceUnavailable);
  return ops.width(in, BlockOf(stream));
}

void EndOfStatementReset(Interpreter& in) {
  // No block can be half open and there is no program file until the file
  // table exists; what remains is the return to the console.
  in.streams.current_file = kConsoleStream;
  if (in.console.display_on_terminal) in.host.Flush();
}

void EndPrinterLine(Interpreter& in) {
  if (in.streams.printer_column != 0) {
    in.streams.current_file = kPrinterStream;
    PutNewline(in);
  }
  EndOfStatementReset(in);
}

void CloseAll(Interpreter&) {
  // Nothing can be open before the file table exists.
}

void ConsoleNewLineIfNeeded(Interpreter& in) {
  if (in.console.cursor_column != 1) {
    uint16_t saved = in.streams.current_file;
    in.streams.current_file = kConsoleStream;
    PutNewline(in);
    in.streams.current_file = saved;
  }
}

}  // namespace zz::io
