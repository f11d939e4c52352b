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
//  - Any other difference of exponents d = 2 .. 24, d not 16 or 24, whose
//    result stays in the larger operand's binade: the aligning shift ORs
//    everything below into bits 5-k .. 5 of the extension (k = d mod 8,
//    k = 0 only for d = 8, where nothing is shifted out), so the rounding
//    sees the exact difference V when V is a multiple of 32 units of the
//    extension (2^-26 of its binade), and otherwise V cut to a multiple of
//    64 units; then it rounds to nearest even. V itself is exact in a double.
//  - A product is the exact 48-bit product (exact in a double) cut to its
//    top 27 significant bits and then rounded to nearest even at 24: the
//    double with its low 26 fraction bits cleared, converted to float.
// Each caller keeps its values where none of these can overflow or fall
// below the float's normal range; the host rounds to nearest (the process
// never changes the rounding mode).
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
inline double CutTo27Bits(double p) {
#if defined(__SSE2__)
  // In the vector register: through an integer register costs two moves.
  const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(~int64_t((int64_t(1) << 26) - 1)));
  return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(p), mask));
#else
  return std::bit_cast<double>(std::bit_cast<uint64_t>(p) & ~((uint64_t(1) << 26) - 1));
#endif
}

inline float Mul(float a, double b) { return float(CutTo27Bits(double(a) * b)); }

// V with the difference rule above applied: unchanged when its fraction
// bits 0..25 are zero, else bits 0..26 cleared.
inline double CutDifference(double v) {
#if defined(__SSE2__)
  __m128i bits = _mm_castpd_si128(_mm_set_sd(v));
  // The low 32 bits hold fraction bits 0..31; the compare leaves all ones
  // in the low word when bits 0..25 are zero (and in the high words, whose
  // compared bits are 0).
  __m128i low_zero = _mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set_epi32(0, 0, 0, 0x3FFFFFF)), _mm_setzero_si128());
  __m128i keep = _mm_or_si128(low_zero, _mm_set_epi32(-1, -1, -1, int(0xF8000000u)));
  return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_and_si128(bits, keep)));
#else
  uint64_t bits = std::bit_cast<uint64_t>(v);
  if (bits & 0x3FFFFFFu) bits &= ~uint64_t(0x7FFFFFFu);
  return std::bit_cast<double>(bits);
#endif
}

// a + b as AddSingle gives it, when the host can: false otherwise.
inline bool Sum(float a, float b, float* out) {
  uint32_t ua = std::bit_cast<uint32_t>(a), ub = std::bit_cast<uint32_t>(b);
  int ea = int((ua >> 23) & 0xFFu), eb = int((ub >> 23) & 0xFFu);
  int d = ea > eb ? ea - eb : eb - ea;
  if (((ua ^ ub) >> 31) == 0 || d <= 1 || ea == 0 || eb == 0) {
    *out = a + b;
    return true;
  }
  if (d > 24 || d == 16 || d == 24) return false;
  double v = double(a) + double(b);
  // V must stay in the larger operand's binade.
  if (int((std::bit_cast<uint64_t>(v) >> 52) & 0x7FF) - (1023 - 127) != (ea > eb ? ea : eb)) return false;
  *out = float(CutDifference(v));
  return true;
}

// A constant single as a float, for the tables (exponent byte >= 3).
constexpr float Constant(uint32_t bits) {
  uint32_t e = bits >> 24;
  return std::bit_cast<float>(((bits & 0x800000u) << 8) | ((e - 2) << 23) | (bits & 0x7FFFFFu));
}

}  // namespace zz::num::host
