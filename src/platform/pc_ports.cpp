// The display adapter, keyboard controller and interrupt controller ports.
#include "platform/pc_ports.h"

#include <chrono>

#include "core/interpreter.h"
#include "platform/bios.h"

namespace zz::platform {

namespace {

constexpr uint64_t kLineNanoseconds = 63'556;  // 15.734 kHz
constexpr uint64_t kLinesPerFrame = 262;
constexpr uint64_t kVisibleLines = 240;
constexpr uint64_t kVisibleLineNanoseconds = 52'656;  // the rest is horizontal blanking

uint64_t MonotonicNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The scan code of the newest key still in the BIOS buffer (0 when empty).
uint8_t LastScanCode(const Interpreter& in) {
  uint8_t ascii, scan;
  if (!KeyboardBufferPeek(in.memory, ascii, scan)) return 0;
  uint16_t tail = static_cast<uint16_t>(in.memory.Read(kBiosDataSegment, bda::kKeyTail) |
                                        (in.memory.Read(kBiosDataSegment, bda::kKeyTail + 1) << 8));
  uint16_t last = tail <= bda::kKeyBuffer ? static_cast<uint16_t>(bda::kKeyBufferEnd - 2)
                                          : static_cast<uint16_t>(tail - 2);
  if (last < bda::kKeyBuffer || last >= bda::kKeyBufferEnd) return scan;
  return in.memory.Read(kBiosDataSegment, static_cast<uint16_t>(last + 1));
}

bool KeyWaitingInBuffer(const Interpreter& in) {
  uint8_t ascii, scan;
  return KeyboardBufferPeek(in.memory, ascii, scan);
}

}  // namespace

uint8_t DisplayStatusAt(uint64_t nanoseconds) {
  uint64_t line = (nanoseconds / kLineNanoseconds) % kLinesPerFrame;
  uint64_t within_line = nanoseconds % kLineNanoseconds;
  uint8_t status = 0xF0;  // unused bits read high
  if (line >= kVisibleLines) return status | kStatusVerticalRetrace | kStatusBlanking;
  if (within_line >= kVisibleLineNanoseconds) status |= kStatusBlanking;
  return status;
}

void MapPcPorts(Interpreter& in) {
  PortSpace& ports = in.ports;
  Interpreter* p = &in;

  // CRT controller: an index register and the register it selects. Every
  // register reads back what was last written to it.
  ports.Map(
      kCrtcIndexPort, kCrtcDataPort,
      [p](uint16_t port) -> uint8_t {
        PcPortState& s = p->machine.ports;
        if (port == kCrtcIndexPort) return s.crtc_index;
        return s.crtc[s.crtc_index % s.crtc.size()];
      },
      [p](uint16_t port, uint8_t value) {
        PcPortState& s = p->machine.ports;
        if (port == kCrtcIndexPort) {
          s.crtc_index = value & 0x1F;
        } else {
          s.crtc[s.crtc_index % s.crtc.size()] = value;
        }
      });

  // Mode and colour select are write-only on the adapter; what is written
  // is kept where the BIOS keeps its copy, which the frontends show.
  ports.Map(
      kCrtModePort, kColourSelectPort, [](uint16_t) -> uint8_t { return 0xFF; },
      [p](uint16_t port, uint8_t value) {
        uint16_t field = port == kCrtModePort ? bda::kCrtModeRegister : bda::kCrtPalette;
        p->memory.Write(kBiosDataSegment, field, value);
      });

  ports.Map(
      kDisplayStatusPort, kDisplayStatusPort,
      [](uint16_t) -> uint8_t { return DisplayStatusAt(MonotonicNanoseconds()); },
      [](uint16_t, uint8_t) {});

  // Keyboard controller: 60h the scan code of the newest key, 64h the
  // status (bit 0: a key is waiting; bit 1, input buffer full, stays 0 so
  // a command may always be written).
  ports.Map(
      0x60, 0x60, [p](uint16_t) -> uint8_t { return LastScanCode(*p); },
      [p](uint16_t, uint8_t value) { p->machine.ports.keyboard_command = value; });
  ports.Map(
      0x64, 0x64,
      [p](uint16_t) -> uint8_t { return KeyWaitingInBuffer(*p) ? 0x1C | 0x01 : 0x1C; },
      [](uint16_t, uint8_t) {});

  // Interrupt controller: 20h takes end-of-interrupt commands and reads no
  // request in service; 21h is the mask register.
  ports.Map(
      0x20, 0x21,
      [p](uint16_t port) -> uint8_t { return port == 0x21 ? p->machine.ports.interrupt_mask : 0; },
      [p](uint16_t port, uint8_t value) {
        if (port == 0x21) p->machine.ports.interrupt_mask = value;
      });
}

}  // namespace zz::platform
