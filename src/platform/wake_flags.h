// Bits of the interpreter's atomic event flag. Host threads and interrupt-
// like sources only OR their bit in (fetch_or, relaxed); the statement loop
// sees the flag nonzero, clears it and polls every source.
#pragma once

#include <cstdint>

namespace zz::platform {

constexpr uint8_t kWakeKeyboard = 0x01;  // a key, Break or the interrupt key
constexpr uint8_t kWakeTimer = 0x02;     // timer ticks (sound, ON TIMER, PLAY)
constexpr uint8_t kWakeFrontend = 0x04;  // keys wait or a redraw is due
constexpr uint8_t kWakeSerial = 0x08;    // serial data or line changes
constexpr uint8_t kWakePacing = 0x10;    // execution pacing (--speed)

}  // namespace zz::platform
