#include "console/keyboard.h"

#include <array>
#include <cctype>

#include "console/cp437.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/host_io.h"
#include "sound_events/sound_engine.h"
#include "sound_events/trap_keys.h"

namespace zz::console {

namespace {

// Scan codes of the main keys of a US keyboard, by the ASCII they type.
constexpr std::array<uint8_t, 128> kScanCodes = [] {
  std::array<uint8_t, 128> t{};
  auto row = [&t](const char* plain, const char* shifted, uint8_t first) {
    for (int i = 0; plain[i] != 0; ++i) {
      t[static_cast<uint8_t>(plain[i])] = static_cast<uint8_t>(first + i);
      t[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'", "ASDFGHJKL:\"", 0x1E);
  row("zxcvbnm,./", "ZXCVBNM<>?", 0x2C);
  t['`'] = 0x29;
  t['~'] = 0x29;
  t['\\'] = 0x2B;
  t['|'] = 0x2B;
  t[' '] = 0x39;
  t[13] = 0x1C;
  t[9] = 0x0F;
  t[27] = 0x01;
  t[8] = 0x0E;
  return t;
}();

struct NamedKey {
  const char* name;
  KeyStroke key;
};

constexpr NamedKey kNamedKeys[] = {
    {"ENTER", {13, 0x1C, 0}},   {"TAB", {9, 0x0F, 0}},     {"ESC", {27, 0x01, 0}},
    {"BKSP", {8, 0x0E, 0}},     {"UP", {0, 0x48, 0}},      {"DOWN", {0, 0x50, 0}},
    {"LEFT", {0, 0x4B, 0}},     {"RIGHT", {0, 0x4D, 0}},   {"HOME", {0, 0x47, 0}},
    {"END", {0, 0x4F, 0}},      {"PGUP", {0, 0x49, 0}},    {"PGDN", {0, 0x51, 0}},
    {"INS", {0, 0x52, 0}},      {"DEL", {0, 0x53, 0}},     {"CTRL+LEFT", {0, 0x73, 0}},
    {"CTRL+RIGHT", {0, 0x74, 0}}, {"CTRL+END", {0, 0x75, 0}}, {"CTRL+PGDN", {0, 0x76, 0}},
    {"CTRL+HOME", {0, 0x77, 0}}, {"CTRL+BREAK", {0, 0x46, KeyStroke::kCtrl | KeyStroke::kBreak}},
};

KeyStroke PlainKey(uint8_t c) { return KeyStroke{c, c < 128 ? kScanCodes[c] : uint8_t{0}, 0}; }

bool ParseNamedKey(std::string name, KeyStroke& key) {
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      key = k.key;
      return true;
    }
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
      n = n * 10 + (name[i] - '0');
    }
    if (n < 1 || n > 10) return false;
    key = KeyStroke{0, static_cast<uint8_t>(0x3B + n - 1), 0};
    return true;
  }
  if (name.size() == 6 && name.compare(0, 5, "CTRL+") == 0 && name[5] >= 'A' && name[5] <= 'Z') {
    uint8_t letter = static_cast<uint8_t>(name[5]);
    key = KeyStroke{static_cast<uint8_t>(letter - 'A' + 1), kScanCodes[letter], KeyStroke::kCtrl};
    return true;
  }
  return false;
}

// Special keys (character 0) as the interpreter's key codes.
Key SpecialKey(uint8_t scan) {
  switch (scan) {
    case 0x47: return {kEditorPrefix, 0x0B};
    case 0x48: return {kEditorPrefix, 0x1E};
    case 0x50: return {kEditorPrefix, 0x1F};
    case 0x4B: return {kEditorPrefix, 0x1D};
    case 0x4D: return {kEditorPrefix, 0x1C};
    case 0x4F: return {kEditorPrefix, 0x0E};
    case 0x51: return {kEditorPrefix, 0x17};
    case 0x52: return {kEditorPrefix, 0x12};
    case 0x53: return {kEditorPrefix, 0x7F};
    case 0x73: return {kEditorPrefix, 0x02};
    case 0x74: return {kEditorPrefix, 0x06};
    case 0x75: return {kEditorPrefix, 0x05};
    case 0x76: return {kEditorPrefix, 0x1A};
    case 0x77: return {kEditorPrefix, 0x0C};
    default: break;
  }
  if (scan >= 0x3B && scan <= 0x44) return {kExtendedPrefix, static_cast<uint8_t>(0x20 + scan - 0x3B)};
  if (scan >= 0x54 && scan <= 0x5D) return {kExtendedPrefix, static_cast<uint8_t>(0x2A + scan - 0x54)};
  if (scan >= 0x5E && scan <= 0x61) return {kExtendedPrefix, static_cast<uint8_t>(0x34 + scan - 0x5E)};
  // ALT with a letter: the rows Q..P, A..L and Z..M.
  static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (scan >= 0x10 && scan <= 0x32 && kRows[scan - 0x10] != 0) {
    return {kExtendedPrefix, static_cast<uint8_t>(kRows[scan - 0x10])};
  }
  return {kEditorPrefix, 0};
}

Key KeyFromStroke(const KeyStroke& k) {
  if (k.ascii == 0) return SpecialKey(k.scan);
  if (k.ascii == 0xFE) return {kEditorPrefix, 0x10};
  if (k.ascii == 0xFF) return {kEditorPrefix, 0xFF};
  return {0, k.ascii};
}

bool BufferPop(KeyboardState& kb, KeyStroke& out) {
  if (kb.buffer_count == 0) return false;
  out = kb.buffer[kb.buffer_head];
  kb.buffer_head = (kb.buffer_head + 1) % KeyboardState::kBufferSize;
  --kb.buffer_count;
  return true;
}

void BufferClear(KeyboardState& kb) {
  kb.buffer_head = 0;
  kb.buffer_count = 0;
}

bool ScriptActive(const Interpreter& in) { return in.setup.use_key_script; }

bool ScriptRemaining(const Interpreter& in) {
  return in.keyboard.script_pos < in.keyboard.script.size();
}

// The scripted typist presses its next key once the buffer is empty: at
// once when a key is wanted, otherwise after a number of polls, so that a
// running program (or a Break meant for it) gets going first.
void PressScriptedKey(Interpreter& in, bool key_wanted) {
  KeyboardState& kb = in.keyboard;
  if (!ScriptActive(in) || kb.buffer_count != 0 || kb.break_occurred || !ScriptRemaining(in)) return;
  if (!key_wanted && ++kb.idle_polls < kScriptTypingDelay) return;
  kb.idle_polls = 0;
  KeyboardInterrupt(in, kb.script[kb.script_pos++]);
}

// Asks the statement loop to poll again while the typist still has keys
// and nothing is waiting.
void RequestPollForScript(Interpreter& in) {
  if (ScriptActive(in) && ScriptRemaining(in) && in.keyboard.buffer_count == 0) {
    in.event_flag.store(1, std::memory_order_relaxed);
  }
}

// The next key from the soft-key text being typed, if any.
bool TakeExpansionKey(Interpreter& in, Key& key) {
  KeyboardState& kb = in.keyboard;
  while (kb.expansion != 0) {
    uint8_t b = in.data[kb.expansion];
    if (b == 0) {
      kb.expansion = 0;
      break;
    }
    ++kb.expansion;
    if (b == kExtendedPrefix || b == kEditorPrefix) {
      uint8_t code = in.data[kb.expansion];
      if (code == 0) {
        kb.expansion = 0;
        break;
      }
      ++kb.expansion;
      key = (b == kExtendedPrefix && code == kExtendedPrefix) ? Key{0, kExtendedPrefix} : Key{b, code};
      return true;
    }
    key = Key{0, b};
    return true;
  }
  return false;
}

// The attached frontend: the display is brought up to date (at once when
// `now`), and the keys typed there arrive as from the keyboard hardware.
void PollFrontend(Interpreter& in, bool now) {
  platform::Frontend& fe = *in.frontend;
  fe.Refresh(in.memory, now);
  std::vector<platform::HostKey> keys;
  fe.TakeKeys(keys);
  for (const platform::HostKey& k : keys) {
    in.memory.Write(platform::kBiosDataSegment, platform::bda::kShiftState, k.shift);
    KeyStroke stroke{k.ascii, k.scan, 0};
    if (k.shift & platform::shift::kCtrl) stroke.flags |= KeyStroke::kCtrl;
    if (k.ctrl_break) stroke.flags |= KeyStroke::kBreak;
    KeyboardInterrupt(in, stroke);
  }
  if (fe.CloseRequested()) core::EndAsSystem(in);
}

}  // namespace

const char* const kKeyScriptHelp =
    "Key scripts (--keys=TEXT, --keys-file=FILE) are typed one key at a time,\n"
    "each key when the previous one has been read (when the interpreter waits\n"
    "for a key, at once; while a program runs, after a few thousand of its\n"
    "statements, so that {CTRL+BREAK} stops it). Text is typed as it is\n"
    "(UTF-8, as code page 437); a line end is {ENTER}. Named keys in braces:\n"
    "  {ENTER} {TAB} {ESC} {BKSP} {F1}..{F10} {UP} {DOWN} {LEFT} {RIGHT}\n"
    "  {HOME} {END} {PGUP} {PGDN} {INS} {DEL} {CTRL+A}..{CTRL+Z}\n"
    "  {CTRL+LEFT} {CTRL+RIGHT} {CTRL+HOME} {CTRL+END} {CTRL+PGDN} {CTRL+BREAK}\n"
    "  {{ types a literal '{'.\n"
    "When the keys run out and another is wanted, the interpreter ends as\n"
    "SYSTEM does.\n";

std::optional<std::string> ParseKeyScript(std::string_view text, std::vector<KeyStroke>& out) {
  size_t i = 0;
  std::string plain;
  auto flush_plain = [&] {
    for (char c : Utf8ToCp437(plain)) out.push_back(PlainKey(static_cast<uint8_t>(c)));
    plain.clear();
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '{') {
      if (i + 1 < text.size() && text[i + 1] == '{') {
        plain.push_back('{');
        i += 2;
        continue;
      }
      size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) return std::string("unclosed '{' in key script");
      std::string name(text.substr(i + 1, close - i - 1));
      KeyStroke key;
      if (!ParseNamedKey(name, key)) return "unknown key {" + name + "} in key script";
      flush_plain();
      out.push_back(key);
      i = close + 1;
      continue;
    }
    if (c == '\r' || c == '\n') {
      flush_plain();
      out.push_back(PlainKey(13));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      continue;
    }
    plain.push_back(c);
    ++i;
  }
  flush_plain();
  return std::nullopt;
}

void KeyboardInit(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  kb.script = in.setup.key_script;
  kb.script_pos = 0;
  BufferClear(kb);
  kb.break_enabled = true;
  kb.break_occurred = false;
  kb.ctrl_c_seen = false;
  kb.expansion = 0;
  kb.held_input_byte = -1;
}

void KeyboardInterrupt(Interpreter& in, const KeyStroke& key) {
  KeyboardState& kb = in.keyboard;
  if (key.flags & KeyStroke::kBreak) {
    if (kb.break_enabled) {
      kb.break_occurred = true;
      BufferClear(kb);
      in.event_flag.store(1, std::memory_order_relaxed);
    }
    return;
  }
  if ((key.flags & KeyStroke::kCtrl) && key.scan == 0x2E && kb.break_enabled) {
    kb.ctrl_c_seen = true;
    BufferClear(kb);
    return;
  }
  // The shift state: the frontend's, which it keeps in the BIOS data area,
  // or Ctrl alone for scripted and terminal keys.
  uint8_t shift = in.frontend != nullptr ? in.memory.Read(platform::kBiosDataSegment, platform::bda::kShiftState) : 0;
  if (key.flags & KeyStroke::kCtrl) shift |= platform::shift::kCtrl;
  if (sound_events::CheckTrapKey(in, key.ascii, key.scan, shift)) return;  // a trap key's event
  if (kb.buffer_count == KeyboardState::kBufferSize) return;  // a full buffer drops the key
  kb.buffer[(kb.buffer_head + kb.buffer_count) % KeyboardState::kBufferSize] = key;
  ++kb.buffer_count;
  in.event_flag.store(1, std::memory_order_relaxed);
}

bool KeyboardPoll(Interpreter& in, bool key_wanted) {
  KeyboardState& kb = in.keyboard;
  // Music goes on while the console waits for keys.
  sound_events::CatchUpTimer(in);
  if (in.host.TakeInterrupt()) {
    KeyboardInterrupt(in, KeyStroke{0, 0x46, KeyStroke::kCtrl | KeyStroke::kBreak});
  }
  if (in.frontend != nullptr) PollFrontend(in, false);
  PressScriptedKey(in, key_wanted);
  if (kb.break_occurred) {
    kb.break_occurred = false;
    KeyboardReset(in);
    return true;
  }
  RequestPollForScript(in);
  return false;
}

std::optional<Key> ReadKey(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  for (;;) {
    if (KeyboardPoll(in, true)) return std::nullopt;
    if (in.input_redirected) {
      int b = ReadRedirectedByte(in);
      if (b == platform::kInputInterrupted) continue;  // the poll finds the Break
      if (b < 0) core::EndAsSystem(in);
      return Key{0, static_cast<uint8_t>(b)};
    }
    Key key;
    if (!TakeExpansionKey(in, key)) {
      if (kb.ctrl_c_seen) {
        kb.ctrl_c_seen = false;
        return Key{0, 3};
      }
      KeyStroke stroke;
      if (!BufferPop(kb, stroke)) {
        if (ScriptActive(in)) {
          if (!ScriptRemaining(in)) core::EndAsSystem(in);
          continue;  // the poll presses the next key
        }
        if (in.frontend != nullptr) {
          PollFrontend(in, true);
          if (kb.buffer_count == 0 && !kb.break_occurred) in.frontend->WaitForInput(100);
          continue;
        }
        // A terminal read by bytes (used until the full-screen editor).
        int b = in.host.ReadInputByte();
        if (b == platform::kInputInterrupted) continue;
        if (b < 0) core::EndAsSystem(in);
        if (b == '\n') b = 13;
        KeyboardInterrupt(in, PlainKey(static_cast<uint8_t>(b)));
        continue;
      }
      RequestPollForScript(in);
      key = KeyFromStroke(stroke);
    }
    // A function key with a soft-key text types that text instead.
    if (key.prefix == kExtendedPrefix && key.code >= 0x20 && key.code <= 0x29) {
      uint16_t slot = static_cast<uint16_t>(core::layout::kSoftKeys +
                                            (key.code - 0x20) * core::layout::kSoftKeySlot);
      if (in.data[slot] != 0) {
        kb.expansion = slot;
        continue;
      }
    }
    return key;
  }
}

bool KeyWaiting(const Interpreter& in) {
  return in.keyboard.buffer_count != 0 || in.keyboard.expansion != 0;
}

void KeyboardReset(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  BufferClear(kb);
  kb.expansion = 0;
  kb.ctrl_c_seen = false;
}

int ReadRedirectedByte(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  int b;
  if (kb.held_input_byte >= 0) {
    b = kb.held_input_byte;
    kb.held_input_byte = -1;
  } else {
    b = in.host.ReadInputByte();
  }
  if (b == '\r') {
    // The line is complete: an interrupt waits for the next poll.
    int next;
    do next = in.host.ReadInputByte();
    while (next == platform::kInputInterrupted);
    if (next >= 0 && next != '\n') kb.held_input_byte = next;
    return '\r';
  }
  // Host text files end lines with a bare LF; it ends a line like CR.
  if (b == '\n') return '\r';
  return b;
}

}  // namespace zz::console
