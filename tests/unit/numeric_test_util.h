// Helpers shared by the numeric library's unit tests.
#pragma once

#include <cstring>
#include <string>

#include "numeric/number.h"
#include "numeric/number_text.h"

namespace zz::num::testing {

// A literal as a program would hold it (the smallest-type reader).
inline Number Lit(const char* text) {
  return ReadNumber(reinterpret_cast<const uint8_t*>(text), std::strlen(text), ReadMode::Smallest).value;
}
// A literal read in double mode (as VAL and INPUT into a double variable).
inline Number DLit(const char* text) {
  return ReadNumber(reinterpret_cast<const uint8_t*>(text), std::strlen(text), ReadMode::Double).value;
}

// The image bytes of a value as hex, memory order: "00 00 20 84".
inline std::string ImageHex(const Number& n) {
  uint8_t bytes[8];
  StoreImage(n, bytes);
  std::string s;
  static const char* kHex = "0123456789ABCDEF";
  for (size_t k = 0; k < ImageSize(n.type); ++k) {
    if (k) s += ' ';
    s += kHex[bytes[k] >> 4];
    s += kHex[bytes[k] & 15];
  }
  return s;
}

inline const char* TypeName(ValueType t) {
  switch (t) {
    case ValueType::Integer: return "integer";
    case ValueType::Single: return "single";
    case ValueType::Double: return "double";
    default: return "string";
  }
}

}  // namespace zz::num::testing
