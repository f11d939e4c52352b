// A frontend shows the emulated display and feeds the emulated keyboard:
// the terminal (ncursesw), the window (SDL2), or none (headless tests and
// batch runs). It reads video memory and the BIOS data area and nothing
// else of the interpreter, which in turn cannot tell which one is attached.
// Every call is made on the interpreter's thread; a frontend that needs a
// thread of its own (a reader, a redraw ticker) only sets the wake flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wake_flags.h"

namespace zz::platform {

class AddressSpace;

// A key as the keyboard hardware would report it: the BIOS pair (character,
// 0 for an extended key, and scan code) and the shift state of the BIOS data
// area byte 40:17h at the moment it was pressed.
struct HostKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
  bool ctrl_break = false;  // Ctrl+Break (or the host's interrupt key)
  bool pause = false;       // the Pause key
  bool print_screen = false;  // Shift+PrtSc
  bool operator==(const HostKey&) const = default;
};

// Bits of 40:17h, the BIOS shift-state byte.
namespace shift {
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
}  // namespace shift

// Joystick and light pen as a frontend can offer them (a game controller,
// the mouse in the window).
struct PointerState {
  bool joystick_present = false;
  uint8_t stick[4] = {};   // A x, A y, B x, B y, 1-200 with the centre near 100
  uint8_t buttons = 0;     // bit n: trigger n (A1, B1, A2, B2) held
  uint8_t pressed = 0;     // bit n: trigger n pressed since the last read
  bool pen_present = false;
  bool pen_down = false;
  uint16_t pen_x = 0, pen_y = 0;  // pixel of the displayed mode
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Takes over the display (alternate screen, window). On failure returns
  // false with a message for standard error.
  virtual bool Open(std::string& error) = 0;
  // Gives the display back as the user had it; idempotent, and safe to call
  // from a fatal-signal path after Open.
  virtual void Close() = 0;
  // Around a child program (SHELL): the display is the user's meanwhile.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Shows the displayed page from video memory and the BIOS data area (mode,
  // page start, cursor position and shape, palette). Called often: the
  // frontend draws at most about 60 times a second unless `now` is set
  // (the interpreter is about to wait for a key, or is ending).
  virtual void Refresh(const AddressSpace& memory, bool now) = 0;
  // Appends the keys typed since the last call.
  virtual void TakeKeys(std::vector<HostKey>& keys) = 0;
  // Blocks until a key may be waiting or `timeout_ms` has passed.
  virtual void WaitForInput(int timeout_ms) = 0;
  // The user closed the window: the interpreter ends as SYSTEM does.
  virtual bool CloseRequested() const { return false; }
  // Joystick and pen as they are now; `pressed` bits are cleared by the read.
  virtual void ReadPointers(PointerState& state) { state = PointerState{}; }
  // The flag the frontend ORs kWakeFrontend into when keys wait or a redraw
  // is due (nullptr: stop).
  virtual void SetWakeFlag(std::atomic<uint8_t>* flag) = 0;
};

}  // namespace zz::platform
