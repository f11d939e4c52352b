// The printers LPT1: to LPT3:: their state (width, column, line end), the
// device operations of LPT files and the printer stream (LPRINT, LLIST),
// print jobs on the host printers, LPOS, print screen and printer echo.
// The stream layer dispatches to kPrinterDeviceOps; start-up, the prompt,
// SHELL, exit and the signal path end the jobs.
#pragma once

#include <cstdint>
#include <string>

#include "io/stream.h"
#include "platform/host_printer.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

constexpr int kPrinterCount = 3;

struct PrinterRecord {
  uint8_t width = 80;  // 255: no limit
  uint8_t column = 0;  // 0-based
  bool last_was_carriage_return = false;
};

struct PrinterState {
  PrinterRecord lpt[kPrinterCount];
  platform::HostPrinter host[kPrinterCount];
  bool hosts_configured = false;
};

// Where a printer with nothing mapped prints: LPTn.PRN in the working directory.
std::string DefaultPrinterTarget(int printer);

extern const DeviceOps kPrinterDeviceOps;

// Start-up: every printer at width 80, column 0; the host printers mapped
// from the host setup (once per interpreter).
void PrintersInit(Interpreter& in);

// One byte to printer n (0-2) as it is, opening the job if there is none.
// Returns the status 0 success, 1 unavailable, 2 time-out, 3 out of paper.
uint8_t PrinterSend(Interpreter& in, int printer, uint8_t c);

// Ends every print job in progress (ClosePrinterHandles): at the prompt,
// before a child program, at exit. A failing print command is reported on
// the host's standard error.
void ClosePrinterHandles(Interpreter& in);

// Signal path: finishes every job with async-signal-safe calls.
void EmergencyEndPrintJobs(const Interpreter& in);

// Printer echo: one console byte also goes to the printer stream.
void PrinterEchoChar(Interpreter& in, uint8_t c);

// The print-screen service (LCOPY, Shift+PrtSc): the text screen to LPT1:.
void PrintScreen(Interpreter& in);

// LPOS(n), entered with n in the accumulator.
void FunctionLpos(Interpreter& in);

}  // namespace zz::io
