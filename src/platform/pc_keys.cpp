#include "platform/pc_keys.h"

#include <array>

namespace zz::platform {

namespace {

// Scan codes of the main keys of a US keyboard, by the ASCII they type, and
// whether typing that character needs Shift.
struct MainKey {
  uint8_t scan = 0;
  bool shifted = false;
};

constexpr std::array<MainKey, 128> kMainKeys = [] {
  std::array<MainKey, 128> t{};
  auto row = [&t](const char* plain, const char* shifted, uint8_t first) {
    for (int i = 0; plain[i] != 0; ++i) {
      t[static_cast<uint8_t>(plain[i])] = {static_cast<uint8_t>(first + i), false};
      t[static_cast<uint8_t>(shifted[i])] = {static_cast<uint8_t>(first + i), true};
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
  t[' '] = {0x39, false};
  return t;
}();

// Per special key: character and scan code plain, then the scan code with
// Shift, Ctrl and Alt (0: as plain).
struct SpecialCodes {
  uint8_t ascii, scan, shift_scan, ctrl_scan, alt_scan;
};

constexpr SpecialCodes kSpecial[] = {
    {0x1B, 0x01, 0, 0, 0},     // Esc
    {0x08, 0x0E, 0, 0, 0},     // Backspace (Ctrl: character 7Fh)
    {0x09, 0x0F, 0, 0, 0},     // Tab (Shift: character 0)
    {0x0D, 0x1C, 0, 0, 0},     // Enter (Ctrl: character 0Ah)
    {0, 0x48, 0, 0, 0},        // Up
    {0, 0x50, 0, 0, 0},        // Down
    {0, 0x4B, 0, 0x73, 0},     // Left
    {0, 0x4D, 0, 0x74, 0},     // Right
    {0, 0x47, 0, 0x77, 0},     // Home
    {0, 0x4F, 0, 0x75, 0},     // End
    {0, 0x49, 0, 0x84, 0},     // PgUp
    {0, 0x51, 0, 0x76, 0},     // PgDn
    {0, 0x52, 0, 0, 0},        // Ins
    {0, 0x53, 0, 0, 0},        // Del
};

constexpr uint8_t kFirstFunctionKey = static_cast<uint8_t>(PcKey::kF1);

}  // namespace

HostKey PcSpecialKey(PcKey key, uint8_t modifiers) {
  HostKey out;
  out.shift = modifiers;
  uint8_t index = static_cast<uint8_t>(key);
  if (index >= kFirstFunctionKey) {
    uint8_t n = static_cast<uint8_t>(index - kFirstFunctionKey);
    // The BIOS looks at Alt first, then Ctrl, then Shift. F1-F10 have a
    // block of ten codes for each; F11 and F12 came later, a pair each.
    int form = (modifiers & kModAlt) ? 3 : (modifiers & kModCtrl) ? 2 : (modifiers & kModShift) ? 1 : 0;
    static constexpr uint8_t kFirstTen[] = {0x3B, 0x54, 0x5E, 0x68};
    out.scan = n < 10 ? static_cast<uint8_t>(kFirstTen[form] + n) : static_cast<uint8_t>(0x85 + 2 * form + n - 10);
    return out;
  }
  const SpecialCodes& c = kSpecial[index];
  out.ascii = c.ascii;
  out.scan = c.scan;
  if ((modifiers & kModAlt) && c.alt_scan != 0) {
    out.scan = c.alt_scan;
  } else if (modifiers & kModCtrl) {
    if (c.ctrl_scan != 0) out.scan = c.ctrl_scan;
    if (key == PcKey::kBackspace) out.ascii = 0x7F;
    if (key == PcKey::kEnter) out.ascii = 0x0A;
  } else if (modifiers & kModShift) {
    if (c.shift_scan != 0) out.scan = c.shift_scan;
    if (key == PcKey::kTab) out.ascii = 0;
  }
  return out;
}

HostKey PcCharacterKey(uint8_t c, uint8_t modifiers) {
  switch (c) {
    case 0x08:
    case 0x7F: return PcSpecialKey(PcKey::kBackspace, modifiers);
    case 0x09: return PcSpecialKey(PcKey::kTab, modifiers);
    case 0x0D: return PcSpecialKey(PcKey::kEnter, modifiers);
    case 0x0A: return PcSpecialKey(PcKey::kEnter, modifiers | kModCtrl);
    case 0x1B: return PcSpecialKey(PcKey::kEscape, modifiers);
    default: break;
  }
  HostKey out;
  out.shift = modifiers;
  if (c < 0x20) {
    // Ctrl with a key: letters, and the few others the PC gives codes for.
    out.shift |= kModCtrl;
    switch (c) {
      case 0x00: out.scan = 0x03; return out;  // Ctrl+2 (Ctrl+@)
      case 0x1C: out.ascii = c; out.scan = 0x2B; return out;  // Ctrl+backslash
      case 0x1D: out.ascii = c; out.scan = 0x1B; return out;  // Ctrl+]
      case 0x1E: out.ascii = c; out.scan = 0x07; return out;  // Ctrl+6
      case 0x1F: out.ascii = c; out.scan = 0x0C; return out;  // Ctrl+-
      default: break;
    }
    out.ascii = c;
    out.scan = kMainKeys['a' + c - 1].scan;
    return out;
  }
  if (c >= 0x80) {
    // Characters beyond ASCII come from the numeric pad with Alt: scan 0.
    out.ascii = c;
    return out;
  }
  const MainKey& k = kMainKeys[c];
  if (k.shifted) out.shift |= kModShift;
  out.scan = k.scan;
  if (modifiers & kModAlt) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) return out;  // character 0, the letter's scan code
    if (c >= '1' && c <= '9') { out.scan = static_cast<uint8_t>(0x78 + c - '1'); return out; }
    if (c == '0') { out.scan = 0x81; return out; }
    if (c == '-') { out.scan = 0x82; return out; }
    if (c == '=') { out.scan = 0x83; return out; }
  }
  out.ascii = c;
  return out;
}

HostKey PcBreakKey() {
  HostKey out;
  out.scan = 0x46;
  out.shift = kModCtrl;
  out.ctrl_break = true;
  return out;
}

}  // namespace zz::platform
