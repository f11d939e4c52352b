// Host floating point where it gives exactly the bits of the single
// arithmetic (internal to the numeric library, for the functions' chains).
//
// A single with exponent byte e >= 3 is the IEEE binary32 value with the
// same sign and 23 mantissa bits and the biased exponent e - 2; the host
// float therefore holds every single the chains meet, and three of the
// operations round as the host does:
//  - A sum of two singles of one sign is rounded to nearest, ties to even,
//    from the exact sum (the extension byte and its sticky bit see to it),
//    and so is a difference whose exponents differ by at most 1 (it is
//    exact before its one rounding). Other differences smear a sticky bit
//    through the low extension bits and round otherwise: not here.
//  - A quotient keeps a sticky remainder bit below its extension byte and
//    rounds to nearest even on it: the host's correctly rounded quotient.
//  - A product is the exact 48-bit product (exact in a double) cut to its
//    top 27 significant bits and then rounded to nearest even at 24: the
//    double with its low 26 fraction bits cleared, converted to float.
// Each caller keeps its values where none of these can overflow or fall
// below the float's normal range; the host rounds to nearest (the process
// never changes the rounding mode).
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/number.h"

namespace zz::num::host {

// s must be zero or have an exponent byte of at least 3.
inline float ToFloat(Single s) {
  uint32_t e = s.bits >> 24;
  uint32_t u = ((s.bits & 0x800000u) << 8) | ((e - 2) << 23) | (s.bits & 0x7FFFFFu);
  return std::bit_cast<float>(e == 0 ? 0u : u);
}

// f must be zero (of either sign: both give the single zero) or normal with
// a biased exponent of at most 253.
inline Single FromFloat(float f) {
  uint32_t u = std::bit_cast<uint32_t>(f);
  uint32_t e = (u >> 23) & 0xFFu;
  uint32_t s = ((e + 2) << 24) | ((u >> 8) & 0x800000u) | (u & 0x7FFFFFu);
  return Single{e == 0 ? 0u : s};
}

// The product of MulSingle. b is a float widened to double (a chain widens
// its multiplier once).
inline float Mul(float a, double b) {
  uint64_t p = std::bit_cast<uint64_t>(double(a) * b);
  return float(std::bit_cast<double>(p & ~((uint64_t(1) << 26) - 1)));
}

// A constant single as a float, for the tables (exponent byte >= 3).
constexpr float Constant(uint32_t bits) {
  uint32_t e = bits >> 24;
  return std::bit_cast<float>(((bits & 0x800000u) << 8) | ((e - 2) << 23) | (bits & 0x7FFFFFu));
}

}  // namespace zz::num::host
