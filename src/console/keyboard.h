// Keystrokes: the keyboard "interrupt" that notices Break, Ctrl-C, pause and
// trap keys and puts every other key into the BIOS buffer at 40:1Eh (fed by
// key scripts and by an attached frontend), and ReadKey, which turns keys into
// the interpreter's key codes (plain bytes, 0xFF editor codes, 0x80 extended
// codes) with soft-key and ALT-keyword expansion. Redirected standard input
// is read here too. Called by line input, INKEY$, INPUT$ and the KYBD: device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"

namespace zz {
class Interpreter;
}

namespace zz::console {

// A key as the keyboard hardware delivers it: the BIOS pair and the shift
// state (40:17h bits) at the moment it was pressed.
struct KeyStroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t flags = 0;
  uint8_t shift = 0;
  static constexpr uint8_t kBreak = 2;  // Ctrl+Break
  static constexpr uint8_t kPause = 4;  // the pause key
  static constexpr uint8_t kPrintScreen = 8;  // Shift+PrtSc
  bool operator==(const KeyStroke&) const = default;
};

// A key as ReadKey returns it: prefix 0 for a plain character, 0xFF for an
// editor code, 0x80 for an extended code. `scan` is the hardware scan code
// (0 for keys typed by a soft-key text or keyword), which INKEY$ reports.
struct Key {
  uint8_t prefix = 0;
  uint8_t code = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};
constexpr uint8_t kEditorPrefix = 0xFF;
constexpr uint8_t kExtendedPrefix = 0x80;

struct KeyboardState {
  // Keys still to be typed by the key script; each is pressed when the key
  // buffer has been emptied.
  std::vector<KeyStroke> script;
  size_t script_pos = 0;
  // Polls since the typist last pressed a key that nothing asked for; a
  // running program gets the next key only after a while, as from a person.
  uint32_t idle_polls = 0;

  bool break_enabled = true;
  bool break_occurred = false;
  bool ctrl_c_seen = false;
  bool paused = false;

  // Keys from the frontend that did not fit into the BIOS buffer yet (a
  // Break discards the ones typed before it).
  std::deque<KeyStroke> host_keys;

  // Soft-key text being typed: DataArea offset of its next byte, 0 if none.
  uint16_t expansion = 0;
  // The rest of an ALT keyword being typed.
  std::string keyword_text;
  size_t keyword_pos = 0;
  // One key read ahead and put back (EOF and LOC of KYBD:).
  std::optional<Key> lookahead;
  // The second byte of a special key whose prefix a raw read (INPUT$ on a
  // KYBD: file) has already handed out; -1 if none.
  int pending_raw_byte = -1;
  // Redirected standard input: the byte after a lone carriage return.
  int held_input_byte = -1;
};

// Parses a key script: plain text (UTF-8, typed as code page 437), a line end
// as {ENTER}, and named keys in braces. Returns an error message on failure.
std::optional<std::string> ParseKeyScript(std::string_view text, std::vector<KeyStroke>& out);
// The syntax, for --help.
extern const char* const kKeyScriptHelp;

void KeyboardInit(Interpreter& in);

// The keyboard interrupt: a key arrives from the hardware.
void KeyboardInterrupt(Interpreter& in, const KeyStroke& key);

// Takes keyboard-level events; while paused it keeps taking them until the
// pause ends. Returns true when a Break was pending (it is then cleared,
// together with any typed-ahead keys); the caller stops. `key_wanted`: the
// caller is about to read a key, so a scripted key is typed at once.
bool KeyboardPoll(Interpreter& in, bool key_wanted = false);

// Statement-loop polls a scripted key waits before it is pressed unasked.
constexpr uint32_t kScriptTypingDelay = 2000;

// The next key, waiting for one. The end of the keys (or of redirected
// standard input) ends the interpreter as SYSTEM does. Returns nothing when
// a Break arrived while waiting.
std::optional<Key> ReadKey(Interpreter& in);

// The next key if one is waiting (soft keys and ALT keywords expand), else
// nothing; never waits. A Break found meanwhile stays pending for the
// statement loop.
std::optional<Key> PollKey(Interpreter& in);

// A key is waiting in the buffer, read ahead, or a text is being typed.
bool KeyWaiting(Interpreter& in);

// Discards typed-ahead keys and soft-key and keyword expansion (Break,
// start-up).
void KeyboardReset(Interpreter& in);

// One byte of redirected standard input with the host's line ends mapped
// onto the console's: CR LF and a bare LF both become one CR. -1 at the
// end, platform::kInputInterrupted when the interrupt key came first.
int ReadRedirectedByte(Interpreter& in);

}  // namespace zz::console
