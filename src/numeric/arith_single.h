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

// Rounds a normalised 24-bit mantissa with its extension byte (m32 = mantissa
// << 8 | extension, top bit set) and packs it. Only bits 7, 6 and 5 of the
// extension take part: 7 is the round bit, 6 and 5 tell an exact half.
inline SingleResult PackSingle(uint32_t sign, int exp, uint32_t m32) {
  uint32_t mant = m32 >> 8;
  if (m32 & 0x80u) {
    mant += 1;
    if ((m32 & 0x60u) == 0) mant &= ~1u;  // an exact half rounds to even
    if (mant >> 24) {
      mant = 0x800000u;
      ++exp;
    }
  }
  if (exp > 255) return SingleOverflow(sign);
  return {Single{(uint32_t(exp) << 24) | sign | (mant & 0x7FFFFFu)}};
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

// Shifts a mantissa-and-extension register right by k < 8 bits, one bit at a
// time as the add routine does: a 1 arriving in bit 4 is ORed back into bit 5,
// which so collects the OR of everything that passed through it. Bit 5 after
// the shift is the OR of the old bits 5..5+k; bit 5-i (i <= k) is what bit 5
// held i steps before the end; lower bits just move down.
template <typename U>
inline U StickyShiftBits(U r, unsigned k) {
  if (k == 0) return r;
  U y = (r >> 5) & ((U(2) << k) - 1);           // old bits 5..5+k
  U z = ((U(2) << k) - 1) & (U(0) - (y & (U(0) - y)));  // smeared up from the lowest 1
  U low = k <= 5 ? U((z << (5 - k)) | ((r >> k) & ((U(1) << (5 - k)) - 1)))
                 : U(z >> (k - 5));
  return ((r >> k) & ~U(0x3F)) | low;
}

// The aligning shift of single add: B's mantissa (with a zero extension byte
// below it) right by d <= 24 bits. Whole bytes first: a non-zero byte pushed
// below the extension, or any of bits 4..0 set in the new extension, sets the
// sticky bit 5; then bit by bit.
inline uint32_t AlignSingle(uint32_t r, unsigned d) {
  unsigned bytes = d >> 3;
  if (bytes) {
    uint32_t lost = r & ((uint32_t(1) << (8 * bytes)) - 1);
    r >>= 8 * bytes;
    if (lost != 0 || (r & 0x1Fu) != 0) r |= 0x20u;
  }
  return StickyShiftBits<uint32_t>(r, d & 7);
}

}  // namespace detail

inline constexpr Single NegateSingle(Single x) { return Single{x.bits ^ detail::kSingleSign}; }
inline constexpr Single AbsSingle(Single x) { return Single{x.bits & ~detail::kSingleSign}; }

// left + right. A zero operand gives the other one unchanged.
inline SingleResult AddSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (eb == 0) return {left};
  if (ea == 0) return {right};
  Single a = left, b = right;
  if (ea < eb) {
    a = right;
    b = left;
    uint32_t t = ea;
    ea = eb;
    eb = t;
  }
  unsigned d = ea - eb;
  if (d >= 25) return {a};
  uint32_t ra = a.Mantissa() << 8;
  uint32_t rb = AlignSingle(b.Mantissa() << 8, d);
  uint32_t sign = a.bits & kSingleSign;
  int exp = int(ea);
  if (((a.bits ^ b.bits) & kSingleSign) == 0) {
    uint32_t sum = ra + rb;
    if (sum < ra) {  // carry out: one more sticky right shift
      sum = (sum >> 1) | 0x80000000u | (sum & 0x20u);
      if (++exp > 255) return SingleOverflow(sign);
    }
    return PackSingle(sign, exp, sum);
  }
  uint32_t diff = ra - rb;
  if (rb > ra) {  // only when the exponents are equal
    diff = rb - ra;
    sign = b.bits & kSingleSign;
  }
  return FinishSingle(sign, exp, diff);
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
  int exp = int(ea + eb) - 129;
  if (p & 0x80000000u)
    ++exp;
  else
    p <<= 1;
  if (exp > 255) return SingleOverflow(sign);
  if (exp < 1) return {kSingleZero};
  return PackSingle(sign, exp, p);
}

// left / right. Division by zero yields the largest single with the sign of
// the left operand (positive when that is zero too).
inline SingleResult DivSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (eb == 0) return SingleOverflow(ea == 0 ? 0 : left.bits & kSingleSign, Fault::DivisionByZero);
  if (ea == 0) return {kSingleZero};
  uint32_t sign = (left.bits ^ right.bits) & kSingleSign;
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
  uint32_t mant = q >> 8, low = q & 0xFFu;
  if (low > 0x80u || (low == 0x80u && (mant & 1))) {
    if (++mant >> 24) {
      mant = 0x800000u;
      if (++exp > 255) return SingleOverflow(sign);
    }
  }
  return {Single{(uint32_t(exp) << 24) | sign | (mant & 0x7FFFFFu)}};
}

// Sign of (right - left): +1 when right is greater, 0 when equal (any two
// zeros are equal whatever their sign bits), -1 when left is greater.
inline int CompareSingle(Single left, Single right) {
  auto key = [](Single x) -> int32_t {
    if (x.IsZero()) return 0;
    int32_t mag = int32_t(((x.bits >> 1) & 0x7F800000u) | (x.bits & 0x7FFFFFu));
    return x.IsNegative() ? -mag : mag;
  };
  int32_t l = key(left), r = key(right);
  return (r > l) - (r < l);
}

}  // namespace zz::num
