// The registers of the 8250-type UARTs at 3F8h, 2F8h, 3E8h and 2E8h as
// INP and OUT (and machine code) see them, for each port the command line
// mapped. They work on the same line and rings as the driver: while a
// port is open, the receive buffer register takes from its ring and the
// transmit register feeds its ring; while it is closed they reach the host
// line directly, as a program that drives the UART itself expects.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::serial {

// Maps the registers of every port that has a host line (start-up).
void MapUartRegisters(Interpreter& in);

}  // namespace zz::serial
