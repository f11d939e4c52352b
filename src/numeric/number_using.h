// The numeric field of PRINT USING: given a value and the field description
// that the format scan produced, the text of the field, with "%" in front
// when the number does not fit. Called by PRINT USING and LPRINT USING.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "numeric/number.h"

namespace zz::num {

inline constexpr uint8_t kUsingAlways = 0x80;        // set by every caller
inline constexpr uint8_t kUsingComma = 0x40;         // "," thousands separators
inline constexpr uint8_t kUsingAsterisk = 0x20;      // "**" fill
inline constexpr uint8_t kUsingDollar = 0x10;        // "$$" floating dollar
inline constexpr uint8_t kUsingPlus = 0x08;          // "+" shown for non-negative
inline constexpr uint8_t kUsingTrailingSign = 0x04;  // sign after the number
inline constexpr uint8_t kUsingExponent = 0x01;      // "^^^^"

struct UsingField {
  uint8_t flags = kUsingAlways;
  uint8_t before = 0;  // W: positions before the point, sign and markers included
  uint8_t after = 0;   // D': 0 without a point, else 1 + the "#" after it
};

// Longest field text: 24 digit positions, commas, sign, "$", "%", exponent.
inline constexpr size_t kUsingTextMax = 80;

// Writes the field's text (no terminator) and returns its length. The caller
// guarantees before + after <= 24.
size_t FormatUsing(const Number& n, const UsingField& field, char* out);
std::string FormatUsingText(const Number& n, const UsingField& field);

}  // namespace zz::num
