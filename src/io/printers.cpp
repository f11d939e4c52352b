#include "io/printers.h"

#include <cstdio>

#include "core/error_codes.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/device_blocks.h"
#include "io/fcb.h"
#include "io/file_safety.h"
#include "io/file_table.h"
#include "screen/video_driver.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

int PrinterOfBlock(Interpreter& in, uint16_t block) {
  if (block == 0) return 0;
  return Fcb(in, block).device_index() - kFirstPrinterDevice;
}

void RaiseStatus(uint8_t status) {
  switch (status) {
    case 0:
      return;
    case 1:
      Fail(ErrorCode::DeviceUnavailable);
    case 2:
      Fail(ErrorCode::DeviceTimeout);
    case 3:
      Fail(ErrorCode::OutOfPaper);
    default:
      Fail(ErrorCode::DeviceIoError);
  }
}

// The column and line-end step: printable bytes advance the column, CR
// returns it and brings its LF, and an LF right after a CR is not sent
// again, so CR and CR LF both end a line once.
void SendCounted(Interpreter& in, int printer, uint8_t c, bool random_unlimited) {
  PrinterRecord& p = in.printers.lpt[printer];
  AdvanceColumn(p.column, c);
  bool after_cr = p.last_was_carriage_return;
  p.last_was_carriage_return = c == kCarriageReturn;
  uint8_t status = 0;
  if (!(c == kLineFeed && after_cr)) status = PrinterSend(in, printer, c);
  // A random file with no width limit prints the bare CR, for overprinting.
  if (status == 0 && c == kCarriageReturn && !random_unlimited) status = PrinterSend(in, printer, kLineFeed);
  if (status != 0) {
    // The printer did not take the line: the prompt and END must not try
    // to end it again, raising the same error once more.
    p.column = 0;
    p.last_was_carriage_return = false;
    RaiseStatus(status);
  }
}

void PrinterWrite(Interpreter& in, uint16_t block, uint8_t c) {
  int printer = PrinterOfBlock(in, block);
  PrinterRecord& p = in.printers.lpt[printer];
  uint8_t width = p.width;
  bool random_unlimited = false;
  if (block != 0) {
    Fcb f(in, block);
    if (f.binary()) {
      RaiseStatus(PrinterSend(in, printer, c));
      return;
    }
    width = f.Byte(fcb::kWidth);
    random_unlimited = f.mode() == kModeRandom && width == 255;
  }
  if (c >= 32 && width != 255 && p.column >= width) {
    SendCounted(in, printer, kCarriageReturn, random_unlimited);
    SendCounted(in, printer, kLineFeed, random_unlimited);
  }
  SendCounted(in, printer, c, random_unlimited);
}

uint8_t PrinterColumn(Interpreter& in, uint16_t block) {
  return in.printers.lpt[PrinterOfBlock(in, block)].column;
}

uint8_t PrinterWidth(Interpreter& in, uint16_t block) {
  if (block != 0) return Fcb(in, block).Byte(fcb::kWidth);
  return in.printers.lpt[0].width;
}

void PrinterSetWidth(Interpreter& in, uint8_t device_index, uint8_t width) {
  in.printers.lpt[device_index - kFirstPrinterDevice].width = width;
}

// OPEN "LPTn:[BIN]": output (append is output) or random.
uint16_t PrinterOpen(Interpreter& in, const OpenRequest& request) {
  uint8_t mode = request.mode == kModeAppend ? kModeOutput : request.mode;
  if (mode != kModeOutput && mode != kModeRandom) Fail(ErrorCode::BadFileMode);
  bool binary = false;
  if (!request.options.empty()) {
    std::string_view o = request.options;
    auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; };
    if (o.size() != 3 || upper(o[0]) != 'B' || upper(o[1]) != 'I' || upper(o[2]) != 'N') {
      Fail(ErrorCode::BadFileName);
    }
    binary = true;
  }
  int printer = request.device_number < 0 ? -request.device_number - kFirstPrinterDevice : 0;
  PrinterRecord& p = in.printers.lpt[printer];
  uint16_t block = AllocateDeviceBlock(in, request, mode, p.width, p.column);
  CompleteDeviceOpen(in, block, mode, binary);
  return block;
}

// Closing the last file on a printer ends its print job, unless the
// printer stream is in the middle of a line there.
void PrinterClose(Interpreter& in, uint16_t block) {
  int printer = PrinterOfBlock(in, block);
  uint16_t blocks[kMaxBlocks];
  size_t count = ListBlocks(in, blocks);
  for (size_t i = 0; i < count; ++i) {
    Fcb other(in, blocks[i]);
    if (blocks[i] != block && other.mode() != kModeFree && other.device_index() == Fcb(in, block).device_index()) {
      return;
    }
  }
  if (printer == 0 && in.printers.lpt[0].column != 0) return;
  in.host.Flush();
  FileSafetyGuard guard;
  std::string message = in.printers.host[printer].EndJob();
  if (!message.empty()) std::fprintf(stderr, "zezizav: %s\n", message.c_str());
}

}  // namespace

const DeviceOps kPrinterDeviceOps{
    nullptr,         nullptr,      nullptr,      PrinterClose, PrinterSetWidth,       nullptr,
    PrinterOpen,     nullptr,      PrinterWrite, PrinterColumn, PrinterWidth,         BlockReadByCharacters,
    BlockWriteByCharacters,
};

std::string DefaultPrinterTarget(int printer) { return "LPT" + std::to_string(printer + 1) + ".PRN"; }

void PrintersInit(Interpreter& in) {
  PrinterState& s = in.printers;
  for (PrinterRecord& p : s.lpt) p = PrinterRecord{};
  if (s.hosts_configured) return;
  s.hosts_configured = true;
  for (int i = 0; i < kPrinterCount; ++i) {
    const std::string& target = in.setup.printer_targets[i];
    s.host[i].Configure(target.empty() ? DefaultPrinterTarget(i) : target);
  }
}

uint8_t PrinterSend(Interpreter& in, int printer, uint8_t c) {
  // A signal waits until the byte is in the buffer, so that the signal
  // path writes every byte sent and no other.
  FileSafetyGuard guard;
  return static_cast<uint8_t>(in.printers.host[printer].Send(c));
}

void ClosePrinterHandles(Interpreter& in) {
  for (platform::HostPrinter& host : in.printers.host) {
    if (!host.job_open()) continue;
    // A message about the job comes after what the console showed before it.
    in.host.Flush();
    FileSafetyGuard guard;
    std::string message = host.EndJob();
    if (!message.empty()) std::fprintf(stderr, "zezizav: %s\n", message.c_str());
  }
}

void EmergencyEndPrintJobs(const Interpreter& in) {
  for (const platform::HostPrinter& host : in.printers.host) host.EmergencyEndJob();
}

void PrinterEchoChar(Interpreter& in, uint8_t c) {
  uint16_t saved = in.streams.current_file;
  in.streams.current_file = kPrinterStream;
  try {
    PutChar(in, c);
  } catch (...) {
    in.streams.current_file = saved;
    throw;
  }
  in.streams.current_file = saved;
}

// As the BIOS service does it: a line end, then every row of the shown
// text screen (characters drawn in a graphics mode are recognised by the
// video driver), each with its trailing blanks left off and a line end.
void PrintScreen(Interpreter& in) {
  auto send = [&in](uint8_t c) { RaiseStatus(PrinterSend(in, 0, c)); };
  int columns = 80, rows = 25;
  screen::ScreenGetSize(in, columns, rows);
  send(kCarriageReturn);
  send(kLineFeed);
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    for (int col = 1; col <= columns; ++col) line.push_back(static_cast<char>(screen::ScreenReadChar(in, row, col)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    for (char c : line) send(static_cast<uint8_t>(c));
    send(kCarriageReturn);
    send(kLineFeed);
  }
}

void FunctionLpos(Interpreter& in) {
  int16_t n = core::IntegerOf(in.eval.acc);
  if (n < 0 || n > 255) Fail(ErrorCode::IllegalFunctionCall);
  // LPOS(0) and LPOS(1) both name LPT1; there is no printer past LPT3.
  if (n > kPrinterCount) Fail(ErrorCode::IllegalFunctionCall);
  int printer = n == 0 ? 0 : n - 1;
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(in.printers.lpt[printer].column + 1));
}

}  // namespace zz::io
