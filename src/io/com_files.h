// The serial ports COM1: to COM4: as files: OPEN's option string, the
// line ends and width on output, reads that wait for data (Break ends the
// wait), EOF, LOC, LOF, GET and PUT, and the driver's status codes turned
// into errors. The stream layer dispatches to kComDeviceOps; the driver is
// serial/serial_driver.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/stream.h"
#include "serial/serial_driver.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

extern const DeviceOps kComDeviceOps;

// Parses the text after "COMn:" into `record` (reset to the defaults
// first, stop bits chosen when none were given); false when the text is
// not a valid option string ("Bad file name").
bool ParseComOptions(std::string_view text, serial::PortRecord& record);

// The statement loop's poll of the serial ports: what the lines brought is
// taken in, and a port whose open file has characters waiting (and is not
// at its end) is an event for its COM(n) trap.
void PollSerialEvents(Interpreter& in);

// The error for a driver status other than 0.
[[noreturn]] void RaiseSerialStatus(uint8_t status);

}  // namespace zz::io
