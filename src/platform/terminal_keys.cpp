#include "platform/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <cstring>
#include <string>

#include "console/cp437.h"

namespace zz::platform {

namespace {

constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kCtrlC = 0x03;
constexpr uint32_t kCtrlS = 0x13;

struct NamedBase {
  const char* name;
  PcKey key;
};

// Terminfo's extended names of the modified cursor keys (xterm's scheme):
// the base name, then 2-8 for the modifiers plus one.
constexpr NamedBase kModifiedKeys[] = {
    {"kUP", PcKey::kUp},     {"kDN", PcKey::kDown},   {"kLFT", PcKey::kLeft},
    {"kRIT", PcKey::kRight}, {"kHOM", PcKey::kHome},  {"kEND", PcKey::kEnd},
    {"kPRV", PcKey::kPageUp}, {"kNXT", PcKey::kPageDown}, {"kIC", PcKey::kInsert},
    {"kDC", PcKey::kDelete},
};

// xterm's modifier parameter less one: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
uint8_t ModifiersFromParameter(int parameter) {
  int bits = parameter - 1;
  uint8_t m = 0;
  if (bits & 1) m |= kModShift;
  if (bits & 2) m |= kModAlt;
  if (bits & 4) m |= kModCtrl;
  return m;
}

bool FromExtendedName(int code, PcKey& key, uint8_t& modifiers) {
  const char* name = keyname(code);
  if (name == nullptr) return false;
  size_t length = std::strlen(name);
  if (length < 3) return false;
  char last = name[length - 1];
  if (last < '2' || last > '8') return false;
  std::string base(name, length - 1);
  for (const NamedBase& k : kModifiedKeys) {
    if (base == k.name) {
      key = k.key;
      modifiers = ModifiersFromParameter(last - '0');
      return true;
    }
  }
  return false;
}

// The plain keys whose modified forms may be missing, by terminfo name.
struct PlainKeyName {
  const char* capability;
  PcKey key;
};
constexpr PlainKeyName kPlainKeys[] = {
    {"kcuu1", PcKey::kUp},    {"kcud1", PcKey::kDown},  {"kcub1", PcKey::kLeft},
    {"kcuf1", PcKey::kRight}, {"khome", PcKey::kHome},  {"kend", PcKey::kEnd},
    {"kpp", PcKey::kPageUp},  {"knp", PcKey::kPageDown}, {"kich1", PcKey::kInsert},
    {"kdch1", PcKey::kDelete}, {"kf1", PcKey::kF1},     {"kf2", PcKey::kF2},
    {"kf3", PcKey::kF3},      {"kf4", PcKey::kF4},      {"kf5", PcKey::kF5},
    {"kf6", PcKey::kF6},      {"kf7", PcKey::kF7},      {"kf8", PcKey::kF8},
    {"kf9", PcKey::kF9},      {"kf10", PcKey::kF10},    {"kf11", PcKey::kF11},
    {"kf12", PcKey::kF12},
};

// Key codes given to the learnt sequences: above every code ncurses hands
// out, one block of 16 per plain key, the xterm modifier parameter (1 for
// none) inside it.
constexpr int kLearntBase = 0x4000;
constexpr int kLearntCount = static_cast<int>(sizeof kPlainKeys / sizeof kPlainKeys[0]) * 16;

void Learn(const std::string& sequence, int code) {
  if (sequence.empty() || key_defined(sequence.c_str()) != 0) return;
  define_key(sequence.c_str(), code);
}

// The code page 437 byte of a character typed at the terminal.
uint8_t Cp437FromCodePoint(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  std::string utf8;
  if (cp < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    return '?';
  }
  std::string cp437 = console::Utf8ToCp437(utf8);
  return cp437.size() == 1 ? static_cast<uint8_t>(cp437[0]) : '?';
}

}  // namespace

void TerminalKeyDecoder::LearnMissingKeys() {
  for (size_t i = 0; i < sizeof kPlainKeys / sizeof kPlainKeys[0]; ++i) {
    const char* value = tigetstr(kPlainKeys[i].capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
    std::string plain(value);
    // ESC [ or ESC O, optionally a number, then the final character.
    if (plain.size() < 3 || plain[0] != '\x1b' || (plain[1] != '[' && plain[1] != 'O')) continue;
    std::string number = plain.substr(2, plain.size() - 3);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    char final = plain.back();
    int block = kLearntBase + static_cast<int>(i) * 16;
    if (number.empty()) Learn(std::string("\x1b") + (plain[1] == '[' ? 'O' : '[') + final, block + 1);
    // Home and End come as ESC [ 1 ~ / 4 ~ in some descriptions, while
    // terminals send the modified ones in the cursor keys' form.
    if (kPlainKeys[i].key == PcKey::kHome || kPlainKeys[i].key == PcKey::kEnd) {
      char letter = kPlainKeys[i].key == PcKey::kHome ? 'H' : 'F';
      Learn(std::string("\x1b[") + letter, block + 1);
      Learn(std::string("\x1bO") + letter, block + 1);
      for (int parameter = 2; parameter <= 8; ++parameter)
        Learn("\x1b[1;" + std::to_string(parameter) + letter, block + parameter);
    }
    for (int parameter = 2; parameter <= 8; ++parameter) {
      std::string modified = "\x1b[" + (number.empty() ? std::string("1") : number) + ";" +
                             std::to_string(parameter) + final;
      Learn(modified, block + parameter);
    }
  }
}

bool TerminalKeyDecoder::FromKeyCode(int code, PcKey& key, uint8_t& modifiers) {
  modifiers = 0;
  if (code >= kLearntBase && code < kLearntBase + kLearntCount) {
    key = kPlainKeys[(code - kLearntBase) / 16].key;
    modifiers = ModifiersFromParameter((code - kLearntBase) % 16);
    return true;
  }
  switch (code) {
    case KEY_UP: key = PcKey::kUp; return true;
    case KEY_DOWN: key = PcKey::kDown; return true;
    case KEY_LEFT: key = PcKey::kLeft; return true;
    case KEY_RIGHT: key = PcKey::kRight; return true;
    case KEY_HOME:
    case KEY_A1: key = PcKey::kHome; return true;
    case KEY_END:
    case KEY_C1: key = PcKey::kEnd; return true;
    case KEY_PPAGE:
    case KEY_A3: key = PcKey::kPageUp; return true;
    case KEY_NPAGE:
    case KEY_C3: key = PcKey::kPageDown; return true;
    case KEY_IC: key = PcKey::kInsert; return true;
    case KEY_DC: key = PcKey::kDelete; return true;
    case KEY_BACKSPACE: key = PcKey::kBackspace; return true;
    case KEY_ENTER: key = PcKey::kEnter; return true;
    default: break;
  }
  modifiers = kModShift;
  switch (code) {
    case KEY_SR: key = PcKey::kUp; return true;
    case KEY_SF: key = PcKey::kDown; return true;
    case KEY_SLEFT: key = PcKey::kLeft; return true;
    case KEY_SRIGHT: key = PcKey::kRight; return true;
    case KEY_SHOME: key = PcKey::kHome; return true;
    case KEY_SEND: key = PcKey::kEnd; return true;
    case KEY_SPREVIOUS: key = PcKey::kPageUp; return true;
    case KEY_SNEXT: key = PcKey::kPageDown; return true;
    case KEY_SIC: key = PcKey::kInsert; return true;
    case KEY_SDC: key = PcKey::kDelete; return true;
    case KEY_BTAB: key = PcKey::kTab; return true;
    default: break;
  }
  modifiers = 0;
  // Function keys in xterm's numbering: twelve plain, then twelve each with
  // Shift, Ctrl, Ctrl+Shift, Alt and Alt+Shift.
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    int n = code - KEY_F(1);
    static constexpr uint8_t kGroups[] = {0,        kModShift,          kModCtrl, kModCtrl | kModShift,
                                          kModAlt, kModAlt | kModShift};
    key = static_cast<PcKey>(static_cast<int>(PcKey::kF1) + n % 12);
    modifiers = kGroups[n / 12];
    return true;
  }
  return FromExtendedName(code, key, modifiers);
}

void TerminalKeyDecoder::Add(HostKey key, std::vector<HostKey>& keys) {
  if (!key.ctrl_break && key.ascii == 0 && key.scan == 0x52 && (key.shift & kModAlt) == 0) {
    insert_on_ = !insert_on_;
  }
  if (insert_on_) key.shift |= shift::kInsert;
  keys.push_back(key);
}

void TerminalKeyDecoder::AddCharacter(uint32_t c, uint8_t modifiers, std::vector<HostKey>& keys) {
  if (c == kCtrlC || (interrupt_character_ != 0 && c == interrupt_character_)) {
    Add(PcBreakKey(), keys);
    return;
  }
  HostKey key = PcCharacterKey(Cp437FromCodePoint(c), modifiers);
  // Ctrl+S holds the output as the Pause key does.
  if (c == kCtrlS && modifiers == 0) key.pause = true;
  Add(key, keys);
}

void TerminalKeyDecoder::ReadAll(_win_st* window, std::vector<HostKey>& keys, bool& resized) {
  for (;;) {
    wint_t ch = 0;
    int status = wget_wch(window, &ch);
    if (status == ERR) return;
    uint8_t modifiers = 0;
    // Esc followed at once by another key is Alt with that key (a meta
    // key sent as a prefix); Esc alone is the Esc key.
    while (status == OK && ch == kEscape) {
      wint_t next = 0;
      int next_status = wget_wch(window, &next);
      if (next_status == ERR) {
        Add(PcSpecialKey(PcKey::kEscape, modifiers), keys);
        return;
      }
      if (next_status == OK && next == kEscape) {
        Add(PcSpecialKey(PcKey::kEscape, 0), keys);
        continue;
      }
      modifiers = kModAlt;
      status = next_status;
      ch = next;
    }
    if (status == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        resized = true;
        continue;
      }
      PcKey key;
      uint8_t key_modifiers = 0;
      if (FromKeyCode(static_cast<int>(ch), key, key_modifiers)) {
        Add(PcSpecialKey(key, static_cast<uint8_t>(key_modifiers | modifiers)), keys);
      }
      continue;
    }
    AddCharacter(static_cast<uint32_t>(ch), modifiers, keys);
  }
}

}  // namespace zz::platform
