// Keystrokes: the BIOS-like key buffer that key scripts (--keys) and the
// host terminal feed, the keyboard "interrupt" that notices Break and Ctrl-C
// as keys arrive, and ReadKey, which turns keys into the interpreter's key
// codes (plain bytes, 0xFF editor codes, 0x80 extended codes) with soft-key
// expansion. Redirected standard input is read here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::console {

// A key as the keyboard hardware delivers it.
struct KeyStroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t flags = 0;
  static constexpr uint8_t kCtrl = 1;
  static constexpr uint8_t kBreak = 2;  // Ctrl+Break
  bool operator==(const KeyStroke&) const = default;
};

// A key as ReadKey returns it: prefix 0 for a plain character, 0xFF for an
// editor code, 0x80 for an extended code.
struct Key {
  uint8_t prefix = 0;
  uint8_t code = 0;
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

  // The BIOS type-ahead buffer.
  static constexpr size_t kBufferSize = 15;
  KeyStroke buffer[kBufferSize];
  size_t buffer_head = 0;
  size_t buffer_count = 0;

  bool break_enabled = true;
  bool break_occurred = false;
  bool ctrl_c_seen = false;

  // Soft-key text being typed: DataArea offset of its next byte, 0 if none.
  uint16_t expansion = 0;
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

// Takes keyboard-level events. Returns true when a Break was pending (it is
// then cleared, together with any typed-ahead keys); the caller stops.
// `key_wanted`: the caller is about to read a key, so a scripted key is
// typed at once.
bool KeyboardPoll(Interpreter& in, bool key_wanted = false);

// Statement-loop polls a scripted key waits before it is pressed unasked.
constexpr uint32_t kScriptTypingDelay = 2000;

// The next key, waiting for one. The end of the keys (or of redirected
// standard input) ends the interpreter as SYSTEM does. Returns nothing when
// a Break arrived while waiting.
std::optional<Key> ReadKey(Interpreter& in);

// A key is waiting in the buffer or a soft key is being typed.
bool KeyWaiting(const Interpreter& in);

// Discards typed-ahead keys and soft-key expansion (Break, start-up).
void KeyboardReset(Interpreter& in);

// One byte of redirected standard input with the host's line ends mapped
// onto the console's: CR LF and a bare LF both become one CR. -1 at the
// end, platform::kInputInterrupted when the interrupt key came first.
int ReadRedirectedByte(Interpreter& in);

}  // namespace zz::console
