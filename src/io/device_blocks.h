// What the character devices with files (the printers and the serial
// ports) share when they open one and write to it: the block (a device
// block, or one with a record buffer of the LEN value for a random open),
// its completion once the device has taken the open, and the column a
// printable byte, a CR or a backspace leaves.
#pragma once

#include <cstdint>

#include "io/stream.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

// Allocates and initialises the block for `mode` (output, input or
// random; a random LEN beyond the record limit is "Illegal function call").
uint16_t AllocateDeviceBlock(Interpreter& in, const OpenRequest& request, uint8_t mode, uint8_t width,
                             uint8_t column);
// The block is open in `mode` (with its binary flag) and the current stream.
void CompleteDeviceOpen(Interpreter& in, uint16_t block, uint8_t mode, bool binary);

// The column after byte c: printable bytes advance it, CR returns it to
// 0, a backspace takes one off.
void AdvanceColumn(uint8_t& column, uint8_t c);

}  // namespace zz::io
