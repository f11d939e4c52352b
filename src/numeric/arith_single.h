// Single-precision arithmetic: add, subtract, multiply, divide and compare,
// bit for bit as the interpreter's own routines round (the evaluator's hot
// path, hence inline). Results carry a Fault for SoftOverflow (number.h).
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz::num {

namespace detail {

inline constexpr uint32_t kSingleSign = 0x800000u;

inline SingleResult SingleOverflow(uint32_t sign, Fault fault = Fault::Overflow) {
  return {Single{kSingleMax.bits | sign}, fault};
}

// v without its low `at` bits, rounded to nearest even: adding one less than
// a half, plus the lowest kept bit, carries exactly when the dropped part is
// above a half, or a half with the kept part odd.
inline uint64_t RoundEven(uint64_t v, unsigned at) {
  return (v + ((uint64_t(1) << (at - 1)) - 1) + ((v >> at) & 1)) >> at;
}

// Packs sign, exponent and a rounded 24-bit mantissa. u is (exponent << 24)
// plus the mantissa with its leading 1; a rounding carry out of the mantissa
// has already moved into the exponent and left bit 23 clear, which is then
// right: the mantissa 0.1000... has no stored bits.
inline Single PackRounded(uint32_t sign, uint64_t u) {
  return Single{(uint32_t(u) & ~kSingleSign) | sign};
}

// Rounds a normalised 24-bit mantissa with its extension byte (m32 = mantissa
// << 8 | extension, top bit set) and packs it. Only bits 7, 6 and 5 of the
// extension take part: 7 is the round bit, 6 and 5 tell an exact half, which
// rounds to even.
inline SingleResult PackSingle(uint32_t sign, int exp, uint32_t m32) {
  uint64_t u = (uint64_t(exp) << 24) + RoundEven(m32 & ~0x1Fu, 8);
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// Normalises (the extension byte counts as part of the mantissa) and rounds.
// An exponent that reaches 0 or a mantissa that is all zero gives zero.
inline SingleResult FinishSingle(uint32_t sign, int exp, uint32_t m32) {
  if (m32 == 0) return {kSingleZero};
  int shift = __builtin_clz(m32);
  exp -= shift;
  if (exp <= 0) return {kSingleZero};
  return PackSingle(sign, exp, m32 << shift);
}

// The aligning shift of single add: B's mantissa (with a zero extension byte
// below it) right by d <= 24 bits. The routine shifts whole bytes first (a
// non-zero byte pushed below the extension, or any of bits 4..0 set in the
// new extension, sets the sticky bit 5), then bit by bit (a 1 arriving in bit
// 4 is ORed into bit 5). Worked through, each bit from 5-k to 5 (k = d mod 8,
// the bits shifted one at a time) ends up as the OR of all bits at or below
// its place in the exact shift, lost bits included, and every other bit is
// the exact one; that is what this computes.
inline uint32_t AlignSingle(uint32_t r, unsigned d) {
  uint64_t w = uint64_t(r) << (32 - d);                     // exact, lost bits below
  uint32_t smear = uint32_t((w | (uint64_t(0) - w)) >> 32);  // ones from the lowest 1 up
  uint32_t sticky = (0xFFFFFFE0u >> (d & 7)) & 0x3Fu;        // bits 5-k..5
  return uint32_t(w >> 32) | (smear & sticky);  // the smear covers the exact bits
}

}  // namespace detail

inline constexpr Single NegateSingle(Single x) { return Single{x.bits ^ detail::kSingleSign}; }
inline constexpr Single AbsSingle(Single x) { return Single{x.bits & ~detail::kSingleSign}; }

namespace detail {

// a + b with a the operand of the larger exponent, d = the difference of
// the exponents (2 .. 24) and the signs different: B below a quarter of A
// needs at most one normalising shift, never gives zero, and its rounding
// cannot carry past the exponent of A.
inline SingleResult SubtractSmaller(uint32_t a, uint32_t b, uint32_t d) {
  uint32_t ra = ((a | kSingleSign) & 0xFFFFFFu) << 8;
  uint32_t diff = ra - AlignSingle(((b | kSingleSign) & 0xFFFFFFu) << 8, d);
  uint32_t shift = ~diff >> 31;  // 1 when the top bit went
  uint64_t u = (uint64_t((a >> 24) - shift) << 24) + RoundEven((diff << shift) & ~0x1Fu, 8);
  return {PackRounded(a & kSingleSign, u)};
}

// The rarer half of single add: different signs. a has the larger exponent.
[[gnu::noinline]] inline SingleResult AddOppositeSigns(uint32_t a, uint32_t b, uint32_t d) {
  if (d >= 2) return SubtractSmaller(a, b, d);
  uint32_t ra = ((a | kSingleSign) & 0xFFFFFFu) << 8;
  uint32_t rb = AlignSingle(((b | kSingleSign) & 0xFFFFFFu) << 8, d);
  uint32_t sign = a & kSingleSign;
  uint32_t diff = ra - rb;
  if (rb > ra) {  // only when the exponents are equal
    diff = rb - ra;
    sign = b & kSingleSign;
  }
  return FinishSingle(sign, int(a >> 24), diff);
}

}  // namespace detail

// left + right. A zero operand gives the other one unchanged.
//
// With equal signs the extension byte holds B's round bit, its next bit and
// (bit 5) the OR of everything below, and a carry shifts them as stickily:
// the sum is exactly rounded to nearest, ties to even, which is what is done
// here on the exact 64-bit sum (its lowest set bit is bit 15 or above, so
// the shift of a carry loses nothing).
// Inline at every caller: an out-of-line add costs a call and the packing
// of its result into registers on each of a loop's sums.
[[gnu::always_inline]] inline SingleResult AddSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (eb == 0) return {left};
  if (ea == 0) return {right};
  uint32_t a = ea < eb ? right.bits : left.bits;  // A has the larger exponent
  uint32_t b = ea < eb ? left.bits : right.bits;
  uint32_t d = ea < eb ? eb - ea : ea - eb;
  if (d >= 25) return {Single{a}};
  if ((a ^ b) & kSingleSign) return AddOppositeSigns(a, b, d);
  uint64_t ma = (a | kSingleSign) & 0xFFFFFFu, mb = (b | kSingleSign) & 0xFFFFFFu;
  uint64_t sum = (ma << 39) + (mb << (39 - d));
  // Both roundings at once, the carry picks one: shorter than shifting by it.
  uint64_t exp = a >> 24;
  uint64_t kept = (exp << 24) + RoundEven(sum, 39);
  uint64_t carried = ((exp + 1) << 24) + RoundEven(sum >> 1, 39);
  uint64_t u = (sum >> 63) ? carried : kept;
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(a & kSingleSign);
  return {PackRounded(a & kSingleSign, u)};
}

// left - right: the subtrahend's sign is changed and the two are added.
inline SingleResult SubSingle(Single left, Single right) {
  return AddSingle(left, NegateSingle(right));
}

// left * right. The low 16 bits of the 48-bit mantissa product take no part
// (they never reach the rounding), so the product is truncated there.
inline SingleResult MulSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (ea == 0 || eb == 0) return {kSingleZero};
  uint32_t sign = (left.bits ^ right.bits) & kSingleSign;
  uint32_t p = uint32_t((uint64_t(left.Mantissa()) * right.Mantissa()) >> 16);
  uint32_t top = p >> 31;  // product at least one half: one more in the exponent
  int exp = int(ea + eb) - 129 + int(top);
  if (exp < 1) return {kSingleZero};
  // Round both the product and its one-bit normalising shift; top picks one.
  uint64_t kept = RoundEven(p & ~0x1Fu, 8), shifted = RoundEven((p << 1) & ~0x1Fu, 8);
  uint64_t u = (uint64_t(exp) << 24) + (top ? kept : shifted);
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// left / right. Division by zero yields the largest single with the sign of
// the left operand (positive when that is zero too).
inline SingleResult DivSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (eb == 0) return SingleOverflow(ea == 0 ? 0 : left.bits & kSingleSign, Fault::DivisionByZero);
  if (ea == 0) return {kSingleZero};
  uint32_t sign = (left.bits ^ right.bits) & kSingleSign;
  if ((right.bits & 0x7FFFFFu) == 0) {
    // A power of two divides exactly: the quotient keeps the left mantissa
    // and only the exponent moves (no division, nothing to round).
    int exp = int(ea) - int(eb) + 129;
    if (exp > 255) return SingleOverflow(sign);
    if (exp < 1) return {kSingleZero};
    return {Single{(uint32_t(exp) << 24) | sign | (left.bits & 0x7FFFFFu)}};
  }
  uint64_t num = uint64_t(left.Mantissa()) << 31;
  uint32_t divisor = right.Mantissa();
  uint32_t q = uint32_t(num / divisor);
  if (num % divisor) q |= 1;  // sticky
  int exp = int(ea) - int(eb) + 128;
  if (q & 0x80000000u)
    ++exp;
  else
    q <<= 1;
  if (exp > 255) return SingleOverflow(sign);
  if (exp < 1) return {kSingleZero};
  // The whole low byte decides here: above a half up, an exact half to even.
  uint64_t u = (uint64_t(exp) << 24) + RoundEven(q, 8);
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// Sign of (right - left): +1 when right is greater, 0 when equal (any two
// zeros are equal whatever their sign bits), -1 when left is greater.
// Inline everywhere: a loop's NEXT compares on each pass.
[[gnu::always_inline]] inline int CompareSingle(Single left, Single right) {
  // Two values of positive sign (a FOR loop's counter and limit) compare as
  // their images, the exponent byte above the mantissa, a zero taken as 0.
  if (((left.bits | right.bits) & detail::kSingleSign) == 0) {
    uint32_t l = left.bits >> 24 ? left.bits : 0, r = right.bits >> 24 ? right.bits : 0;
    return (r > l) - (r < l);
  }
  auto key = [](Single x) -> int32_t {
    if (x.IsZero()) return 0;
    int32_t mag = int32_t(((x.bits >> 1) & 0x7F800000u) | (x.bits & 0x7FFFFFu));
    return x.IsNegative() ? -mag : mag;
  };
  int32_t l = key(left), r = key(right);
  return (r > l) - (r < l);
}

}  // namespace zz::num
