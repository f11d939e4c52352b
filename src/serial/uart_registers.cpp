/*
 * Answers port reads and writes for the UART registers. While a port is open, data bytes go
 * through the serial driver's rings; while it is closed, they go straight to the host line. Line
 * control, divisor and the other plain registers are kept per port in the interpreter, and the top
 * bit of line control decides whether offsets 0 and 1 reach data or the divisor. The host lines
 * must exist before mapping, since a port without one gets no handlers.
 */
#include "serial/uart_registers.h"

#include "core/interpreter.h"
#include "serial/serial_driver.h"

namespace zz::serial {

namespace {

constexpr uint16_t kBases[kPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Line status: data ready, transmitter holding register and shift
// register empty.
constexpr uint8_t kDataReady = 0x01;
constexpr uint8_t kTransmitEmpty = 0x20 | 0x40;
// Modem status: CTS, DSR, DCD.
constexpr uint8_t kCts = 0x10, kDsr = 0x20, kDcd = 0x80;
constexpr uint8_t kDivisorLatch = 0x80;

bool DataWaiting(Interpreter& in, uint8_t port) {
  const ComPortState& p = in.serial.ports[port];
  // The ring holds at least one byte once its free count drops below its size.
  if (p.open) return p.free < in.serial.ring_size;
  return in.serial.lines[port]->Available() > 0;
}

uint8_t ReadRegister(Interpreter& in, uint8_t port, uint16_t offset) {
  UartRegisters& r = in.serial.registers[port];
  platform::HostSerialLine& line = *in.serial.lines[port];
  bool latch = (r.line_control & kDivisorLatch) != 0;
  // Each read services the ports first, so a program that does nothing but poll line status still
  // gives the driver a turn.
  ServiceSerialPorts(in);
  switch (offset) {
    case 0: {
      if (latch) return static_cast<uint8_t>(r.divisor);
      ComPortState& p = in.serial.ports[port];
      if (p.open) {
        int c;
        // The driver's read, without its ASCII end-of-file answer.
        if (p.free < in.serial.ring_size && ComRead(in, port, c) == kStatusOk && c >= 0) r.last_received = static_cast<uint8_t>(c);
        // With nothing waiting, the register repeats the last byte received; a reader learns of
        // new data from line status.
        return r.last_received;
      }
      uint8_t c;
      if (line.Take(&c, 1) == 1) r.last_received = c;
      return r.last_received;
    }
    case 1:
      return latch ? static_cast<uint8_t>(r.divisor >> 8) : r.interrupt_enable;
    case 2: {
      // Interrupt identification: received data, then transmitter empty,
      // each only when enabled; 01h: none pending.
      if ((r.interrupt_enable & 0x01) && DataWaiting(in, port)) return 0x04;
      if ((r.interrupt_enable & 0x02) && in.serial.ports[port].transmit_count == 0) return 0x02;
      return 0x01;
    }
    case 3:
      return r.line_control;
    case 4:
      return r.modem_control;
    case 5: {
      uint8_t status = 0;
      if (DataWaiting(in, port)) status |= kDataReady;
      // Both transmit bits mean room in the ring, not an empty ring, so a program may go on
      // sending while earlier bytes wait. Interrupt identification above does ask for an empty
      // ring.
      if (in.serial.ports[port].transmit_count < kTransmitRingSize) status |= kTransmitEmpty;
      return status;
    }
    case 6: {
      platform::ModemLines lines = line.Lines();
      return static_cast<uint8_t>((lines.cts ? kCts : 0) | (lines.dsr ? kDsr : 0) | (lines.dcd ? kDcd : 0));
    }
    default:
      return r.scratch;
  }
}

void WriteRegister(Interpreter& in, uint8_t port, uint16_t offset, uint8_t value) {
  UartRegisters& r = in.serial.registers[port];
  bool latch = (r.line_control & kDivisorLatch) != 0;
  switch (offset) {
    case 0:
      if (latch) {
        // Each half is replaced alone: 0Ch written at offset 0 and 00h at offset 1 give 000Ch in
        // either order.
        r.divisor = static_cast<uint16_t>((r.divisor & 0xFF00) | value);
      } else if (in.serial.ports[port].open) {
        // Through the transmit ring; a full ring loses the byte, as an
        // overwritten holding register does.
        if (in.serial.ports[port].transmit_count < kTransmitRingSize) ComWrite(in, port, value);
      } else {
        in.serial.lines[port]->Send(&value, 1);
      }
      return;
    case 1:
      if (latch) {
        r.divisor = static_cast<uint16_t>((r.divisor & 0x00FF) | (value << 8));
      } else {
        r.interrupt_enable = value & 0x0F;
      }
      return;
    case 3:
      r.line_control = value;
      return;
    case 4:
      r.modem_control = value & 0x1F;
      return;
    case 7:
      r.scratch = value;
      return;
    default:
      return;  // the status registers take no writes
  }
}

}  // namespace

void MapUartRegisters(Interpreter& in) {
  for (uint8_t port = 0; port < kPortCount; ++port) {
    uint16_t base = kBases[port];
    // Unmapping and the reset come before the line test, so a port without a host line ends up
    // with no handlers and cleared registers.
    in.ports.Unmap(base, static_cast<uint16_t>(base + 7));
    in.serial.registers[port] = UartRegisters{};
    if (!in.serial.lines[port]) continue;
    // The handlers keep this pointer, so the interpreter must outlive the mapping. Port and base
    // are captured by value because the loop's own variables go away.
    Interpreter* p = &in;
    in.ports.Map(
        base, static_cast<uint16_t>(base + 7),
        [p, port, base](uint16_t at) { return ReadRegister(*p, port, static_cast<uint16_t>(at - base)); },
        [p, port, base](uint16_t at, uint8_t value) {
          WriteRegister(*p, port, static_cast<uint16_t>(at - base), value);
        });
  }
}

}  // namespace zz::serial
