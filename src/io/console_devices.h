// The console's devices: the console stream and KYBD: (device 1), SCRN:
// (device 2) and CONS: (device 3). The stream layer's device table points
// at these operation tables; the console stream's write is called directly
// on the PRINT path.
#pragma once

#include <cstdint>

#include "io/stream.h"

namespace zz::io {

extern const DeviceOps kKeyboardDeviceOps;
extern const DeviceOps kScreenDeviceOps;
extern const DeviceOps kConsDeviceOps;

// The console stream's write: a carriage return always brings its line
// feed, and a line feed right after a carriage return is dropped.
void ConsoleStreamWrite(Interpreter& in, uint16_t block, uint8_t c);
// The console stream's column (cursor column - 1, within the width) and width.
uint8_t ConsoleStreamColumn(Interpreter& in, uint16_t block);
uint8_t ConsoleStreamWidth(Interpreter& in, uint16_t block);

}  // namespace zz::io
