// Numbers to and from text: the number reader behind numeric literals, INPUT,
// READ and VAL (with the "&H"/"&O" constants), the free-format writer behind
// PRINT, STR$ and LIST, the unsigned form of line numbers, and HEX$/OCT$.
// PRINT USING fields are in number_using.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "numeric/number.h"

namespace zz::num {

// Smallest: the type follows the digits (integer while it fits, then single,
// then double beyond 7 significant digits). Double: accumulation starts in
// double and the result is double unless a "!" suffix makes it single.
enum class ReadMode : uint8_t { Smallest, Double };

// What the "&" reader met in INPUT mode, where neither is an error. For
// Overflow the caller prints "Overflow" and CR LF itself (whatever the trap
// and OverflowReportMode: not through SoftOverflow); for BadOctalDigit (an 8
// or 9) nothing is printed. Either way the reader's report-mode increment
// marks the item as one whose conversion reported an overflow, so INPUT
// answers "?Redo from start".
enum class InputFlaw : uint8_t { None, Overflow, BadOctalDigit };

struct ReadResult {
  Number value;
  // Bytes consumed: the index just after the last character that belongs to
  // the number. Blanks the reader skipped after the number are not counted,
  // so the tokeniser resumes on them. 0 when the text does not start a number.
  size_t length = 0;
  // Overflow if a soft overflow happened while reading (the value is then the
  // largest magnitude with the text's sign). Also set, in INPUT mode, for an
  // "&" constant that overflowed (see flaw: that one is printed differently).
  Fault fault = Fault::None;
  // 0, or the error the caller must raise: 6 ("&H"/"&O" overflow), 2 (an
  // octal 8 or 9). Never set in INPUT mode.
  int error = 0;
  InputFlaw flaw = InputFlaw::None;
};

// Reads from text[0], skipping blanks (character 32 only) before and inside
// the number. Never reads text[size] or beyond; a 0 byte also ends the text.
// input_mode selects the INPUT behaviour of the "&" reader: no error, the
// value read so far, and the flaw reported instead. The caller sets
// OverflowReportMode to 1 before and keeps the final mode as the
// last-conversion report afterwards, so at most one "Overflow" is printed.
ReadResult ReadNumber(const uint8_t* text, size_t size, ReadMode mode,
                      bool input_mode = false);

// The "&H"/"&O" reader alone; text[0] must be "&". The value is an integer.
ReadResult ReadRadixConstant(const uint8_t* text, size_t size, bool input_mode = false);

// The numeric core of VAL: an empty text gives the integer 0; otherwise the
// double-mode reader from the first non-blank character (so a double, a
// single for a "!" suffix, an integer for an "&" constant; 0 when the text
// does not start a number).
ReadResult Val(const uint8_t* text, size_t size);

// Free format with the sign position (" 5", "-1.5", " .3333333", " 1E+08"),
// no trailing blank. Returns the length written; out has room for at least
// 40 characters (no terminator is written).
size_t WriteNumber(const Number& n, char* out);
std::string FormatNumber(const Number& n);  // the same as a string (STR$)

// Unsigned form without the sign position: line numbers in messages and
// listings, the count of free bytes ("65535").
std::string UnsignedText(uint16_t v);

// HEX$ and OCT$ digits of a 16-bit pattern, leading zeros removed.
std::string HexText(uint16_t v);
std::string OctText(uint16_t v);

// The 16-bit pattern HEX$ and OCT$ take from a number: integers as they are,
// 32768 <= x < 65535.5 less 65536, anything else by CINT (error 6 outside).
struct PatternResult {
  uint16_t value = 0;
  int error = 0;
};
PatternResult BitPattern(const Number& n);

}  // namespace zz::num
