// The PC keyboard as its BIOS reports keys: the (character, scan code) pair
// of every key a host can tell apart, under Shift, Ctrl and Alt. Frontends
// turn what their host reports into these, so a program sees the same codes
// whichever frontend shows it.
#pragma once

#include <cstdint>

#include "platform/frontend.h"

namespace zz::platform {

// Keys that type no character of their own.
enum class PcKey : uint8_t {
  kEscape, kBackspace, kTab, kEnter,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kF11, kF12,  // the later keyboards' two more (extended codes 85h-8Ch)
};

// Modifier bits as held while a key is pressed (the 40:17h shift bits).
constexpr uint8_t kModShift = shift::kLeftShift;
constexpr uint8_t kModCtrl = shift::kCtrl;
constexpr uint8_t kModAlt = shift::kAlt;

// The BIOS pair of `key` under `modifiers`. A combination the BIOS has no
// code for gives the key's plain code; the shift byte still tells the
// modifiers.
HostKey PcSpecialKey(PcKey key, uint8_t modifiers);

// A character typed at the host (code page 437, control characters as
// Ctrl with a key), with the modifiers the host reported beyond the ones
// the character implies (Alt from an escape prefix). Letters, digits and
// punctuation of the US layout get their scan codes; Alt with a letter,
// digit, '-' or '=' gives the extended Alt code.
HostKey PcCharacterKey(uint8_t character, uint8_t modifiers = 0);

// Ctrl+Break, the key that stops a running program.
HostKey PcBreakKey();

}  // namespace zz::platform
