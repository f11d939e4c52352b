// Double-precision arithmetic: add, subtract, multiply, divide and compare,
// bit for bit as the interpreter's own routines round (the evaluator's hot
// path, hence inline). Results carry a Fault for SoftOverflow (number.h).
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz::num {

namespace detail {

inline constexpr uint64_t kDoubleSign = uint64_t(1) << 55;
inline constexpr uint64_t kDoubleMantMask = (uint64_t(1) << 55) - 1;

inline DoubleResult DoubleOverflow(uint64_t sign, Fault fault = Fault::Overflow) {
  return {Double{kDoubleMax.bits | sign}, fault};
}

inline Double MakeDouble(uint64_t sign, int exp, uint64_t mant56) {
  return Double{(uint64_t(exp) << 56) | sign | (mant56 & kDoubleMantMask)};
}

// Rounds a normalised 56-bit mantissa with the Accumulator's extension byte
// below it (m64 = mantissa << 8 | extension): one half is added to the
// extension, and an extension that was exactly one half rounds to even. The
// whole byte counts: round to nearest even on it.
inline DoubleResult PackDouble(uint64_t sign, int exp, uint64_t m64) {
  uint64_t mant = (m64 >> 8) + (((m64 & 0xFF) + 0x7F + ((m64 >> 8) & 1)) >> 8);
  exp += int(mant >> 56);  // a carry out of the mantissa leaves its field 0
  if (exp > 255) return DoubleOverflow(sign);
  return {MakeDouble(sign, exp, mant)};
}

inline DoubleResult FinishDouble(uint64_t sign, int exp, uint64_t m64) {
  if (m64 == 0) return {kDoubleZero};
  int shift = __builtin_clzll(m64);
  exp -= shift;
  if (exp <= 0) return {kDoubleZero};
  return PackDouble(sign, exp, m64 << shift);
}

// The aligning shift of double add, d <= 56. The routine moves whole bytes
// first, and of each byte that drops off the bottom only its sticky bit
// (bit 5) survives, ORed into the new extension byte; the remaining k = d mod
// 8 bits then go one at a time as in single add (a 1 arriving in bit 4 is
// ORed into bit 5). Worked through: each bit from 5-k to 5 ends up as the OR
// of the dropped bytes' bit 5 and of every bit at or below its place that
// was still in the register when the bit-by-bit shifts began (the bits from
// 8 * (d / 8) + 5 up); every other bit is the exact one.
inline uint64_t AlignDouble(uint64_t r, unsigned d) {
  unsigned cut = (d & ~7u) + 5;  // the lowest bit that takes part in the smear
  uint64_t dropped = r & ((uint64_t(1) << (d & ~7u)) - 1);
  uint64_t kept = (r >> cut << cut) | (uint64_t((dropped & 0x2020202020202020ull) != 0) << cut);
  uint64_t smear = kept | (uint64_t(0) - kept);  // ones from the lowest 1 up
  uint64_t sticky = (0xFFFFFFE0u >> (d & 7)) & 0x3Fu;  // bits 5-k..5
  return (r >> d) | ((smear >> d) & sticky);
}

// AlignDouble, sooner when no bit of r below d + 6 is set: then nothing is
// lost and the smear reaches no bit of the extension (a single widened to
// double, the usual smaller operand, has 40 clear bits).
inline uint64_t AlignWide(uint64_t r, unsigned d) {
  if ((r & ((uint64_t(1) << (d + 6)) - 1)) == 0) return r >> d;
  return AlignDouble(r, d);
}

// The rarer half of double add: different signs, a with the larger exponent
// and d the difference of the exponents (at most 56).
[[gnu::noinline]] inline DoubleResult AddDoubleOppositeSigns(uint64_t a, uint64_t b, unsigned d) {
  uint64_t ra = ((a & kDoubleMantMask) | kDoubleSign) << 8;
  uint64_t rb = AlignWide(((b & kDoubleMantMask) | kDoubleSign) << 8, d);
  uint64_t sign = a & kDoubleSign;
  uint64_t diff = ra - rb;
  if (d < 2) {
    if (rb > ra) {  // only when the exponents are equal
      diff = rb - ra;
      sign = b & kDoubleSign;
    }
    return FinishDouble(sign, int(a >> 56), diff);
  }
  // B below a quarter of A: at most one normalising shift.
  uint64_t shift = ~diff >> 63;
  return PackDouble(sign, int(a >> 56) - int(shift), diff << shift);
}

// (hi:lo) / d with hi < d: the 64-bit quotient and whether a remainder is left.
inline uint64_t Divide128(uint64_t hi, uint64_t lo, uint64_t d, bool* inexact) {
#if defined(__x86_64__)
  uint64_t q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  *inexact = r != 0;
  return q;
#else
  unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
  *inexact = (n % d) != 0;
  return uint64_t(n / d);
#endif
}

}  // namespace detail

inline constexpr Double NegateDouble(Double x) { return Double{x.bits ^ detail::kDoubleSign}; }
inline constexpr Double AbsDouble(Double x) { return Double{x.bits & ~detail::kDoubleSign}; }

// left + right. A zero operand gives the other one unchanged. (A try of the
// host's sum first, kept when its error term is zero, was slower than this
// integer path even on the sums it took.)
inline DoubleResult AddDouble(Double left, Double right) {
  using namespace detail;
  uint32_t ea = left.Exponent(), eb = right.Exponent();
  if (eb == 0) return {left};
  if (ea == 0) return {right};
  uint64_t a = ea < eb ? right.bits : left.bits;  // A has the larger exponent
  uint64_t b = ea < eb ? left.bits : right.bits;
  unsigned d = ea < eb ? eb - ea : ea - eb;
  if (d >= 57) return {Double{a}};
  if ((a ^ b) & kDoubleSign) return AddDoubleOppositeSigns(a, b, d);
  uint64_t ra = ((a & kDoubleMantMask) | kDoubleSign) << 8;
  uint64_t rb = AlignWide(((b & kDoubleMantMask) | kDoubleSign) << 8, d);
  // A carry out of the sum shifts it right once more, stickily.
  uint64_t sum = ra + rb;
  uint64_t carry = sum < ra;
  uint64_t m = carry ? (sum >> 1) | (uint64_t(1) << 63) | (sum & 0x20u) : sum;
  return PackDouble(a & kDoubleSign, int(a >> 56) + int(carry), m);
}

inline DoubleResult SubDouble(Double left, Double right) {
  return AddDouble(left, NegateDouble(right));
}

// left * right: the full 112-bit product; the seven bytes below the
// extension byte only contribute a sticky bit.
inline DoubleResult MulDouble(Double left, Double right) {
  using namespace detail;
  uint32_t ea = left.Exponent(), eb = right.Exponent();
  if (ea == 0 || eb == 0) return {kDoubleZero};
  uint64_t sign = (left.bits ^ right.bits) & kDoubleSign;
  unsigned __int128 p =
      static_cast<unsigned __int128>(left.Mantissa() << 8) * right.Mantissa();
  uint64_t hi = uint64_t(p >> 64), lo = uint64_t(p);
  int exp = int(ea + eb) - 129;
  uint64_t m64;
  bool below;
  if (hi >> 55) {
    ++exp;
    m64 = (hi << 8) | (lo >> 56);
    below = (lo << 8) != 0;
  } else {
    m64 = (hi << 9) | (lo >> 55);
    below = (lo << 9) != 0;
  }
  if (exp > 255) return DoubleOverflow(sign);
  if (exp < 1) return {kDoubleZero};
  if (below) m64 |= 0x20u;
  return PackDouble(sign, exp, m64);
}

// left / right. Division by zero yields the largest double with the sign of
// the left operand (positive when that is zero too).
inline DoubleResult DivDouble(Double left, Double right) {
  using namespace detail;
  uint32_t ea = left.Exponent(), eb = right.Exponent();
  if (eb == 0) return DoubleOverflow(ea == 0 ? 0 : left.bits & kDoubleSign, Fault::DivisionByZero);
  if (ea == 0) return {kDoubleZero};
  uint64_t sign = (left.bits ^ right.bits) & kDoubleSign;
  uint64_t ml = left.Mantissa();
  bool inexact;
  // (ml << 7) followed by 64 zero bits over (mr << 8): ml * 2^63 / mr.
  uint64_t q = Divide128(ml >> 1, ml << 63, right.Mantissa(), &inexact);
  if (inexact) q |= 1;
  int exp = int(ea) - int(eb) + 128;
  if (q >> 63)
    ++exp;
  else
    q <<= 1;
  if (exp > 255) return DoubleOverflow(sign);
  if (exp < 1) return {kDoubleZero};
  uint64_t mant = q >> 8;
  uint32_t low = uint32_t(q & 0xFF);
  if (low > 0x80u || (low == 0x80u && (mant & 1))) {
    if (++mant >> 56) {
      mant = uint64_t(1) << 55;
      if (++exp > 255) return DoubleOverflow(sign);
    }
  }
  return {MakeDouble(sign, exp, mant)};
}

// Sign of (right - left), zeros equal whatever their sign bits.
inline int CompareDouble(Double left, Double right) {
  auto key = [](Double x) -> int64_t {
    if (x.IsZero()) return 0;
    int64_t mag = int64_t(((x.bits >> 1) & (uint64_t(0xFF) << 55)) | (x.bits & detail::kDoubleMantMask));
    return x.IsNegative() ? -mag : mag;
  };
  int64_t l = key(left), r = key(right);
  return (r > l) - (r < l);
}

}  // namespace zz::num
