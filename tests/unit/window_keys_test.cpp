// The window's keys as the PC's BIOS reports them: a table of presses and
// the character and scan code each must give.
#ifdef ZZ_HAVE_WINDOW
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window_keys.h"

namespace zz::platform {
namespace {

// Checks how MapWindowKey turns a physical key plus modifier state into a BIOS character and scan
// code, calling it directly with no window or event loop. A true return means the key is complete
// in the HostKey; a false one leaves the press to text input or gives nothing, as with Shift
// alone. The table covers both outcomes, and the later tests cover what it leaves out: the scan
// code passed back for text keys, the Pause flags and the shift state byte.
struct KeyCase {
  const char* name;
  SDL_Scancode key;
  KeyModifiers mods;
  bool gives;
  uint8_t ascii, scan;
};

KeyModifiers Plain() { return {}; }
// Sets the left key only, so ShiftByte must answer with kLeftShift and no other bit.
KeyModifiers Shift() { KeyModifiers m; m.left_shift = true; return m; }
KeyModifiers Ctrl() { KeyModifiers m; m.ctrl = true; return m; }
KeyModifiers Alt() { KeyModifiers m; m.alt = true; return m; }
KeyModifiers NumLock() { KeyModifiers m; m.num_lock = true; return m; }

TEST(WindowKeys, GiveTheBiosPairs) {
  // An ascii of 0 means the scan code alone identifies the key. Ctrl with a letter gives the
  // letter's place in the alphabet and keeps the key's own scan code: Z is 26 with 0x2C. F1 to F10
  // run on from a base for each modifier, so plain F10 is 0x3B + 9 = 0x44; F11 and F12 lie outside
  // those runs.
  const KeyCase cases[] = {
      {"F1", SDL_SCANCODE_F1, Plain(), true, 0, 0x3B},
      {"F10", SDL_SCANCODE_F10, Plain(), true, 0, 0x44},
      {"Shift+F1", SDL_SCANCODE_F1, Shift(), true, 0, 0x54},
      {"Ctrl+F2", SDL_SCANCODE_F2, Ctrl(), true, 0, 0x5F},
      {"Alt+F10", SDL_SCANCODE_F10, Alt(), true, 0, 0x71},
      {"F11", SDL_SCANCODE_F11, Plain(), true, 0, 0x85},
      {"F12", SDL_SCANCODE_F12, Plain(), true, 0, 0x86},
      {"Shift+F11", SDL_SCANCODE_F11, Shift(), true, 0, 0x87},
      {"Ctrl+F12", SDL_SCANCODE_F12, Ctrl(), true, 0, 0x8A},
      {"Alt+F11", SDL_SCANCODE_F11, Alt(), true, 0, 0x8B},
      {"Alt+F12", SDL_SCANCODE_F12, Alt(), true, 0, 0x8C},
      {"Up", SDL_SCANCODE_UP, Plain(), true, 0, 0x48},
      {"Down", SDL_SCANCODE_DOWN, Plain(), true, 0, 0x50},
      {"Ctrl+Left", SDL_SCANCODE_LEFT, Ctrl(), true, 0, 0x73},
      {"Ctrl+Right", SDL_SCANCODE_RIGHT, Ctrl(), true, 0, 0x74},
      {"Ctrl+Home", SDL_SCANCODE_HOME, Ctrl(), true, 0, 0x77},
      {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, Ctrl(), true, 0, 0x84},
      {"Del", SDL_SCANCODE_DELETE, Plain(), true, 0, 0x53},
      {"keypad 7 without Num Lock", SDL_SCANCODE_KP_7, Plain(), true, 0, 0x47},
      {"keypad 7 with Num Lock is text", SDL_SCANCODE_KP_7, NumLock(), false, 0, 0},
      {"Alt+A", SDL_SCANCODE_A, Alt(), true, 0, 0x1E},
      {"Alt+M", SDL_SCANCODE_M, Alt(), true, 0, 0x32},
      {"Alt+1", SDL_SCANCODE_1, Alt(), true, 0, 0x78},
      {"Alt+=", SDL_SCANCODE_EQUALS, Alt(), true, 0, 0x83},
      {"Ctrl+A", SDL_SCANCODE_A, Ctrl(), true, 1, 0x1E},
      {"Ctrl+Z", SDL_SCANCODE_Z, Ctrl(), true, 26, 0x2C},
      {"Ctrl+C", SDL_SCANCODE_C, Ctrl(), true, 3, 0x2E},
      {"Ctrl+Enter", SDL_SCANCODE_RETURN, Ctrl(), true, 0x0A, 0x1C},
      {"Ctrl+2", SDL_SCANCODE_2, Ctrl(), true, 0, 0x03},
      {"Enter", SDL_SCANCODE_RETURN, Plain(), true, 0x0D, 0x1C},
      {"Backspace", SDL_SCANCODE_BACKSPACE, Plain(), true, 0x08, 0x0E},
      {"Escape", SDL_SCANCODE_ESCAPE, Plain(), true, 0x1B, 0x01},
      {"Tab", SDL_SCANCODE_TAB, Plain(), true, 0x09, 0x0F},
      {"Shift+Tab", SDL_SCANCODE_TAB, Shift(), true, 0, 0x0F},
      {"a is text", SDL_SCANCODE_A, Plain(), false, 0, 0},
      {"Shift alone", SDL_SCANCODE_LSHIFT, Shift(), false, 0, 0},
  };
  for (const KeyCase& c : cases) {
    // Declared inside the loop so that no row can pass on values left by the one before.
    HostKey key;
    uint8_t text_scan = 0;
    bool gives = MapWindowKey(c.key, c.mods, key, text_scan);
    EXPECT_EQ(gives, c.gives) << c.name;
    // Rows that expect false hold zeros only as filler, so the pair is compared only after a true
    // return.
    if (gives) {
      EXPECT_EQ(key.ascii, c.ascii) << c.name;
      EXPECT_EQ(key.scan, c.scan) << c.name;
    }
  }
}

TEST(WindowKeys, TextKeysCarryTheirScanCode) {
  HostKey key;
  uint8_t text_scan = 0;
  EXPECT_FALSE(MapWindowKey(SDL_SCANCODE_Q, KeyModifiers{}, key, text_scan));
  EXPECT_EQ(text_scan, 0x10);
  // The same 0x47 that the table expects without Num Lock, but here it arrives through text_scan.
  EXPECT_FALSE(MapWindowKey(SDL_SCANCODE_KP_7, NumLock(), key, text_scan));
  EXPECT_EQ(text_scan, 0x47);
  EXPECT_FALSE(MapWindowKey(SDL_SCANCODE_SPACE, KeyModifiers{}, key, text_scan));
  EXPECT_EQ(text_scan, 0x39);
}

TEST(WindowKeys, BreakAndPause) {
  HostKey key;
  uint8_t text_scan = 0;
  ASSERT_TRUE(MapWindowKey(SDL_SCANCODE_PAUSE, Ctrl(), key, text_scan));
  EXPECT_TRUE(key.ctrl_break);
  // Reuses the key that still has ctrl_break set, so the check below also proves that the call
  // clears the old flag.
  ASSERT_TRUE(MapWindowKey(SDL_SCANCODE_PAUSE, Plain(), key, text_scan));
  EXPECT_TRUE(key.pause);
  EXPECT_FALSE(key.ctrl_break);
  // Insert is passed apart from the modifiers and adds its own bit to theirs.
  EXPECT_EQ(ShiftByte(Ctrl(), true), shift::kCtrl | shift::kInsert);
  EXPECT_EQ(ShiftByte(Shift(), false), shift::kLeftShift);
}

}  // namespace
}  // namespace zz::platform
#endif
