#include "serial/serial_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "platform/bios.h"
#include "platform/wake_flags.h"
#include "serial/uart_registers.h"

namespace zz::serial {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kCtrlZ = 0x1A;

// Where the receive rings live: just above the interpreter's data segment,
// outside the 64 KiB that programs count as theirs.
constexpr uint16_t kDefaultBufferSegment = platform::kDataSegment + 0x1000;

// The port addresses the BIOS table shows for mapped ports.
constexpr uint16_t kPortAddresses[kPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

bool SpeedKnown(uint16_t speed) {
  for (uint16_t s : {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600}) {
    if (s == speed) return true;
  }
  return false;
}

uint16_t XoffMark(const SerialState& s) { return static_cast<uint16_t>(s.ring_size / 4); }
uint16_t XonMark(const SerialState& s) { return static_cast<uint16_t>(s.ring_size / 4 + s.ring_size / 2); }

platform::HostSerialLine* LineOf(Interpreter& in, uint8_t port) {
  return port < kPortCount ? in.serial.lines[port].get() : nullptr;
}

void RaiseEvent(Interpreter& in) { in.event_flag.fetch_or(platform::kWakeSerial, std::memory_order_relaxed); }

// Takes and clears the port's pending error.
uint8_t TakePendingError(ComPortState& p) {
  uint8_t e = p.pending_error;
  p.pending_error = 0;
  return e;
}

// A Break typed while the driver waits ends the statement.
void PollForBreak(Interpreter& in) {
  if (console::KeyboardPoll(in)) core::BreakStop(in);
}

// The line a time limit watches is ready within `limit` milliseconds (0:
// not watched).
enum class Watched { Cts, Dsr, Dcd };
bool LineReady(const platform::ModemLines& lines, Watched w) {
  return w == Watched::Cts ? lines.cts : w == Watched::Dsr ? lines.dsr : lines.dcd;
}
bool WaitForModemLine(Interpreter& in, platform::HostSerialLine& line, Watched w, uint16_t limit) {
  if (limit == 0) return true;
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(limit);
  for (;;) {
    if (LineReady(line.Lines(), w)) return true;
    if (Clock::now() >= end) return false;
    PollForBreak(in);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The modem lines the port's limits watch are all ready now.
bool LinesAllowSending(platform::HostSerialLine& line, const ComPortState& p) {
  if (p.cs_limit == 0 && p.ds_limit == 0 && p.cd_limit == 0) return true;
  platform::ModemLines lines = line.Lines();
  return (p.cs_limit == 0 || lines.cts) && (p.ds_limit == 0 || lines.dsr) && (p.cd_limit == 0 || lines.dcd);
}

// The transmitter: the ring goes to the line as far as it takes it.
void Drain(platform::HostSerialLine& line, ComPortState& p) {
  while (p.transmit_count > 0) {
    if (!LinesAllowSending(line, p)) return;
    uint16_t first = p.transmit_read;
    uint16_t run = std::min<uint16_t>(p.transmit_count, static_cast<uint16_t>(kTransmitRingSize - first));
    size_t sent = line.Send(p.transmit + first, run);
    if (sent == 0) return;
    p.transmit_read = static_cast<uint16_t>((first + sent) % kTransmitRingSize);
    p.transmit_count = static_cast<uint16_t>(p.transmit_count - sent);
  }
}

// Flow control bytes go out ahead of the ring, as a UART's handler sends
// them straight to the transmitter.
void SendControl(platform::HostSerialLine& line, uint8_t c) { line.Send(&c, 1); }

// The receive interrupt for one character.
void Receive(Interpreter& in, platform::HostSerialLine& line, ComPortState& p, uint8_t c) {
  SerialState& s = in.serial;
  if (p.free == 0) {
    p.pending_error = kStatusOverflow;
    RaiseEvent(in);
    return;
  }
  if (!p.binary) {
    if (c == kXoff) {
      p.transmission_allowed = false;
      return;
    }
    if (c == kXon) {
      p.transmission_allowed = true;
      return;
    }
    if (c == kCtrlZ) {
      p.end_of_file_received = true;
      RaiseEvent(in);
      return;
    }
  }
  in.memory.Write(s.buffer_segment, static_cast<uint16_t>(p.receive_start + p.write_position), c);
  p.write_position = static_cast<uint16_t>((p.write_position + 1) % s.ring_size);
  --p.free;
  RaiseEvent(in);
  if (!p.binary && p.free == XoffMark(s) && !p.xoff_sent) {
    SendControl(line, kXoff);
    p.xoff_sent = true;
  }
}

// How many characters the line has carried since the port was last
// served. A line that was idle brings its first character at once.
size_t PacedAllowance(ComPortState& p, Clock::time_point now) {
  if (!p.backlog) {
    p.receive_credit = 1;
  } else {
    double seconds = std::chrono::duration<double>(now - p.paced_at).count();
    p.receive_credit = std::min(p.receive_credit + seconds * p.tenth_chars_per_second / 10, 65536.0);
  }
  p.paced_at = now;
  return static_cast<size_t>(p.receive_credit);
}

void ServicePort(Interpreter& in, uint8_t port) {
  platform::HostSerialLine* line = LineOf(in, port);
  if (line == nullptr) return;
  ComPortState& p = in.serial.ports[port];
  // What arrives for a closed port waits in the host line (which holds a
  // flooding peer back), so that a peer may speak before the program opens.
  if (!p.open) return;
  if (p.backlog || line->Available() > 0) {
    size_t allowed = PacedAllowance(p, Clock::now());
    uint8_t bytes[512];
    bool drained = false;
    while (allowed > 0) {
      size_t asked = std::min(allowed, sizeof bytes);
      size_t n = line->Take(bytes, asked);
      for (size_t i = 0; i < n; ++i) Receive(in, *line, p, bytes[i]);
      allowed -= n;
      p.receive_credit -= static_cast<double>(n);
      if (n < asked) {
        drained = true;
        break;
      }
    }
    p.backlog = !drained && line->Available() > 0;
    // More is on its way: the poll comes back for it.
    if (p.backlog) RaiseEvent(in);
  }
  // A peer that went away holds the line in the break state, once what it
  // sent before has arrived.
  if (!p.backlog && line->TakeHangUp()) {
    p.pending_error = kStatusRefused;
    RaiseEvent(in);
  }
  Drain(*line, p);
}

// The start of every operation on a port: what the lines brought is taken
// in, then the pending error (if any) is the result.
uint8_t Enter(Interpreter& in, uint8_t port) {
  ServicePort(in, port);
  return TakePendingError(in.serial.ports[port]);
}

bool PortUsable(Interpreter& in, uint8_t port) {
  return port < kPortCount && in.serial.ports[port].open && LineOf(in, port) != nullptr;
}

// Whatever the console showed stays visible while the driver waits.
void FlushConsole(Interpreter& in) { in.host.Flush(); }

}  // namespace

bool StartSerialLines(Interpreter& in, std::string& error) {
  SerialState& s = in.serial;
  if (s.lines_started) return true;
  s.lines_started = true;
  bool ok = true;
  for (int i = 0; i < kPortCount; ++i) {
    const std::string& target = in.setup.serial_targets[i];
    if (target.empty()) continue;
    auto line = std::make_unique<platform::HostSerialLine>();
    std::string note;
    std::string name = "COM" + std::to_string(i + 1) + ": ";
    if (line->Start(target, &in.event_flag, platform::kWakeSerial, note)) {
      std::fprintf(stderr, "zezizav: %s%s\n", name.c_str(), note.c_str());
      s.lines[i] = std::move(line);
    } else if (ok) {
      ok = false;
      error = name + note;
    }
  }
  return ok;
}

void SerialInit(Interpreter& in) {
  SerialState& s = in.serial;
  for (ComPortState& p : s.ports) p = ComPortState{};
  for (PortFile& f : s.files) f = PortFile{};
  if (std::string error; !StartSerialLines(in, error)) std::fprintf(stderr, "zezizav: %s\n", error.c_str());
  uint16_t addresses[kPortCount] = {};
  for (int i = 0; i < kPortCount; ++i) addresses[i] = s.lines[i] ? kPortAddresses[i] : 0;
  platform::BiosSetSerialPorts(in.memory, addresses);
  MapUartRegisters(in);
  std::optional<uint16_t> size;
  if (in.options.com_buffer_size != 0) size = in.options.com_buffer_size;
  ComSetBufferSize(in, size);
  ComSetBufferSegment(in, kDefaultBufferSegment);
}

uint16_t ComSetBufferSize(Interpreter& in, std::optional<uint16_t> size) {
  SerialState& s = in.serial;
  uint16_t equipment = platform::EquipmentList(in.memory);
  s.installed = static_cast<uint8_t>((equipment >> 9) & 7);
  uint32_t total = size ? *size : 256u * s.installed;
  s.total_size = static_cast<uint16_t>(std::min<uint32_t>(total, 0xFFFF));
  s.ring_size = s.installed == 0 ? s.total_size : static_cast<uint16_t>(s.total_size / s.installed);
  return s.total_size;
}

void ComSetBufferSegment(Interpreter& in, uint16_t segment) { in.serial.buffer_segment = segment; }

uint8_t ComOpen(Interpreter& in, const PortRecord& r) {
  SerialState& s = in.serial;
  if (r.port >= kPortCount) return kStatusRefused;
  uint16_t address = static_cast<uint16_t>(in.memory.Read(platform::kBiosDataSegment, 2 * r.port) |
                                           (in.memory.Read(platform::kBiosDataSegment, 2 * r.port + 1) << 8));
  platform::HostSerialLine* line = LineOf(in, r.port);
  // A port the BIOS table does not show, or one with no host line behind
  // it, is not installed.
  if (address == 0 || line == nullptr) return kStatusRefused;
  if (!SpeedKnown(r.speed)) return kStatusRefused;
  if (r.data_bits < 5 || r.data_bits > 8 || r.parity > 4 || r.stop_bits > 2) return kStatusRefused;
  ComPortState& p = s.ports[r.port];
  p = ComPortState{};
  p.io_address = address;
  p.cd_limit = r.cd_limit;
  p.cs_limit = r.cs_limit;
  p.ds_limit = r.ds_limit;
  p.binary = (r.flags & kFlagBinary) != 0;
  platform::LineSettings settings;
  settings.speed = r.speed;
  settings.data_bits = r.data_bits;
  settings.parity = r.parity;
  settings.stop_bits = r.stop_bits;
  settings.rts = (r.flags & kFlagRtsOff) == 0;
  if (!line->Configure(settings)) return kStatusRefused;
  if (p.ds_limit != 0 || p.cd_limit != 0) FlushConsole(in);
  if (!WaitForModemLine(in, *line, Watched::Dsr, p.ds_limit)) {
    line->Release();
    return kStatusDsrTimeout;
  }
  if (!WaitForModemLine(in, *line, Watched::Dcd, p.cd_limit)) {
    line->Release();
    return kStatusDcdTimeout;
  }
  p.receive_start = static_cast<uint16_t>(r.port * s.ring_size);
  if (s.installed != 0 && r.port >= s.installed) {
    // Rings are handed out by installed port; a port past the count (its
    // address poked into the table) shares the last ring's place.
    p.receive_start = static_cast<uint16_t>((s.installed - 1) * s.ring_size);
  }
  p.free = s.ring_size;
  // Start, data, parity and stop bits, in tenths of a bit.
  uint32_t tenth_bits = 10 * (1 + r.data_bits + (r.parity != 0 ? 1 : 0)) + (r.stop_bits == 0 ? 10 : r.stop_bits == 1 ? 15 : 20);
  p.tenth_chars_per_second = std::max<uint32_t>(1, uint32_t{r.speed} * 100 / tenth_bits);
  p.open = true;
  // A hang-up of an earlier peer is news only when no peer is there now.
  if (line->connected()) line->TakeHangUp();
  return kStatusOk;
}

uint8_t ComWrite(Interpreter& in, uint8_t port, uint8_t c) {
  if (!PortUsable(in, port)) return kStatusRefused;
  if (uint8_t e = Enter(in, port)) return e;
  ComPortState& p = in.serial.ports[port];
  platform::HostSerialLine& line = *LineOf(in, port);
  if (!p.transmission_allowed) {
    // Held by the peer's XOFF until its XON; Break ends the wait.
    FlushConsole(in);
    while (!p.transmission_allowed) {
      PollForBreak(in);
      line.WaitForInput(20);
      if (uint8_t e = Enter(in, port)) return e;
    }
  }
  if (p.transmit_count == kTransmitRingSize) {
    // The line takes nothing: the peer holds it back as CTS would, and the
    // CS limit applies.
    FlushConsole(in);
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(p.cs_limit);
    while (p.transmit_count == kTransmitRingSize) {
      PollForBreak(in);
      line.WaitWritable(20);
      if (uint8_t e = Enter(in, port)) return e;
      if (p.transmit_count == kTransmitRingSize && p.cs_limit != 0 && Clock::now() >= end) {
        p.time_limit_hit = true;
        RaiseEvent(in);
        return kStatusCtsTimeout;
      }
    }
  }
  bool idle = p.transmit_count == 0;
  p.transmit[(p.transmit_read + p.transmit_count) % kTransmitRingSize] = c;
  ++p.transmit_count;
  if (idle) {
    // The transmitter starts once the modem lines are there; the character
    // stays in the ring when one of them is not.
    if (!LinesAllowSending(line, p)) FlushConsole(in);
    const std::pair<Watched, uint16_t> waits[] = {
        {Watched::Cts, p.cs_limit}, {Watched::Dsr, p.ds_limit}, {Watched::Dcd, p.cd_limit}};
    const uint8_t codes[] = {kStatusCtsTimeout, kStatusDsrTimeout, kStatusDcdTimeout};
    for (int i = 0; i < 3; ++i) {
      if (!WaitForModemLine(in, line, waits[i].first, waits[i].second)) {
        p.time_limit_hit = true;
        RaiseEvent(in);
        return codes[i];
      }
    }
  }
  Drain(line, p);
  return kStatusOk;
}

uint8_t ComRead(Interpreter& in, uint8_t port, int& c) {
  c = -1;
  if (!PortUsable(in, port)) return kStatusRefused;
  if (uint8_t e = Enter(in, port)) return e;
  SerialState& s = in.serial;
  ComPortState& p = s.ports[port];
  if (p.free < s.ring_size) {
    c = in.memory.Read(s.buffer_segment, static_cast<uint16_t>(p.receive_start + p.read_position));
    p.read_position = static_cast<uint16_t>((p.read_position + 1) % s.ring_size);
    ++p.free;
    if (!p.binary && p.xoff_sent && p.free >= XonMark(s)) {
      p.xoff_sent = false;
      SendControl(*LineOf(in, port), kXon);
    }
    return kStatusOk;
  }
  if (!p.binary && p.end_of_file_received) c = kCtrlZ;
  return kStatusOk;
}

ComStatusResult ComStatus(Interpreter& in, uint8_t port) {
  ComStatusResult r;
  if (!PortUsable(in, port)) {
    r.status = kStatusRefused;
    return r;
  }
  r.status = Enter(in, port);
  const SerialState& s = in.serial;
  const ComPortState& p = s.ports[port];
  r.waiting = static_cast<uint8_t>(std::min<uint16_t>(255, static_cast<uint16_t>(s.ring_size - p.free)));
  r.free = !p.binary && p.end_of_file_received ? 0 : p.free;
  return r;
}

uint8_t ComClose(Interpreter& in, uint8_t port) {
  if (!PortUsable(in, port)) return kStatusRefused;
  uint8_t e = Enter(in, port);
  ComPortState& p = in.serial.ports[port];
  platform::HostSerialLine& line = *LineOf(in, port);
  if (e == 0 && !p.time_limit_hit && p.transmit_count > 0) {
    // What was written goes out before the port closes, unless the lines
    // have already failed it; Break ends the wait.
    FlushConsole(in);
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(p.cs_limit);
    while (p.transmit_count > 0 && line.connected()) {
      PollForBreak(in);
      line.WaitWritable(20);
      if ((e = Enter(in, port)) != 0) break;
      if (p.cs_limit != 0 && Clock::now() >= end) {
        e = kStatusCtsTimeout;
        break;
      }
    }
  }
  line.Release();
  p.open = false;
  return e;
}

void ServiceSerialPorts(Interpreter& in) {
  for (uint8_t port = 0; port < kPortCount; ++port) ServicePort(in, port);
}

void WaitForSerialInput(Interpreter& in, uint8_t port) {
  FlushConsole(in);
  platform::HostSerialLine* line = LineOf(in, port);
  if (line == nullptr) return;
  const ComPortState& p = in.serial.ports[port];
  if (p.backlog) {
    // The next character is on the line: it arrives in one character's time.
    std::this_thread::sleep_for(std::chrono::microseconds(10000000 / p.tenth_chars_per_second + 1));
    return;
  }
  line->WaitForInput(50);
}

bool ComDataWaiting(const Interpreter& in, uint8_t port) {
  if (port >= kPortCount) return false;
  const ComPortState& p = in.serial.ports[port];
  return p.open && p.free < in.serial.ring_size;
}

}  // namespace zz::serial
