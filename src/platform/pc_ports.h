// The PC devices whose ports no other subsystem owns: the display
// adapter's CRT controller, mode, colour-select and status registers
// (3D4h-3DAh), the keyboard controller (60h, 64h) and the interrupt
// controller (20h, 21h). Start-up maps them into the port space; INP, OUT,
// WAIT and machine code reach them there.
#pragma once

#include <array>
#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::platform {

struct PcPortState {
  uint8_t crtc_index = 0;
  std::array<uint8_t, 32> crtc{};
  uint8_t interrupt_mask = 0xBC;  // timer, keyboard and both diskette lines enabled
  uint8_t keyboard_command = 0;   // last byte sent to the keyboard
  // The scan code of an extended key that the next DOS character read
  // returns (the read before it gave 0).
  uint8_t dos_pending_scan = 0;
};

constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kCrtModePort = 0x3D8;
constexpr uint16_t kColourSelectPort = 0x3D9;
constexpr uint16_t kDisplayStatusPort = 0x3DA;

// Display status bits: 0 while the beam is blanked (between lines or in
// the vertical retrace), 3 during the vertical retrace.
constexpr uint8_t kStatusBlanking = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// The status register at a moment of the host's monotonic clock
// (nanoseconds): 60 frames a second of 262 lines, the last 22 of them the
// vertical retrace.
uint8_t DisplayStatusAt(uint64_t nanoseconds);

void MapPcPorts(Interpreter& in);

}  // namespace zz::platform
