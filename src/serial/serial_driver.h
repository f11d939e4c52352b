// The serial port driver: COM1: to COM4: behind seven operations (open,
// write, read, status, close, set buffer size, set buffer segment). It
// keeps a receive ring per port in the receive-buffer block of the address
// space (outside the DataArea) and a 128-byte transmit ring, applies
// XON/XOFF and end-of-file in ASCII mode, waits for CTS, DSR and DCD with
// time limits and holds line errors until the next operation on the port.
// The host lines (platform/host_serial.h) stand for the controllers; the
// part of the driver that an interrupt would run is ServiceSerialPorts,
// called by every operation and whenever the wake flag shows that a line
// has news. The COM device of the file layer (io/com_files.cpp) calls it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host_serial.h"

namespace zz {
class Interpreter;
}

namespace zz::serial {

constexpr int kPortCount = 4;
constexpr uint16_t kTransmitRingSize = 128;

// Status codes of the operations.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusOverflow = 1;
constexpr uint8_t kStatusParity = 2;
constexpr uint8_t kStatusCtsTimeout = 3;
constexpr uint8_t kStatusDsrTimeout = 4;
constexpr uint8_t kStatusDcdTimeout = 5;
constexpr uint8_t kStatusOverrun = 6;
constexpr uint8_t kStatusFraming = 7;
constexpr uint8_t kStatusRefused = 0xFF;  // also a break received

// Port record flags.
constexpr uint8_t kFlagBinary = 0x01;
constexpr uint8_t kFlagRtsOff = 0x02;
constexpr uint8_t kFlagParityCheck = 0x04;
constexpr uint8_t kFlagModeGiven = 0x10;
constexpr uint8_t kFlagCsGiven = 0x20;
constexpr uint8_t kFlagLineFeed = 0x40;
constexpr uint8_t kFlagLastWasCr = 0x80;

// What OPEN "COMn:options" asks of a port (the device layer parses it).
struct PortRecord {
  uint8_t port = 0;  // 0-3
  uint16_t speed = 300;
  uint8_t data_bits = 7;
  uint8_t parity = 2;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stop_bits = 0xFF;  // 0 one, 1 one and a half, 2 two; FFh: choose
  uint16_t cd_limit = 0;
  uint16_t cs_limit = 1000;
  uint16_t ds_limit = 1000;
  uint8_t flags = kFlagBinary;
};

// One port as the driver keeps it.
struct ComPortState {
  bool open = false;
  uint16_t io_address = 0;
  uint16_t receive_start = 0;  // offset of the ring in the receive-buffer block
  uint16_t read_position = 0, write_position = 0, free = 0;
  uint8_t transmit[kTransmitRingSize] = {};
  uint16_t transmit_read = 0, transmit_count = 0;
  bool transmission_allowed = true;  // cleared by a received XOFF
  bool xoff_sent = false;
  bool end_of_file_received = false;
  uint8_t pending_error = 0;
  bool time_limit_hit = false;
  bool binary = true;
  uint16_t cd_limit = 0, cs_limit = 0, ds_limit = 0;
  // Received characters reach the ring at the line's speed, as a UART
  // delivers them: a burst the host brings at once does not overflow a
  // ring that a program empties as fast as a real line fills it.
  uint32_t tenth_chars_per_second = 9600;  // line speed in characters x 10
  std::chrono::steady_clock::time_point paced_at{};
  double receive_credit = 0;  // characters the line has carried, not yet taken
  bool backlog = false;       // the host line held more than the line carried
};

// The file layer's own part of a port record: what stays between opens.
struct PortFile {
  uint8_t width = 255;
  uint8_t column = 0;
  uint8_t flags = 0;    // the record's flags of the open, bit 7 the last byte sent was CR
  uint16_t block = 0;   // the open file's block, 0: none
};

// What a program wrote to a UART's registers (INP and OUT reach them).
struct UartRegisters {
  uint16_t divisor = 384;
  uint8_t interrupt_enable = 0;
  uint8_t line_control = 0x03;
  uint8_t modem_control = 0;
  uint8_t scratch = 0;
  uint8_t last_received = 0;
};

struct SerialState {
  ComPortState ports[kPortCount];
  UartRegisters registers[kPortCount];
  PortFile files[kPortCount];
  uint16_t ring_size = 256;
  uint16_t total_size = 0;
  uint16_t buffer_segment = 0;
  uint8_t installed = 0;
  // The host lines, by port; nullptr where the command line mapped none.
  std::unique_ptr<platform::HostSerialLine> lines[kPortCount];
  bool lines_started = false;
};

// The host lines the setup maps, started once per interpreter; what the
// user must know (a pty's name, a listening port) goes to standard error.
// False with `error` when one cannot be started; the ports started so far
// stay. The host entry calls it before a frontend takes the terminal.
bool StartSerialLines(Interpreter& in, std::string& error);

// Start-up, once the options are known: the host lines are started if
// they are not yet (a failure is reported and leaves the port unmapped),
// the BIOS port table and equipment word show the mapped ports, and the
// buffer is sized by /C: and placed.
void SerialInit(Interpreter& in);

uint8_t ComOpen(Interpreter& in, const PortRecord& record);
uint8_t ComWrite(Interpreter& in, uint8_t port, uint8_t c);
// A character, or -1 with status 0 when nothing is waiting.
uint8_t ComRead(Interpreter& in, uint8_t port, int& c);
struct ComStatusResult {
  uint8_t status = 0;
  uint8_t waiting = 0;  // at most 255
  uint16_t free = 0;
};
ComStatusResult ComStatus(Interpreter& in, uint8_t port);
uint8_t ComClose(Interpreter& in, uint8_t port);
// The total receive-buffer size for `size` (none: 256 per installed port).
uint16_t ComSetBufferSize(Interpreter& in, std::optional<uint16_t> size);
void ComSetBufferSegment(Interpreter& in, uint16_t segment);

// The interrupt side: what the host lines received goes into the rings
// (XON/XOFF and Ctrl-Z in ASCII mode, overflow noted), waiting output is
// sent as far as the line takes it, a hang-up becomes a break.
void ServiceSerialPorts(Interpreter& in);

// Waits a little for a port's line to have news (a read finding nothing);
// the caller polls the keyboard between waits.
void WaitForSerialInput(Interpreter& in, uint8_t port);

// Whether characters wait in a port's ring (ON COM polls this).
bool ComDataWaiting(const Interpreter& in, uint8_t port);

}  // namespace zz::serial
