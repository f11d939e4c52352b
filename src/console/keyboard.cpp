#include "console/keyboard.h"

#include <cctype>

#include "console/cp437.h"
#include "core/interpreter.h"
#include "core/keywords.h"
#include "core/run_control.h"
#include "core/startup.h"
#include "io/printers.h"
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/host_io.h"
#include "platform/pc_keys.h"
#include "screen/text_cursor.h"
#include "sound_events/sound_engine.h"
#include "sound_events/trap_keys.h"

namespace zz::console {

namespace {

namespace shift = platform::shift;

using platform::PcKey;

constexpr uint8_t kScanC = 0x2E;
// Ctrl+PrtSc: the BIOS pair (0, 72h) of the printer-echo key.
constexpr uint8_t kScanCtrlPrintScreen = 0x72;
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanShiftF1 = 0x54;
constexpr uint8_t kScanCtrlF1 = 0x5E;

// A key as the keyboard hardware hands it on, from the PC keyboard's codes.
KeyStroke StrokeOf(const platform::HostKey& k) {
  KeyStroke stroke{k.ascii, k.scan, 0, k.shift};
  if (k.pause) stroke.flags |= KeyStroke::kPause;
  if (k.print_screen) stroke.flags |= KeyStroke::kPrintScreen;
  if (k.ctrl_break) stroke.flags |= KeyStroke::kBreak;
  return stroke;
}

// The key that types character `c` (code page 437) on a US keyboard.
KeyStroke CharacterStroke(uint8_t c) {
  // 7Fh is the house character here, not the Backspace a host's DEL means.
  if (c == 0x7F) return KeyStroke{c, 0, 0, 0};
  return StrokeOf(platform::PcCharacterKey(c));
}

struct NamedKey {
  const char* name;
  PcKey key;
  uint8_t modifiers;
};

constexpr NamedKey kNamedKeys[] = {
    {"ENTER", PcKey::kEnter, 0},
    {"TAB", PcKey::kTab, 0},
    {"ESC", PcKey::kEscape, 0},
    {"BKSP", PcKey::kBackspace, 0},
    {"UP", PcKey::kUp, 0},
    {"DOWN", PcKey::kDown, 0},
    {"LEFT", PcKey::kLeft, 0},
    {"RIGHT", PcKey::kRight, 0},
    {"HOME", PcKey::kHome, 0},
    {"END", PcKey::kEnd, 0},
    {"PGUP", PcKey::kPageUp, 0},
    {"PGDN", PcKey::kPageDown, 0},
    {"INS", PcKey::kInsert, 0},
    {"DEL", PcKey::kDelete, 0},
    {"CTRL+LEFT", PcKey::kLeft, platform::kModCtrl},
    {"CTRL+RIGHT", PcKey::kRight, platform::kModCtrl},
    {"CTRL+END", PcKey::kEnd, platform::kModCtrl},
    {"CTRL+PGDN", PcKey::kPageDown, platform::kModCtrl},
    {"CTRL+HOME", PcKey::kHome, platform::kModCtrl},
};

// The keys with no character and no code of their own that the hardware
// reports by their effect.
struct EffectKey {
  const char* name;
  KeyStroke key;
};

constexpr EffectKey kEffectKeys[] = {
    {"PAUSE", {0, 0x45, KeyStroke::kPause, shift::kCtrl}},
    {"CTRL+PRTSC", {0, kScanCtrlPrintScreen, 0, shift::kCtrl}},
    {"SHIFT+PRTSC", {0, 0x37, KeyStroke::kPrintScreen, shift::kLeftShift}},
};

// "F1".."F12" after an optional modifier: the key number, or 0.
int FunctionKeyNumber(std::string_view name) {
  if (name.size() < 2 || name[0] != 'F') return 0;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 12) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

bool ParseNamedKey(std::string name, KeyStroke& key) {
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      key = StrokeOf(platform::PcSpecialKey(k.key, k.modifiers));
      return true;
    }
  }
  for (const EffectKey& k : kEffectKeys) {
    if (name == k.name) {
      key = k.key;
      return true;
    }
  }
  if (name == "CTRL+BREAK") {
    key = StrokeOf(platform::PcBreakKey());
    return true;
  }
  struct Modifier {
    std::string_view prefix;
    uint8_t modifiers;
  };
  static constexpr Modifier kModifiers[] = {
      {"", 0},
      {"SHIFT+", platform::kModShift},
      {"CTRL+", platform::kModCtrl},
      {"ALT+", platform::kModAlt},
  };
  std::string_view view = name;
  for (const Modifier& m : kModifiers) {
    if (view.substr(0, m.prefix.size()) != m.prefix) continue;
    std::string_view rest = view.substr(m.prefix.size());
    if (int n = FunctionKeyNumber(rest); n != 0) {
      auto f = static_cast<PcKey>(static_cast<int>(PcKey::kF1) + n - 1);
      key = StrokeOf(platform::PcSpecialKey(f, m.modifiers));
      return true;
    }
    // Ctrl or Alt with a letter.
    bool letter = rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z';
    if (letter && m.modifiers == platform::kModCtrl) {
      key = StrokeOf(platform::PcCharacterKey(static_cast<uint8_t>(rest[0] - 'A' + 1)));
      return true;
    }
    if (letter && m.modifiers == platform::kModAlt) {
      key = StrokeOf(platform::PcCharacterKey(static_cast<uint8_t>(rest[0] - 'A' + 'a'), platform::kModAlt));
      return true;
    }
  }
  return false;
}

// Special keys (character 0) as the interpreter's key codes.
Key SpecialKey(uint8_t scan) {
  auto editor = [scan](uint8_t code) { return Key{kEditorPrefix, code, scan}; };
  auto extended = [scan](int code) { return Key{kExtendedPrefix, static_cast<uint8_t>(code), scan}; };
  switch (scan) {
    case 0x47: return editor(0x0B);
    case 0x48: return editor(0x1E);
    case 0x50: return editor(0x1F);
    case 0x4B: return editor(0x1D);
    case 0x4D: return editor(0x1C);
    case 0x4F: return editor(0x0E);
    case 0x51: return editor(0x17);
    case 0x52: return editor(0x12);
    case 0x53: return editor(0x7F);
    case 0x73: return editor(0x02);
    case 0x74: return editor(0x06);
    case 0x75: return editor(0x05);
    case 0x76: return editor(0x1A);
    case 0x77: return editor(0x0C);
    default: break;
  }
  if (scan >= kScanF1 && scan < kScanF1 + 10) return extended(0x20 + scan - kScanF1);
  if (scan >= kScanShiftF1 && scan < kScanShiftF1 + 10) return extended(0x2A + scan - kScanShiftF1);
  if (scan >= kScanCtrlF1 && scan < kScanCtrlF1 + 4) return extended(0x34 + scan - kScanCtrlF1);
  // ALT with a letter: the rows Q..P, A..L and Z..M.
  static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (scan >= 0x10 && scan <= 0x32 && kRows[scan - 0x10] != 0) return extended(kRows[scan - 0x10]);
  return editor(0);
}

Key KeyFromStroke(uint8_t ascii, uint8_t scan) {
  if (ascii == 0) return SpecialKey(scan);
  if (ascii == 0xFE) return {kEditorPrefix, 0x10, scan};
  if (ascii == 0xFF) return {kEditorPrefix, 0xFF, scan};
  return {0, ascii, scan};
}

bool ScriptActive(const Interpreter& in) { return in.setup.use_key_script; }

bool ScriptRemaining(const Interpreter& in) {
  return in.keyboard.script_pos < in.keyboard.script.size();
}

// One more key fits: the buffer keeps one of its 16 slots free.
bool BufferHasRoom(const Interpreter& in) {
  auto word = [&in](uint16_t offset) {
    return static_cast<uint16_t>(in.memory.Read(platform::kBiosDataSegment, offset) |
                                 (in.memory.Read(platform::kBiosDataSegment, static_cast<uint16_t>(offset + 1)) << 8));
  };
  uint16_t head = word(platform::bda::kKeyHead), tail = word(platform::bda::kKeyTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= platform::bda::kKeyBufferEnd) next = platform::bda::kKeyBuffer;
  return next != head;
}

bool BufferEmpty(const Interpreter& in) {
  uint8_t ascii, scan;
  return !platform::KeyboardBufferPeek(in.memory, ascii, scan);
}

// The scripted typist presses its next key once the buffer is empty: at
// once when a key is wanted, otherwise after a number of polls, so that a
// running program (or a Break meant for it) gets going first.
void PressScriptedKey(Interpreter& in, bool key_wanted) {
  KeyboardState& kb = in.keyboard;
  if (!ScriptActive(in) || !BufferEmpty(in) || kb.break_occurred || !ScriptRemaining(in)) return;
  if (!key_wanted && ++kb.idle_polls < kScriptTypingDelay) return;
  kb.idle_polls = 0;
  KeyboardInterrupt(in, kb.script[kb.script_pos++]);
}

// Asks the statement loop to poll again while the typist still has keys
// and nothing is waiting.
void RequestPollForScript(Interpreter& in) {
  if (ScriptActive(in) && ScriptRemaining(in) && BufferEmpty(in)) {
    in.event_flag.store(1, std::memory_order_relaxed);
  }
}

// The next key from the soft-key text being typed, if any.
bool TakeSoftKeyText(Interpreter& in, Key& key) {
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
      key = (b == kExtendedPrefix && code == kExtendedPrefix) ? Key{0, kExtendedPrefix, 0}
                                                                : Key{b, code, 0};
      return true;
    }
    key = Key{0, b, 0};
    return true;
  }
  return false;
}

bool TakeKeywordText(Interpreter& in, Key& key) {
  KeyboardState& kb = in.keyboard;
  if (kb.keyword_pos >= kb.keyword_text.size()) return false;
  key = Key{0, static_cast<uint8_t>(kb.keyword_text[kb.keyword_pos++]), 0};
  if (kb.keyword_pos >= kb.keyword_text.size()) {
    kb.keyword_text.clear();
    kb.keyword_pos = 0;
  }
  return true;
}

// Which keyword of its letter's lists ALT+letter types (0: none).
constexpr uint8_t kAltKeywordIndex[26] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 2,  // A..M
    1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0,  // N..Z
};

// The keyword ALT+letter types, or "" when the letter has none.
std::string_view AltKeyword(char letter) {
  int n = kAltKeywordIndex[letter - 'A'];
  if (n == 0) return {};
  std::span<const core::Keyword> first = core::FirstTableList(letter);
  if (static_cast<size_t>(n) <= first.size()) return first[n - 1].name;
  std::span<const core::Keyword> second = core::SecondTableList(letter);
  size_t k = static_cast<size_t>(n) - first.size();
  return k <= second.size() ? second[k - 1].name : std::string_view{};
}

// Keys kept for a program that reads none: far more than anyone types.
constexpr size_t kMaxTypedAhead = 1 << 16;

// The attached frontend: the display is brought up to date (at once when
// `now`), and the keys typed there arrive as from the keyboard hardware.
void PollFrontend(Interpreter& in, bool now) {
  platform::Frontend& fe = *in.frontend;
  KeyboardState& kb = in.keyboard;
  fe.Refresh(in.memory, now);
  std::vector<platform::HostKey> keys;
  fe.TakeKeys(keys);
  for (const platform::HostKey& k : keys) {
    KeyStroke stroke = StrokeOf(k);
    if (k.ctrl_break) {
      // Break comes at once and discards what was typed ahead.
      kb.host_keys.clear();
      KeyboardInterrupt(in, stroke);
      continue;
    }
    if (kb.host_keys.size() < kMaxTypedAhead) kb.host_keys.push_back(stroke);
  }
  // A paste or fast typing can bring more keys than the BIOS buffer holds:
  // they wait here and go in as it makes room.
  while (!kb.host_keys.empty()) {
    // Keys typed after a Break wait until it has been dealt with.
    if (kb.break_occurred) break;
    // Pause and Shift+PrtSc act at once and take no place in the buffer,
    // nor does the key that ends a pause.
    bool buffered = !kb.paused && (kb.host_keys.front().flags & (KeyStroke::kPause | KeyStroke::kPrintScreen)) == 0;
    if (buffered && !BufferHasRoom(in)) break;
    KeyStroke stroke = kb.host_keys.front();
    kb.host_keys.pop_front();
    KeyboardInterrupt(in, stroke);
  }
  // More to deliver: poll again soon.
  if (!kb.host_keys.empty()) in.event_flag.fetch_or(platform::kWakeFrontend, std::memory_order_relaxed);
  if (fe.CloseRequested()) core::EndAsSystem(in);
}

// One round of the keyboard-level sources.
void TakeKeyboardEvents(Interpreter& in, bool key_wanted) {
  if (in.host.TakeInterrupt()) {
    KeyboardInterrupt(in, StrokeOf(platform::PcBreakKey()));
  }
  if (in.frontend != nullptr) PollFrontend(in, false);
  PressScriptedKey(in, key_wanted);
}

// While paused nothing runs: the keyboard is polled until a key ends the
// pause. Keys that cannot come any more end the interpreter.
void WaitWhilePaused(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  while (kb.paused && !kb.break_occurred) {
    if (ScriptActive(in)) {
      if (!ScriptRemaining(in)) core::EndAsSystem(in);
      PressScriptedKey(in, true);
    } else if (in.frontend != nullptr) {
      PollFrontend(in, true);
      if (kb.paused && !kb.break_occurred) in.frontend->WaitForInput(100);
    } else if (in.host.TakeInterrupt()) {
      KeyboardInterrupt(in, StrokeOf(platform::PcBreakKey()));
    } else {
      kb.paused = false;  // nothing could ever end it
    }
  }
}

// The next key of the pipeline without waiting: the look-ahead key, the
// expansion sources, then the BIOS buffer. `expand`: function keys and ALT
// letters type their texts.
std::optional<Key> NextKey(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  if (kb.lookahead) {
    Key k = *kb.lookahead;
    kb.lookahead.reset();
    return k;
  }
  for (;;) {
    Key key;
    if (TakeSoftKeyText(in, key) || TakeKeywordText(in, key)) return key;
    if (kb.ctrl_c_seen) {
      kb.ctrl_c_seen = false;
      return Key{0, 3, kScanC};
    }
    uint8_t ascii, scan;
    if (!platform::KeyboardBufferTake(in.memory, ascii, scan)) return std::nullopt;
    RequestPollForScript(in);
    key = KeyFromStroke(ascii, scan);
    if (key.prefix != kExtendedPrefix) return key;
    // A function key with a soft-key text types that text instead.
    if (key.code >= 0x20 && key.code <= 0x29) {
      uint16_t slot = static_cast<uint16_t>(core::layout::kSoftKeys +
                                            (key.code - 0x20) * core::layout::kSoftKeySlot);
      if (in.data[slot] != 0) {
        kb.expansion = slot;
        continue;
      }
      return key;
    }
    // ALT+letter at the Ok prompt types a keyword, its first letter now.
    if (key.code >= 'A' && key.code <= 'Z' && in.CurrentLine() == core::kDirectModeLine) {
      std::string_view word = AltKeyword(static_cast<char>(key.code));
      if (word.size() > 1) {
        kb.keyword_text.assign(word.substr(1));
        if (word.back() != '(' && word != "FN" && word != "USR") kb.keyword_text.push_back(' ');
        kb.keyword_pos = 0;
      }
      return Key{0, key.code, key.scan};
    }
    return key;
  }
}

}  // namespace

const char* const kKeyScriptHelp =
    "Key scripts (--keys=TEXT, --keys-file=FILE) are typed one key at a time,\n"
    "each key when the previous one has been read (when the interpreter waits\n"
    "for a key, at once; while a program runs, after a few thousand of its\n"
    "statements, so that {CTRL+BREAK} stops it). Text is typed as it is\n"
    "(UTF-8, as code page 437); a line end is {ENTER}. Named keys in braces:\n"
    "  {ENTER} {TAB} {ESC} {BKSP} {UP} {DOWN} {LEFT} {RIGHT}\n"
    "  {HOME} {END} {PGUP} {PGDN} {INS} {DEL} {CTRL+A}..{CTRL+Z} {ALT+A}..{ALT+Z}\n"
    "  {F1}..{F12} {SHIFT+F1}..{SHIFT+F12} {CTRL+F1}..{CTRL+F12} {ALT+F1}..{ALT+F12}\n"
    "  {CTRL+LEFT} {CTRL+RIGHT} {CTRL+HOME} {CTRL+END} {CTRL+PGDN} {CTRL+BREAK}\n"
    "  {PAUSE} (the next key ends the pause)\n"
    "  {CTRL+PRTSC} (printer echo on or off) {SHIFT+PRTSC} (print the screen)\n"
    "  {{ types a literal '{'.\n"
    "With a key script standard input is not read. When the keys run out and\n"
    "another is wanted, the interpreter ends as SYSTEM does.\n";

std::optional<std::string> ParseKeyScript(std::string_view text, std::vector<KeyStroke>& out) {
  size_t i = 0;
  std::string plain;
  auto flush_plain = [&] {
    for (char c : Utf8ToCp437(plain)) out.push_back(CharacterStroke(static_cast<uint8_t>(c)));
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
      out.push_back(StrokeOf(platform::PcSpecialKey(PcKey::kEnter, 0)));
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
  kb = KeyboardState{};
  kb.script = in.setup.key_script;
  // An empty buffer, head and tail at its first slot.
  for (uint16_t field : {platform::bda::kKeyHead, platform::bda::kKeyTail}) {
    in.memory.Write(platform::kBiosDataSegment, field, platform::bda::kKeyBuffer & 0xFF);
    in.memory.Write(platform::kBiosDataSegment, static_cast<uint16_t>(field + 1),
                    platform::bda::kKeyBuffer >> 8);
  }
  // The typist starts at once: a program run from the command line polls
  // the keyboard only once something asks it to.
  RequestPollForScript(in);
}

void KeyboardInterrupt(Interpreter& in, const KeyStroke& key) {
  KeyboardState& kb = in.keyboard;
  in.memory.Write(platform::kBiosDataSegment, platform::bda::kShiftState, key.shift);
  if (key.flags & KeyStroke::kBreak) {
    kb.paused = false;
    if (kb.break_enabled) {
      kb.break_occurred = true;
      platform::KeyboardBufferClear(in.memory);
      in.event_flag.store(1, std::memory_order_relaxed);
    }
    return;
  }
  if (kb.paused) {
    // Any key ends the pause and is swallowed.
    kb.paused = false;
    return;
  }
  if (key.flags & KeyStroke::kPause) {
    kb.paused = true;
    in.event_flag.store(1, std::memory_order_relaxed);
    return;
  }
  if (key.flags & KeyStroke::kPrintScreen) {
    // The BIOS prints the screen at once; a printer that fails loses the
    // copy but not the program.
    try {
      io::PrintScreen(in);
    } catch (const BasicError&) {
    }
    return;
  }
  if (key.ascii == 0 && key.scan == kScanCtrlPrintScreen) {
    // Printer echo: from now on (or no longer) the console's output is
    // also printed on the first printer.
    in.console.printer_echo = !in.console.printer_echo;
    return;
  }
  if (key.ascii == 3 && key.scan == kScanC) {
    if (kb.break_enabled) {
      kb.ctrl_c_seen = true;
      platform::KeyboardBufferClear(in.memory);
    }
    return;
  }
  if (sound_events::CheckTrapKey(in, key.ascii, key.scan, key.shift)) {
    in.event_flag.store(1, std::memory_order_relaxed);
    return;
  }
  // A full buffer drops the key.
  if (platform::KeyboardBufferPut(in.memory, key.ascii, key.scan)) {
    in.event_flag.store(1, std::memory_order_relaxed);
  }
}

bool KeyboardPoll(Interpreter& in, bool key_wanted) {
  KeyboardState& kb = in.keyboard;
  // Music goes on while the console waits for keys.
  sound_events::CatchUpTimer(in);
  TakeKeyboardEvents(in, key_wanted);
  if (kb.paused) WaitWhilePaused(in);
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
    if (kb.lookahead) return NextKey(in);
    if (in.input_redirected) {
      int b = ReadRedirectedByte(in);
      if (b == platform::kInputInterrupted) continue;  // the poll finds the Break
      if (b < 0) core::EndAsSystem(in);
      return Key{0, static_cast<uint8_t>(b), 0};
    }
    if (std::optional<Key> key = NextKey(in)) return key;
    if (ScriptActive(in)) {
      if (!ScriptRemaining(in)) core::EndAsSystem(in);
      continue;  // the poll presses the next key
    }
    if (in.frontend != nullptr) {
      PollFrontend(in, true);
      // A blinking graphics cursor wants the ticks on time.
      int wait_ms = screen::GraphicsCursorBlinking(in) ? 20 : 100;
      if (BufferEmpty(in) && !kb.break_occurred && !kb.ctrl_c_seen) in.frontend->WaitForInput(wait_ms);
      continue;
    }
    // A terminal read by bytes.
    int b = in.host.ReadInputByte();
    if (b == platform::kInputInterrupted) continue;
    if (b < 0) core::EndAsSystem(in);
    if (b == '\n') b = 13;
    KeyboardInterrupt(in, CharacterStroke(static_cast<uint8_t>(b)));
  }
}

std::optional<Key> PollKey(Interpreter& in) {
  if (KeyboardPoll(in, false)) core::BreakStop(in);
  if (in.keyboard.lookahead) return NextKey(in);
  if (in.input_redirected) {
    int b = ReadRedirectedByte(in);
    if (b == platform::kInputInterrupted) core::BreakStop(in);
    // A program waiting for keys that redirected input can no longer give
    // would wait for ever.
    if (b < 0) core::EndAsSystem(in);
    return Key{0, static_cast<uint8_t>(b), 0};
  }
  return NextKey(in);
}

bool KeyWaiting(Interpreter& in) {
  const KeyboardState& kb = in.keyboard;
  return kb.lookahead.has_value() || kb.expansion != 0 || !kb.keyword_text.empty() ||
         kb.ctrl_c_seen || !kb.host_keys.empty() || !BufferEmpty(in);
}

void KeyboardReset(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  platform::KeyboardBufferClear(in.memory);
  kb.expansion = 0;
  kb.keyword_text.clear();
  kb.keyword_pos = 0;
  kb.lookahead.reset();
  kb.pending_raw_byte = -1;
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
