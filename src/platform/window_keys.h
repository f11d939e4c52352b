// The window's keyboard: SDL's physical keys (scan codes) and modifiers
// turned into the PC's pairs of character and scan code, as the BIOS
// reports them (F1 = 0/3Bh, Up = 0/48h, Alt+A = 0/1Eh, Ctrl+Left = 0/73h),
// so that programs see the same codes as from the terminal. Used by the
// window frontend; stands alone for its tests.
#pragma once

#include <cstdint>

#include "platform/frontend.h"

namespace zz::platform {

// Modifier state of a key event, independent of SDL's bit values.
struct KeyModifiers {
  bool left_shift = false, right_shift = false;
  bool ctrl = false, alt = false;
  bool num_lock = false, caps_lock = false;
};

// The PC scan code of an SDL scan code (0: the PC keyboard has no such key).
uint8_t PcScanCode(int sdl_scancode);

// What a key press gives when its character does not come as text: keys
// without a character (F1, arrows), Ctrl and Alt combinations, Enter, Tab,
// Backspace, Escape, the keypad without Num Lock, Ctrl+Break and Pause.
// Returns false when the press gives nothing by itself: a modifier alone,
// or a key whose character arrives as text input (then `text_scan` is the
// scan code that goes with that text).
bool MapWindowKey(int sdl_scancode, const KeyModifiers& mods, HostKey& key, uint8_t& text_scan);

// The BIOS shift-state byte (40:17h) for these modifiers.
uint8_t ShiftByte(const KeyModifiers& mods, bool insert);

}  // namespace zz::platform
