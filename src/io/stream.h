// The stream layer every character of output goes through: the current
// stream (`CurrentFile`), the character entries that write to it, and the
// per-device operation tables they dispatch on. Statements call PutChar and
// friends and never address a device themselves; opening files adds devices
// and blocks behind these same entries.
#pragma once

#include <cstdint>
#include <string_view>

namespace zz {
class Interpreter;
}

namespace zz::io {

// Values of the current stream other than the address of a file's block.
constexpr uint16_t kConsoleStream = 0;
constexpr uint16_t kPrinterStream = 0xFFFF;

// Device indices (the negated device number of a block; 0 for disk files).
constexpr uint8_t kDiskDevice = 0;
constexpr uint8_t kKeyboardDevice = 1;  // also the console stream
constexpr uint8_t kScreenDevice = 2;
constexpr uint8_t kConsDevice = 3;
constexpr uint8_t kFirstPrinterDevice = 4;  // also the printer stream
constexpr uint8_t kDeviceCount = 11;

// Operations of one device, by the slot a stream entry needs. `block` is the
// address of the file's control block (0 for the console and printer
// streams). A missing operation means the device cannot do it.
struct DeviceOps {
  void (*write_char)(Interpreter& in, uint16_t block, uint8_t c);
  uint8_t (*column)(Interpreter& in, uint16_t block);  // 0-based
  uint8_t (*width)(Interpreter& in, uint16_t block);   // 255 = no limit
  void (*close)(Interpreter& in, uint16_t block);
};

struct StreamState {
  uint16_t current_file = kConsoleStream;
  // The first printer's state, as the printer stream and EndPrinterLine see it.
  uint8_t printer_column = 0;
  uint8_t printer_width = 80;
};

void StreamInit(Interpreter& in);

// Writes one character to the current stream.
void PutChar(Interpreter& in, uint8_t c);
// Carriage return and line feed.
void PutNewline(Interpreter& in);
// Convenience: every byte of a text.
void PutText(Interpreter& in, std::string_view text);

// Column (0-based) and width of the current stream.
uint8_t OutputColumn(Interpreter& in);
uint8_t OutputWidth(Interpreter& in);

// After every input/output statement and in the error routine: a block cut
// short while opening or closing is released, the program file is closed,
// and output returns to the console.
void EndOfStatementReset(Interpreter& in);

// Ends the printer's line if it has one, then the end-of-statement reset.
void EndPrinterLine(Interpreter& in);

// Closes every open file.
void CloseAll(Interpreter& in);

// Starts a new console line unless the cursor is in the first column.
void ConsoleNewLineIfNeeded(Interpreter& in);

}  // namespace zz::io
