// What the terminal sends, through ncurses' decoding, becomes the PC's keys
// with the BIOS codes a program reads.
#include <vector>

#include "curses_fixture.h"
#include "platform/pc_keys.h"
#include "platform/terminal_keys.h"

namespace {

using zz::platform::HostKey;
using zz::platform::TerminalKeyDecoder;
namespace shift = zz::platform::shift;

// Feeds raw terminal bytes to a curses window, lets a TerminalKeyDecoder read them and compares
// the keys with the ASCII code, scan code and shift state a PC keyboard would give. Both Decode
// overloads go through Type and then ReadAll; they differ in who owns the decoder, which matters
// where its settings or insert state are under test. The tables expect one key for a whole byte
// sequence, so a sequence split into several keys fails on the count.
HostKey Key(uint8_t ascii, uint8_t scan, uint8_t shift_state = 0) {
  HostKey k;
  k.ascii = ascii;
  k.scan = scan;
  k.shift = shift_state;
  return k;
}

std::string Describe(const std::vector<HostKey>& keys) {
  std::string s;
  char buf[64];
  for (const HostKey& k : keys) {
    std::snprintf(buf, sizeof buf, "{%02X/%02X shift %02X%s%s} ", k.ascii, k.scan, k.shift,
                  k.ctrl_break ? " break" : "", k.pause ? " pause" : "");
    s += buf;
  }
  return s;
}

class TerminalKeysTest : public CursesFixture {
 protected:
  std::vector<HostKey> Decode(const std::string& bytes, TerminalKeyDecoder& decoder) {
    Type(bytes);
    std::vector<HostKey> keys;
    bool resized = false;
    decoder.ReadAll(stdscr, keys, resized);
    return keys;
  }
  std::vector<HostKey> Decode(const std::string& bytes) {
    // A new decoder for each call starts with insert off, so a sequence decoded earlier can't
    // alter the shift state of the next one.
    TerminalKeyDecoder decoder;
    return Decode(bytes, decoder);
  }
};

struct Case {
  const char* what;
  std::string bytes;
  HostKey key;
};

TEST_F(TerminalKeysTest, EachSequenceGivesThePcKey) {
  const uint8_t S = shift::kLeftShift, C = shift::kCtrl, A = shift::kAlt;
  // In the xterm sequences the number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. So
  // 6 means Ctrl+Shift: F12 then has the Ctrl code 0x8A but keeps both shift bits. F1 to F10 count
  // up from a base for each modifier: Ctrl+F2 is 0x5E + 1, Alt+F10 is 0x68 + 9. Some literals are
  // split because a hex escape swallows every hex digit after it.
  const Case cases[] = {
      {"letter", "a", Key(0x61, 0x1E)},
      {"capital", "Q", Key(0x51, 0x10, S)},
      {"digit", "7", Key(0x37, 0x08)},
      {"shifted symbol", "*", Key(0x2A, 0x09, S)},
      {"space", " ", Key(0x20, 0x39)},
      {"Enter", "\r", Key(0x0D, 0x1C)},
      {"Ctrl+Enter (line feed)", "\n", Key(0x0A, 0x1C, C)},
      {"Tab", "\t", Key(0x09, 0x0F)},
      {"Shift+Tab", "\x1b[Z", Key(0, 0x0F, S)},
      {"Backspace as DEL", "\x7f", Key(0x08, 0x0E)},
      {"Backspace as BS", "\x08", Key(0x08, 0x0E)},
      {"Esc alone", "\x1b", Key(0x1B, 0x01)},
      {"Ctrl+A", "\x01", Key(0x01, 0x1E, C)},
      {"Ctrl+Z", "\x1a", Key(0x1A, 0x2C, C)},
      {"Ctrl+backslash", "\x1c", Key(0x1C, 0x2B, C)},
      {"F1", "\x1bOP", Key(0, 0x3B)},
      {"F5", "\x1b[15~", Key(0, 0x3F)},
      {"F10", "\x1b[21~", Key(0, 0x44)},
      {"Shift+F1", "\x1b[1;2P", Key(0, 0x54, S)},
      {"Ctrl+F2", "\x1b[1;5Q", Key(0, 0x5F, C)},
      {"Alt+F1", "\x1b[1;3P", Key(0, 0x68, A)},
      {"Alt+F10", "\x1b[21;3~", Key(0, 0x71, A)},
      // F11 and F12 with the codes of the later keyboards: a pair for each
      // of plain, Shift, Ctrl and Alt.
      {"F11", "\x1b[23~", Key(0, 0x85)},
      {"F12", "\x1b[24~", Key(0, 0x86)},
      {"Shift+F11", "\x1b[23;2~", Key(0, 0x87, S)},
      {"Shift+F12", "\x1b[24;2~", Key(0, 0x88, S)},
      {"Ctrl+F11", "\x1b[23;5~", Key(0, 0x89, C)},
      {"Ctrl+F12", "\x1b[24;5~", Key(0, 0x8A, C)},
      {"Alt+F11", "\x1b[23;3~", Key(0, 0x8B, A)},
      {"Alt+F12", "\x1b[24;3~", Key(0, 0x8C, A)},
      {"Ctrl+Shift+F12 as Ctrl", "\x1b[24;6~", Key(0, 0x8A, C | S)},
      {"Up", "\x1bOA", Key(0, 0x48)},
      {"Down", "\x1bOB", Key(0, 0x50)},
      {"Left", "\x1bOD", Key(0, 0x4B)},
      {"Right", "\x1bOC", Key(0, 0x4D)},
      {"Home", "\x1bOH", Key(0, 0x47)},
      {"End", "\x1bOF", Key(0, 0x4F)},
      {"PgUp", "\x1b[5~", Key(0, 0x49)},
      {"PgDn", "\x1b[6~", Key(0, 0x51)},
      {"Del", "\x1b[3~", Key(0, 0x53)},
      {"Shift+Left", "\x1b[1;2D", Key(0, 0x4B, S)},
      {"Shift+Up", "\x1b[1;2A", Key(0, 0x48, S)},
      {"Ctrl+Left", "\x1b[1;5D", Key(0, 0x73, C)},
      {"Ctrl+Right", "\x1b[1;5C", Key(0, 0x74, C)},
      {"Ctrl+Home", "\x1b[1;5H", Key(0, 0x77, C)},
      {"Ctrl+End", "\x1b[1;5F", Key(0, 0x75, C)},
      {"Ctrl+PgUp", "\x1b[5;5~", Key(0, 0x84, C)},
      {"Ctrl+PgDn", "\x1b[6;5~", Key(0, 0x76, C)},
      {"Alt+Left keeps the plain code", "\x1b[1;3D", Key(0, 0x4B, A)},
      {"Alt+A as an Esc prefix", "\x1b" "a", Key(0, 0x1E, A)},
      {"Alt+Shift+Z", "\x1bZ", Key(0, 0x2C, A | S)},
      {"Alt+1", "\x1b" "1", Key(0, 0x78, A)},
      {"Alt+0", "\x1b" "0", Key(0, 0x81, A)},
      {"Alt+=", "\x1b=", Key(0, 0x83, A)},
      {"Alt+Up as an Esc prefix", "\x1b\x1bOA", Key(0, 0x48, A)},
      {"UTF-8 letter as code page 437", "\xc3\xa9", Key(0x82, 0)},
      {"box-drawing character", "\xe2\x95\x90", Key(0xCD, 0)},
      {"character code page 437 lacks", "\xe2\x82\xac", Key('?', 0x35, S)},
  };
  for (const Case& c : cases) {
    std::vector<HostKey> keys = Decode(c.bytes);
    // The count is asserted first because keys[0] of an empty vector is undefined; a wrong count
    // ends the test, while a wrong key lets the remaining cases run.
    ASSERT_EQ(keys.size(), 1u) << c.what << ": " << Describe(keys);
    EXPECT_EQ(keys[0], c.key) << c.what << ": " << Describe(keys);
  }
}

TEST_F(TerminalKeysTest, InterruptKeysAreBreak) {
  std::vector<HostKey> keys = Decode("\x03");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0].ctrl_break);
  // 0x46 is the Scroll Lock key, which the PC keyboard pairs with Ctrl for Break; the ASCII code
  // is left unchecked.
  EXPECT_EQ(keys[0].scan, 0x46);
  // The user's own interrupt character (stty intr ^\) is Break as well.
  TerminalKeyDecoder own(0x1C);
  // The same byte is Ctrl+backslash to a default decoder, as the table above shows; the letter
  // after it proves that Break doesn't swallow or mark the following key.
  keys = Decode("\x1c" "a", own);
  ASSERT_EQ(keys.size(), 2u) << Describe(keys);
  EXPECT_TRUE(keys[0].ctrl_break);
  EXPECT_EQ(keys[1], Key(0x61, 0x1E));
}

TEST_F(TerminalKeysTest, CtrlSIsPause) {
  std::vector<HostKey> keys = Decode("\x13");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0].pause);
  EXPECT_EQ(keys[0].ascii, 0x13);
  EXPECT_EQ(keys[0].scan, 0x1F);
}

TEST_F(TerminalKeysTest, KeysArriveInOrderAndEscapesStaySeparate) {
  // Esc O P must fold into F1 without taking the c after it. A pair of Esc acts as an Alt prefix
  // when a sequence follows, as in Alt+Up above.
  std::vector<HostKey> keys = Decode("ab\x1bOPc\x1b\x1b");
  ASSERT_EQ(keys.size(), 6u) << Describe(keys);
  EXPECT_EQ(keys[0], Key(0x61, 0x1E));
  EXPECT_EQ(keys[1], Key(0x62, 0x30));
  EXPECT_EQ(keys[2], Key(0, 0x3B));
  EXPECT_EQ(keys[3], Key(0x63, 0x2E));
  // Esc twice, nothing after: two Esc keys, not Alt+Esc.
  EXPECT_EQ(keys[4], Key(0x1B, 0x01));
  EXPECT_EQ(keys[5], Key(0x1B, 0x01));
}

TEST_F(TerminalKeysTest, InsTogglesTheInsertStateEveryKeyCarries) {
  TerminalKeyDecoder decoder;
  std::vector<HostKey> keys = Decode("\x1b[2~x\x1b[2~x", decoder);
  ASSERT_EQ(keys.size(), 4u) << Describe(keys);
  // The Ins key already carries the state it has just switched to: on with the first press, off
  // with the second, and the x after each press agrees with it.
  EXPECT_EQ(keys[0], Key(0, 0x52, shift::kInsert));
  EXPECT_EQ(keys[1], Key('x', 0x2D, shift::kInsert));
  EXPECT_EQ(keys[2], Key(0, 0x52));
  EXPECT_EQ(keys[3], Key('x', 0x2D));
}

// A description without xterm's modified keys (TERM=screen, as inside
// tmux and screen by default) still gets them from the terminal.
class PlainTerminfoKeysTest : public TerminalKeysTest {
 protected:
  const char* TerminalName() const override { return "screen"; }
};

TEST_F(PlainTerminfoKeysTest, ModifiedKeysAreLearntFromThePlainOnes) {
  // Static, and run once curses is up but before any sequence is read; the decoders made later for
  // each case profit from it without being passed in.
  TerminalKeyDecoder::LearnMissingKeys();
  const uint8_t S = shift::kLeftShift, C = shift::kCtrl, A = shift::kAlt;
  // F1 is here to show that learning leaves an already known key alone. Esc [ A is what Up sends
  // outside application mode; the first table has Esc O A.
  const Case cases[] = {
      {"Ctrl+Left", "\x1b[1;5D", Key(0, 0x73, C)},
      {"Shift+Up", "\x1b[1;2A", Key(0, 0x48, S)},
      {"Up in the other cursor-key form", "\x1b[A", Key(0, 0x48)},
      {"Ctrl+Home", "\x1b[1;5H", Key(0, 0x77, C)},
      {"Ctrl+End", "\x1b[1;5F", Key(0, 0x75, C)},
      {"Ctrl+PgDn", "\x1b[6;5~", Key(0, 0x76, C)},
      {"Shift+F1", "\x1b[1;2P", Key(0, 0x54, S)},
      {"Alt+F5", "\x1b[15;3~", Key(0, 0x6C, A)},
      {"F12", "\x1b[24~", Key(0, 0x86)},
      {"Ctrl+F11", "\x1b[23;5~", Key(0, 0x89, C)},
      {"F1 as before", "\x1bOP", Key(0, 0x3B)},
  };
  for (const Case& c : cases) {
    std::vector<HostKey> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.what << ": " << Describe(keys);
    EXPECT_EQ(keys[0], c.key) << c.what << ": " << Describe(keys);
  }
}

}  // namespace
