// The console's devices: the console stream and KYBD: (device 1), SCRN:
// (device 2) and CONS: (device 3). The stream layer's device table points
// at these operation tables; the console stream's write is called directly
// on the PRINT path.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/interpreter.h"
#include "io/stream.h"

namespace zz::io {

extern const DeviceOps kKeyboardDeviceOps;
extern const DeviceOps kScreenDeviceOps;
extern const DeviceOps kConsDeviceOps;

// The console stream's write: a carriage return always brings its line
// feed, and a line feed right after a carriage return is dropped. Inline:
// every character PRINT shows passes here.
inline void ConsoleStreamWrite(Interpreter& in, uint16_t, uint8_t c) {
  console::ConsoleState& con = in.console;
  constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10;
  if (c == kLineFeed && con.previous_stream_byte == kCarriageReturn) {
    con.previous_stream_byte = c;
    return;
  }
  con.previous_stream_byte = c;
  console::ConsolePutChar(in, c);
  if (c == kCarriageReturn) console::ConsolePutChar(in, kLineFeed);
}
// The console stream's column (cursor column - 1, within the width) and width.
uint8_t ConsoleStreamColumn(Interpreter& in, uint16_t block);
uint8_t ConsoleStreamWidth(Interpreter& in, uint16_t block);

}  // namespace zz::io
