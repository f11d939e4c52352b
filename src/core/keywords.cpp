/*
 * Translates between keyword spellings and tokens in both directions, from three constant tables.
 * LookupKeyword takes the first letter of the text, picks that letter's slice of the first table
 * through kFirstIndex, and lets SearchList decide; only without a match there does it go on to the
 * second table. TokenName goes the other way through kNames, which is built from the same tables
 * at compile time, so one new table entry serves both directions. The only data is constant, so no
 * call depends on an earlier one.
 */
#include "core/keywords.h"

#include <array>

namespace zz::core {

namespace {

// The prefix byte is part of a token's identity, because second bytes repeat: 0x86 is DIM on its
// own, ABS after 0xFF, RSET after 0xFE and MKD$ after 0xFD.
constexpr uint8_t kFF = 0xFF;
constexpr uint8_t kFE = 0xFE;
constexpr uint8_t kFD = 0xFD;

// Within a letter the order matters: the first full match wins.
constexpr Keyword kFirstTable[] = {
    {"AUTO", 0, 0xAA}, {"AND", 0, 0xEE}, {"ABS", kFF, 0x86}, {"ATN", kFF, 0x8E}, {"ASC", kFF, 0x95},
    {"BSAVE", 0, 0xC2}, {"BLOAD", 0, 0xC3}, {"BEEP", 0, 0xC5},
    {"COLOR", 0, 0xBF}, {"CLOSE", 0, 0xBB}, {"CONT", 0, 0x99}, {"CLEAR", 0, 0x92},
    {"CSRLIN", 0, 0xDB}, {"CINT", kFF, 0x9C}, {"CSNG", kFF, 0x9D}, {"CDBL", kFF, 0x9E},
    {"COS", kFF, 0x8C}, {"CHR$", kFF, 0x96}, {"CALL", 0, 0xB3}, {"CLS", 0, 0xC0},
    {"DELETE", 0, 0xA9}, {"DATA", 0, 0x84}, {"DIM", 0, 0x86}, {"DEFSTR", 0, 0xAC},
    {"DEFINT", 0, 0xAD}, {"DEFSNG", 0, 0xAE}, {"DEFDBL", 0, 0xAF}, {"DEF", 0, 0x97},
    {"ELSE", 0, 0xA1}, {"END", 0, 0x81}, {"ERASE", 0, 0xA5}, {"EDIT", 0, 0xA6},
    {"ERROR", 0, 0xA7}, {"ERL", 0, 0xD4}, {"ERR", 0, 0xD5}, {"EXP", kFF, 0x8B},
    {"EOF", kFF, 0xA3}, {"EQV", 0, 0xF1},
    {"FOR", 0, 0x82}, {"FN", 0, 0xD1}, {"FRE", kFF, 0x8F}, {"FIX", kFF, 0x9F},
    {"GOTO", 0, 0x89}, {"GO TO", 0, 0x89}, {"GOSUB", 0, 0x8D},
    {"HEX$", kFF, 0x9A},
    {"INPUT", 0, 0x85}, {"IF", 0, 0x8B}, {"INSTR", 0, 0xD8}, {"INT", kFF, 0x85},
    {"INP", kFF, 0x90}, {"IMP", 0, 0xF2}, {"INKEY$", 0, 0xDE},
    {"KEY", 0, 0xC9},
    {"LOCATE", 0, 0xCA}, {"LPRINT", 0, 0x9D}, {"LLIST", 0, 0x9E}, {"LPOS", kFF, 0x9B},
    {"LET", 0, 0x88}, {"LINE", 0, 0xB0}, {"LOAD", 0, 0xBC}, {"LIST", 0, 0x93},
    {"LOG", kFF, 0x8A}, {"LOC", kFF, 0xA4}, {"LEN", kFF, 0x92}, {"LEFT$", kFF, 0x81},
    {"LOF", kFF, 0xA5},
    {"MOTOR", 0, 0xC1}, {"MERGE", 0, 0xBD}, {"MOD", 0, 0xF3}, {"MID$", kFF, 0x83},
    {"NEXT", 0, 0x83}, {"NEW", 0, 0x94}, {"NOT", 0, 0xD3},
    {"OPEN", 0, 0xBA}, {"OUT", 0, 0x9C}, {"ON", 0, 0x95}, {"OR", 0, 0xEF},
    {"OCT$", kFF, 0x99}, {"OPTION", 0, 0xB8}, {"OFF", 0, 0xDD},
    {"PRINT", 0, 0x91}, {"POKE", 0, 0x98}, {"POS", kFF, 0x91}, {"PEEK", kFF, 0x97},
    {"PSET", 0, 0xC6}, {"PRESET", 0, 0xC7}, {"POINT", 0, 0xDC}, {"PEN", kFF, 0xA0},
    {"RUN", 0, 0x8A}, {"RETURN", 0, 0x8E}, {"READ", 0, 0x87}, {"RESTORE", 0, 0x8C},
    {"REM", 0, 0x8F}, {"RESUME", 0, 0xA8}, {"RIGHT$", kFF, 0x82}, {"RND", kFF, 0x88},
    {"RENUM", 0, 0xAB}, {"RANDOMIZE", 0, 0xB9},
    {"SCREEN", 0, 0xC8}, {"STOP", 0, 0x90}, {"SWAP", 0, 0xA4}, {"SAVE", 0, 0xBE},
    {"SPC(", 0, 0xD2}, {"STEP", 0, 0xCF}, {"SGN", kFF, 0x84}, {"SQR", kFF, 0x87},
    {"SIN", kFF, 0x89}, {"STR$", kFF, 0x93}, {"STRING$", 0, 0xD6}, {"SPACE$", kFF, 0x98},
    {"SOUND", 0, 0xC4}, {"STICK", kFF, 0xA1}, {"STRIG", kFF, 0xA2},
    {"THEN", 0, 0xCD}, {"TRON", 0, 0xA2}, {"TROFF", 0, 0xA3}, {"TAB(", 0, 0xCE},
    {"TO", 0, 0xCC}, {"TAN", kFF, 0x8D},
    {"USING", 0, 0xD7}, {"USR", 0, 0xD0},
    {"VAL", kFF, 0x94}, {"VARPTR", 0, 0xDA},
    {"WIDTH", 0, 0xA0}, {"WAIT", 0, 0x96}, {"WHILE", 0, 0xB1}, {"WEND", 0, 0xB2},
    {"WRITE", 0, 0xB7},
    {"XOR", 0, 0xF0},
};

// The order rule of the first table holds here too: COMMON must stay before COM, or COM would
// match its first three letters, see the M behind them and end the search. CALLS can live here
// although CALL is in the first table, because CALL followed by S fails there and the lookup then
// comes to this list.
constexpr Keyword kSecondTable[] = {
    {"CHAIN", kFE, 0x8C}, {"CVI", kFD, 0x81}, {"CVS", kFD, 0x82}, {"CVD", kFD, 0x83},
    {"COMMON", kFE, 0x8B}, {"COM", kFE, 0x90}, {"CIRCLE", kFE, 0x91}, {"CALLS", kFE, 0xA1},
    {"CHDIR", kFE, 0x97},
    {"DATE$", kFE, 0x8D}, {"DRAW", kFE, 0x92},
    {"ERDEV", kFE, 0x95}, {"ENVIRON", kFE, 0x9B},
    {"FIELD", kFE, 0x82}, {"FILES", kFE, 0x81},
    {"GET", kFE, 0x89},
    {"IOCTL", kFE, 0x96},
    {"KILL", kFE, 0x87},
    {"LSET", kFE, 0x85}, {"LCOPY", kFE, 0xA0},
    {"MKI$", kFD, 0x84}, {"MKS$", kFD, 0x85}, {"MKD$", kFD, 0x86}, {"MKDIR", kFE, 0x98},
    {"NAME", kFE, 0x84},
    {"PUT", kFE, 0x88}, {"PAINT", kFE, 0x8F}, {"PLAY", kFE, 0x93}, {"PMAP", kFE, 0x9E},
    {"PALETTE", kFE, 0x9F},
    {"RSET", kFE, 0x86}, {"RESET", kFE, 0x8A}, {"RMDIR", kFE, 0x99},
    {"SYSTEM", kFE, 0x83}, {"SHELL", kFE, 0x9A},
    {"TIME$", kFE, 0x8E}, {"TIMER", kFE, 0x94},
    {"VIEW", kFE, 0x9C},
    {"WINDOW", kFE, 0x9D},
};

constexpr Keyword kOperators[] = {
    {"+", 0, 0xE9}, {"-", 0, 0xEA}, {"*", 0, 0xEB}, {"/", 0, 0xEC}, {"^", 0, 0xED},
    {"\\", 0, 0xF4}, {"'", 0, 0xD9}, {">", 0, 0xE6}, {"=", 0, 0xE7}, {"<", 0, 0xE8},
};

// Start of each letter's list in a table sorted by initial letter (index
// 26 is the end).
template <size_t N>
constexpr std::array<uint16_t, 27> LetterIndex(const Keyword (&table)[N]) {
  // A letter without entries gets the same start as the letter after it, so its list is empty: no
  // name in the first table begins with J, so the J and K starts are equal.
  std::array<uint16_t, 27> index{};
  size_t pos = 0;
  for (int letter = 0; letter < 26; ++letter) {
    index[letter] = static_cast<uint16_t>(pos);
    while (pos < N && table[pos].name[0] == 'A' + letter) ++pos;
  }
  index[26] = static_cast<uint16_t>(pos);
  return index;
}

constexpr auto kFirstIndex = LetterIndex(kFirstTable);
constexpr auto kSecondIndex = LetterIndex(kSecondTable);
// An entry outside its letter's group stops the walk in LetterIndex early, which leaves the end
// index below the table size and breaks the build. Order within a letter is not checked here, so a
// longer word has to be placed before its own beginning by hand, as INPUT is before INP.
static_assert(kFirstIndex[26] == std::size(kFirstTable), "first table not grouped by letter");
static_assert(kSecondIndex[26] == std::size(kSecondTable), "second table not grouped by letter");

// Token spellings for the lister; the first spelling of a token wins (GOTO
// rather than GO TO).
struct NameTables {
  std::array<std::string_view, 256> one_byte{};
  std::array<std::string_view, 256> ff{};
  std::array<std::string_view, 256> fe{};
  std::array<std::string_view, 256> fd{};
};

// Inverts the three tables into arrays indexed by token, one for each prefix. Slots that no
// keyword fills stay empty, which is how TokenName reports an unknown token. The views point at
// string literals, so they stay valid for the whole run.
constexpr NameTables BuildNames() {
  NameTables t{};
  auto add = [&t](const Keyword& k) {
    std::string_view* slot = k.prefix == 0     ? &t.one_byte[k.token]
                             : k.prefix == kFF ? &t.ff[k.token]
                             : k.prefix == kFE ? &t.fe[k.token]
                                               : &t.fd[k.token];
    if (slot->empty()) *slot = k.name;
  };
  for (const Keyword& k : kFirstTable) add(k);
  for (const Keyword& k : kSecondTable) add(k);
  for (const Keyword& k : kOperators) add(k);
  return t;
}

constexpr NameTables kNames = BuildNames();

// Folds ASCII letters only; digits, punctuation and bytes from 0x80 up come back unchanged.
uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

bool IsNameChar(uint8_t c) {
  c = Upper(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

enum class TableResult { Match, NoMatch };

// Tries the entries in order and writes `match` only on success. NoMatch means either that no
// entry fitted or that one fitted but ran on into a longer name; the caller treats both alike.
TableResult SearchList(std::span<const Keyword> list, const uint8_t* text, size_t size,
                       KeywordMatch& match) {
  for (const Keyword& k : list) {
    size_t n = k.name.size();
    // Checked before the comparison, so that text is not read past its end.
    if (n > size) continue;
    size_t i = 0;
    while (i < n && Upper(text[i]) == static_cast<uint8_t>(k.name[i])) ++i;
    if (i < n) continue;
    // These may be followed directly by a name or digit: the bracket of SPC( and TAB( ends the
    // word itself, while FN (0xD1) and USR (0xD0) take what follows as part of the call, as in FNA
    // or USR1.
    bool self_delimited = k.name.back() == '(' || (k.prefix == 0 && (k.token == 0xD1 || k.token == 0xD0));
    // PRINTX fits PRINT but has X behind it, so the rest of the list is given up and the word can
    // become a name. A keyword that reaches the end of the text counts as delimited.
    if (!self_delimited && n < size && IsNameChar(text[n])) return TableResult::NoMatch;
    match = KeywordMatch{k.prefix, k.token, n};
    return TableResult::Match;
  }
  return TableResult::NoMatch;
}

}  // namespace

// Accepts either case. Any other character gives an empty list: for '5' the index is 53 - 65 =
// -12. The cast to an unsigned byte keeps characters above 0x7F from turning negative before the
// subtraction.
std::span<const Keyword> FirstTableList(char letter) {
  int i = Upper(static_cast<uint8_t>(letter)) - 'A';
  if (i < 0 || i >= 26) return {};
  return std::span<const Keyword>(kFirstTable).subspan(kFirstIndex[i], kFirstIndex[i + 1] - kFirstIndex[i]);
}

std::span<const Keyword> SecondTableList(char letter) {
  int i = Upper(static_cast<uint8_t>(letter)) - 'A';
  if (i < 0 || i >= 26) return {};
  return std::span<const Keyword>(kSecondTable)
      .subspan(kSecondIndex[i], kSecondIndex[i + 1] - kSecondIndex[i]);
}

std::span<const Keyword> OperatorTable() { return kOperators; }

// `match` is left as it was when the result is false. On success its length tells the caller how
// much text to step over, which is 5 for both GOTO and "GO TO" only if the blank is counted: 4 for
// the first, 5 for the second.
bool LookupKeyword(const uint8_t* text, size_t size, KeywordMatch& match) {
  if (size == 0) return false;
  char letter = static_cast<char>(text[0]);
  if (SearchList(FirstTableList(letter), text, size, match) == TableResult::Match) return true;
  return SearchList(SecondTableList(letter), text, size, match) == TableResult::Match;
}

// Comparing the first character is enough because each operator's name is one character long. 0
// can stand for "none" since no operator has that token.
uint8_t OperatorToken(uint8_t c) {
  for (const Keyword& k : kOperators) {
    if (static_cast<uint8_t>(k.name[0]) == c) return k.token;
  }
  return 0;
}

// A byte index cannot leave the 256-entry arrays, so every prefix and token pair may be passed,
// damaged ones included.
std::string_view TokenName(uint8_t prefix, uint8_t token) {
  switch (prefix) {
    case 0: return kNames.one_byte[token];
    case kFF: return kNames.ff[token];
    case kFE: return kNames.fe[token];
    case kFD: return kNames.fd[token];
    default: return {};
  }
}

// Must be kept in step with kOperators: 0xE6 to 0xED run from ">" to "^", 0xF4 is the backslash
// and 0xD9 the apostrophe. AND begins right after the range at 0xEE and is spaced as a word.
bool IsSymbolToken(uint8_t token) {
  return (token >= 0xE6 && token <= 0xED) || token == 0xF4 || token == 0xD9;
}

}  // namespace zz::core
