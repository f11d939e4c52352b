/*
 * Translates one SDL key press at a time into a PC scan code with or without a character, keeping
 * no state between calls. MapWindowKey tries its cases in a fixed order, and the first that fits
 * decides: break and print keys, lone modifiers, function keys, cursor keys, Alt, Ctrl, then plain
 * keys. A true result means that the key is complete; a false one with text_scan set means that
 * its character is still to come as text, and the caller keeps the scan code for it. On false the
 * key may be partly filled and must not be used.
 */
#include "platform/window_keys.h"

#include <SDL.h>

#include "platform/pc_keys.h"

namespace zz::platform {

namespace {

struct ScanPair {
  SDL_Scancode sdl;
  uint8_t pc;
};

// Several SDL keys share a PC code, such as keypad 7 and Home with 47h, or the two Enter keys with
// 1Ch. The PC code alone therefore cannot tell them apart, and MapWindowKey also looks at the SDL
// code.
constexpr ScanPair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSBACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_RALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_LEFT, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_END, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_DELETE, 0x53}, {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
};

// Relies on SDL numbering the keypad's 1 to 9, 0 and period in one run.
bool IsKeypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD; }

// The cursor and editing keys: their extended codes, plain and with Ctrl.
struct EditKey {
  // A ctrl value of 0 means that the key gives nothing with Ctrl.
  uint8_t scan, ctrl;
};
// On false k is left unset, so it may be read only after a true result.
bool EditingKey(uint8_t pc, EditKey& k) {
  switch (pc) {
    case 0x47: k = {0x47, 0x77}; return true;  // Home
    case 0x48: k = {0x48, 0x00}; return true;  // Up
    case 0x49: k = {0x49, 0x84}; return true;  // PgUp
    case 0x4B: k = {0x4B, 0x73}; return true;  // Left
    case 0x4C: k = {0x4C, 0x00}; return true;  // keypad 5
    case 0x4D: k = {0x4D, 0x74}; return true;  // Right
    case 0x4F: k = {0x4F, 0x75}; return true;  // End
    case 0x50: k = {0x50, 0x00}; return true;  // Down
    case 0x51: k = {0x51, 0x76}; return true;  // PgDn
    case 0x52: k = {0x52, 0x00}; return true;  // Ins
    case 0x53: k = {0x53, 0x00}; return true;  // Del
    default: return false;
  }
}

// Ctrl with a key that has a control character: letters give 1..26.
uint8_t CtrlCharacter(SDL_Scancode s) {
  // SDL numbers the letters in one run, so C gives 3 and Z gives 26.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<uint8_t>(1 + (s - SDL_SCANCODE_A));
  switch (s) {
    case SDL_SCANCODE_LEFTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x1C;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1D;
    case SDL_SCANCODE_6: return 0x1E;
    case SDL_SCANCODE_MINUS: return 0x1F;
    case SDL_SCANCODE_RETURN: return 0x0A;
    case SDL_SCANCODE_BACKSPACE: return 0x7F;
    // FFh marks a key without a control character; the real results go no higher than 7Fh.
    default: return 0xFF;
  }
}

}  // namespace

uint8_t PcScanCode(int sdl_scancode) {
  for (const ScanPair& p : kScanCodes) {
    if (p.sdl == sdl_scancode) return p.pc;
  }
  // No entry of the table has the code 0, so it can stand for an unknown key.
  return 0;
}

// Insert comes as a separate argument because it is a toggled state that the caller keeps, not one
// of the event's modifiers.
uint8_t ShiftByte(const KeyModifiers& m, bool insert) {
  return static_cast<uint8_t>((m.right_shift ? shift::kRightShift : 0) | (m.left_shift ? shift::kLeftShift : 0) |
                              (m.ctrl ? shift::kCtrl : 0) | (m.alt ? shift::kAlt : 0) |
                              (m.num_lock ? shift::kNumLock : 0) | (m.caps_lock ? shift::kCapsLock : 0) |
                              (insert ? shift::kInsert : 0));
}

bool MapWindowKey(int sdl_scancode, const KeyModifiers& m, HostKey& key, uint8_t& text_scan) {
  auto s = static_cast<SDL_Scancode>(sdl_scancode);
  // Both results are reset first, so no value from an earlier press survives an early return.
  text_scan = 0;
  key = HostKey{};
  bool shifted = m.left_shift || m.right_shift;
  key.shift = ShiftByte(m, false);
  // Pause and Print Screen are not in kScanCodes, so they must be handled before the lookup, which
  // would reject them.
  if (s == SDL_SCANCODE_PAUSE) {
    if (m.ctrl) {
      key.ctrl_break = true;
      key.scan = 0x46;
    } else {
      key.pause = true;
    }
    return true;
  }
  if (s == SDL_SCANCODE_PRINTSCREEN && m.ctrl) {
    key.scan = 0x72;  // printer echo on or off
    return true;
  }
  if (s == SDL_SCANCODE_PRINTSCREEN && shifted) {
    key.scan = 0x37;
    key.print_screen = true;
    return true;
  }
  // Must come before the switch below, which drops Scroll Lock as a key that gives nothing by
  // itself.
  if (s == SDL_SCANCODE_SCROLLLOCK && m.ctrl) {
    key.ctrl_break = true;
    key.scan = 0x46;
    return true;
  }
  uint8_t pc = PcScanCode(s);
  if (pc == 0) return false;
  switch (s) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
      return false;
    default: break;
  }
  key.scan = pc;
  // Function keys, F11 and F12 after F10 (their make codes are 57h, 58h).
  if ((pc >= 0x3B && pc <= 0x44) || pc == 0x57 || pc == 0x58) {
    // F1 (3Bh) gives 0, F10 (44h) gives 9, F11 (57h) gives 10 and F12 gives 11. The sum in the
    // call below needs PcKey to list the function keys in this order.
    int n = pc <= 0x44 ? pc - 0x3B : 10 + pc - 0x57;
    uint8_t modifiers = static_cast<uint8_t>((shifted ? kModShift : 0) | (m.ctrl ? kModCtrl : 0) |
                                             (m.alt ? kModAlt : 0));
    key.scan = PcSpecialKey(static_cast<PcKey>(static_cast<int>(PcKey::kF1) + n), modifiers).scan;
    return true;
  }
  // Cursor keys, and the keypad's digits without Num Lock (or with Shift).
  EditKey edit;
  bool keypad_digit = IsKeypad(s) && s != SDL_SCANCODE_KP_ENTER && s != SDL_SCANCODE_KP_PLUS &&
                      s != SDL_SCANCODE_KP_MINUS && s != SDL_SCANCODE_KP_MULTIPLY && s != SDL_SCANCODE_KP_DIVIDE;
  // Num Lock and Shift cancel each other: with both off or both on, keypad 7 is Home. With just
  // one of them it goes on to the cases below and, without Alt or Ctrl, ends as text.
  if (EditingKey(pc, edit) && (!keypad_digit || m.num_lock == shifted)) {
    if (pc == 0x4C && !m.ctrl) return false;  // keypad 5 alone gives nothing
    key.scan = m.ctrl ? edit.ctrl : edit.scan;
    // Ctrl+Up, for example, has no code and is dropped here.
    if (key.scan == 0) return false;
    return true;
  }
  // Tested before Ctrl, so Ctrl and Alt held together count as Alt.
  if (m.alt) {
    if (pc >= 0x02 && pc <= 0x0D) {  // Alt+1..0, - and =: 78h-83h
      // The 1 key (02h) gives 78h, 0 (0Bh) gives 81h and = (0Dh) gives 83h.
      key.scan = static_cast<uint8_t>(0x78 + (pc - 0x02));
      return true;
    }
    // The three letter rows, Q to P, A to L and Z to M, keep their own scan code and get no
    // character.
    if ((pc >= 0x10 && pc <= 0x19) || (pc >= 0x1E && pc <= 0x26) || (pc >= 0x2C && pc <= 0x32)) return true;
    if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) return false;  // the window's own
    return false;
  }
  if (m.ctrl) {
    // Needs its own case, because CtrlCharacter knows no 2 and would report FFh.
    if (s == SDL_SCANCODE_2) {  // Ctrl+2 is the NUL character
      return true;
    }
    uint8_t c = CtrlCharacter(s);
    if (c == 0xFF) return false;
    key.ascii = c;
    return true;
  }
  switch (s) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: key.ascii = 0x0D; return true;
    case SDL_SCANCODE_BACKSPACE: key.ascii = 0x08; return true;
    case SDL_SCANCODE_ESCAPE: key.ascii = 0x1B; return true;
    case SDL_SCANCODE_TAB:
      // Shift+Tab is told from Tab by having no character, only the scan code 0Fh.
      key.ascii = shifted ? 0 : 0x09;
      return true;
    default: break;
  }
  // A printable key: its character arrives as text.
  text_scan = pc;
  // For the A key text_scan is now 1Eh, while the text event supplies "a" or "A" as the keyboard
  // layout and Shift decide.
  return false;
}

}  // namespace zz::platform
