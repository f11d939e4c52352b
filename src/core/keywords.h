// The keyword tables: every keyword's spelling and token, in the order the
// tokeniser tries them, and the reverse lookup the lister uses. Read by the
// tokeniser, the lister and the ALT-key keyword typing of line input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zz::core {

// prefix 0: one-byte token (0x81..0xF4); 0xFF, 0xFE or 0xFD: a two-byte token.
struct Keyword {
  std::string_view name;
  uint8_t prefix;
  uint8_t token;
};

// The first table holds the one-byte tokens and the 0xFF functions, the
// second the 0xFE statements and 0xFD functions. Each list is one letter's
// entries in lookup order.
std::span<const Keyword> FirstTableList(char letter);
std::span<const Keyword> SecondTableList(char letter);
// The single-character operators, after the letters' lists.
std::span<const Keyword> OperatorTable();

struct KeywordMatch {
  uint8_t prefix = 0;
  uint8_t token = 0;
  size_t length = 0;  // characters of text the keyword took
};

// Looks up the word at text[0] (a letter), folding the text to upper case:
// the first full match of a list decides; a keyword that must be delimited
// and is followed by a letter, digit or "." ends that table's search
// without a match. The first table is tried before the second.
bool LookupKeyword(const uint8_t* text, size_t size, KeywordMatch& match);

// The operator token of a character, or 0.
uint8_t OperatorToken(uint8_t c);

// The spelling of a token for listing ("" when the token has none).
std::string_view TokenName(uint8_t prefix, uint8_t token);

// True for the tokens of single-character operators (">", "+", "'"...),
// which the lister never surrounds with blanks.
bool IsSymbolToken(uint8_t token);

}  // namespace zz::core
