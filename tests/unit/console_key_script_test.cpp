// Key-script names: each named key becomes the BIOS pair and shift state a
// keyboard would give, and a name the script does not know is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/frontend.h"

namespace zz::testing {
namespace {

using console::KeyStroke;
namespace shift = platform::shift;

struct NamedCase {
  const char* script;
  KeyStroke key;
};

TEST(KeyScript, NamedKeysGiveTheirBiosPairs) {
  const NamedCase cases[] = {
      {"{F1}", {0, 0x3B, 0, 0}},
      {"{F10}", {0, 0x44, 0, 0}},
      {"{SHIFT+F1}", {0, 0x54, 0, shift::kLeftShift}},
      {"{SHIFT+F10}", {0, 0x5D, 0, shift::kLeftShift}},
      {"{CTRL+F1}", {0, 0x5E, 0, shift::kCtrl}},
      {"{CTRL+F10}", {0, 0x67, 0, shift::kCtrl}},
      {"{ALT+F1}", {0, 0x68, 0, shift::kAlt}},
      {"{ALT+F10}", {0, 0x71, 0, shift::kAlt}},
      {"{ALT+A}", {0, 0x1E, 0, shift::kAlt}},
      {"{alt+p}", {0, 0x19, 0, shift::kAlt}},
      {"{ALT+Z}", {0, 0x2C, 0, shift::kAlt}},
      {"{CTRL+C}", {3, 0x2E, 0, shift::kCtrl}},
      {"{PAUSE}", {0, 0x45, KeyStroke::kPause, shift::kCtrl}},
      {"{CTRL+BREAK}", {0, 0x46, KeyStroke::kBreak, shift::kCtrl}},
      {"{UP}", {0, 0x48, 0, 0}},
      {"{CTRL+PGDN}", {0, 0x76, 0, shift::kCtrl}},
      {"{ENTER}", {13, 0x1C, 0, 0}},
      {"\n", {13, 0x1C, 0, 0}},
      {"{BKSP}", {8, 0x0E, 0, 0}},
      // Text is typed on the keys of a US keyboard, Shift held where the
      // character needs it.
      {"a", {'a', 0x1E, 0, 0}},
      {"A", {'A', 0x1E, 0, shift::kLeftShift}},
      {"?", {'?', 0x35, 0, shift::kLeftShift}},
      {"\\", {'\\', 0x2B, 0, 0}},
      {"\t", {9, 0x0F, 0, 0}},
      {"\x01", {1, 0x1E, 0, shift::kCtrl}},
      // Characters beyond the keys come from the keypad with Alt: scan 0.
      // The house sign (7Fh) stays a character, not the Backspace of DEL.
      {"\u00e9", {0x82, 0, 0, 0}},
      {"\u2302", {0x7F, 0, 0, 0}},
  };
  for (const NamedCase& c : cases) {
    std::vector<KeyStroke> keys;
    ASSERT_FALSE(console::ParseKeyScript(c.script, keys)) << c.script;
    ASSERT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(keys[0], c.key) << c.script;
  }
}

TEST(KeyScript, UnknownNamesAreRefused) {
  for (const char* script : {"{F0}", "{F11}", "{SHIFT+F11}", "{ALT+F0}", "{ALT+1}", "{CTRL+}", "{ALTA}",
                             "{}", "{PAUSE", "X{NOKEY}"}) {
    std::vector<KeyStroke> keys;
    EXPECT_TRUE(console::ParseKeyScript(script, keys)) << script;
  }
}

}  // namespace
}  // namespace zz::testing
