// A frozen copy of the single-precision function family as it stood before
// its fast paths, with the arithmetic and conversions it uses: the reference
// the fast routines are compared with, bit for bit. Do not edit it to follow
// the library; it is the model the library must keep matching.
#include "numeric_reference.h"

namespace zz::num::reference {

namespace detail {
inline constexpr uint32_t kSingleSign = 0x800000u;

SingleResult SingleOverflow(uint32_t sign, Fault fault = Fault::Overflow) {
  return {Single{kSingleMax.bits | sign}, fault};
}

// v without its low `at` bits, rounded to nearest even: adding one less than
// a half, plus the lowest kept bit, carries exactly when the dropped part is
// above a half, or a half with the kept part odd.
uint64_t RoundEven(uint64_t v, unsigned at) {
  return (v + ((uint64_t(1) << (at - 1)) - 1) + ((v >> at) & 1)) >> at;
}

// Packs sign, exponent and a rounded 24-bit mantissa. u is (exponent << 24)
// plus the mantissa with its leading 1; a rounding carry out of the mantissa
// has already moved into the exponent and left bit 23 clear, which is then
// right: the mantissa 0.1000... has no stored bits.
Single PackRounded(uint32_t sign, uint64_t u) {
  return Single{(uint32_t(u) & ~kSingleSign) | sign};
}

// Rounds a normalised 24-bit mantissa with its extension byte (m32 = mantissa
// << 8 | extension, top bit set) and packs it. Only bits 7, 6 and 5 of the
// extension take part: 7 is the round bit, 6 and 5 tell an exact half, which
// rounds to even.
SingleResult PackSingle(uint32_t sign, int exp, uint32_t m32) {
  uint64_t u = (uint64_t(exp) << 24) + RoundEven(m32 & ~0x1Fu, 8);
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// Normalises (the extension byte counts as part of the mantissa) and rounds.
// An exponent that reaches 0 or a mantissa that is all zero gives zero.
SingleResult FinishSingle(uint32_t sign, int exp, uint32_t m32) {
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
uint32_t AlignSingle(uint32_t r, unsigned d) {
  uint64_t w = uint64_t(r) << (32 - d);                     // exact, lost bits below
  uint32_t smear = uint32_t((w | (uint64_t(0) - w)) >> 32);  // ones from the lowest 1 up
  uint32_t sticky = (0xFFFFFFE0u >> (d & 7)) & 0x3Fu;        // bits 5-k..5
  return uint32_t(w >> 32) | (smear & sticky);  // the smear covers the exact bits
}

inline constexpr uint64_t kDoubleSign = uint64_t(1) << 55;
inline constexpr uint64_t kDoubleMantMask = (uint64_t(1) << 55) - 1;

DoubleResult DoubleOverflow(uint64_t sign, Fault fault = Fault::Overflow) {
  return {Double{kDoubleMax.bits | sign}, fault};
}

Double MakeDouble(uint64_t sign, int exp, uint64_t mant56) {
  return Double{(uint64_t(exp) << 56) | sign | (mant56 & kDoubleMantMask)};
}

// Rounds a normalised 56-bit mantissa with the Accumulator's extension byte
// below it (m64 = mantissa << 8 | extension): one half is added to the
// extension, and an extension that was exactly one half rounds to even. The
// whole byte counts: round to nearest even on it.
DoubleResult PackDouble(uint64_t sign, int exp, uint64_t m64) {
  uint64_t mant = (m64 >> 8) + (((m64 & 0xFF) + 0x7F + ((m64 >> 8) & 1)) >> 8);
  exp += int(mant >> 56);  // a carry out of the mantissa leaves its field 0
  if (exp > 255) return DoubleOverflow(sign);
  return {MakeDouble(sign, exp, mant)};
}

DoubleResult FinishDouble(uint64_t sign, int exp, uint64_t m64) {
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
uint64_t AlignDouble(uint64_t r, unsigned d) {
  unsigned cut = (d & ~7u) + 5;  // the lowest bit that takes part in the smear
  uint64_t dropped = r & ((uint64_t(1) << (d & ~7u)) - 1);
  uint64_t kept = (r >> cut << cut) | (uint64_t((dropped & 0x2020202020202020ull) != 0) << cut);
  uint64_t smear = kept | (uint64_t(0) - kept);  // ones from the lowest 1 up
  uint64_t sticky = (0xFFFFFFE0u >> (d & 7)) & 0x3Fu;  // bits 5-k..5
  return (r >> d) | ((smear >> d) & sticky);
}

// (hi:lo) / d with hi < d: the 64-bit quotient and whether a remainder is left.
uint64_t Divide128(uint64_t hi, uint64_t lo, uint64_t d, bool* inexact) {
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

inline constexpr Single NegateSingle(Single x) { return Single{x.bits ^ detail::kSingleSign}; }
inline constexpr Single AbsSingle(Single x) { return Single{x.bits & ~detail::kSingleSign}; }

// left + right. A zero operand gives the other one unchanged.
SingleResult AddSingle(Single left, Single right) {
  using namespace detail;
  uint32_t ea = left.bits >> 24, eb = right.bits >> 24;
  if (eb == 0) return {left};
  if (ea == 0) return {right};
  uint32_t a = left.bits, b = right.bits;
  if (ea < eb) {  // A is the operand with the larger exponent
    a = right.bits;
    b = left.bits;
  }
  uint32_t d = ea < eb ? eb - ea : ea - eb;
  if (d >= 25) return {Single{a}};
  uint32_t sign = a & kSingleSign;
  uint64_t exp = a >> 24;
  uint32_t ma = (a | kSingleSign) & 0xFFFFFFu, mb = (b | kSingleSign) & 0xFFFFFFu;
  bool subtract = ((a ^ b) & kSingleSign) != 0;
  uint32_t ra = ma << 8;
  uint32_t rb = AlignSingle(mb << 8, d);
  uint32_t diff = ra - rb;
  if (subtract && d < 2) {
    if (rb > ra) {  // only when the exponents are equal
      diff = rb - ra;
      sign = b & kSingleSign;
    }
    return FinishSingle(sign, int(exp), diff);
  }
  // Both the sum and the difference are formed and the signs pick one, so
  // that mixed signs cost no mispredicted branch.
  //
  // With equal signs the extension byte holds B's round bit, its next bit and
  // (bit 5) the OR of everything below, and a carry shifts them as stickily:
  // the sum is exactly rounded to nearest, ties to even. Formed here on the
  // exact 64-bit sum, both roundings at once and the carry picks one.
  uint64_t sum = (uint64_t(ma) << 39) + (uint64_t(mb) << (39 - d));
  uint64_t sum_kept = (exp << 24) + RoundEven(sum, 39);
  uint64_t sum_carried = ((exp + 1) << 24) + RoundEven(sum >> 1, 39);
  uint64_t u_sum = (sum >> 63) ? sum_carried : sum_kept;
  // With different signs and B below a quarter of A: at most one normalising
  // shift, never zero, and the rounding cannot carry past the exponent of A;
  // both candidates again, the top bit picks one.
  uint64_t diff_kept = (exp << 24) + RoundEven(diff & ~0x1Fu, 8);
  uint64_t diff_shifted = ((exp - 1) << 24) + RoundEven((diff << 1) & ~0x1Fu, 8);
  uint64_t u_diff = (diff >> 31) ? diff_kept : diff_shifted;
  uint64_t u = subtract ? u_diff : u_sum;
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// left - right: the subtrahend's sign is changed and the two are added.
SingleResult SubSingle(Single left, Single right) {
  return AddSingle(left, NegateSingle(right));
}

// left * right. The low 16 bits of the 48-bit mantissa product take no part
// (they never reach the rounding), so the product is truncated there.
SingleResult MulSingle(Single left, Single right) {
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
SingleResult DivSingle(Single left, Single right) {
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
  uint64_t u = (uint64_t(exp) << 24) + RoundEven(q, 8);
  if (u >= (uint64_t(256) << 24)) return SingleOverflow(sign);
  return {PackRounded(sign, u)};
}

// Sign of (right - left): +1 when right is greater, 0 when equal (any two
// zeros are equal whatever their sign bits), -1 when left is greater.
int CompareSingle(Single left, Single right) {
  auto key = [](Single x) -> int32_t {
    if (x.IsZero()) return 0;
    int32_t mag = int32_t(((x.bits >> 1) & 0x7F800000u) | (x.bits & 0x7FFFFFu));
    return x.IsNegative() ? -mag : mag;
  };
  int32_t l = key(left), r = key(right);
  return (r > l) - (r < l);
}

inline constexpr Double NegateDouble(Double x) { return Double{x.bits ^ detail::kDoubleSign}; }
inline constexpr Double AbsDouble(Double x) { return Double{x.bits & ~detail::kDoubleSign}; }

// left + right. A zero operand gives the other one unchanged.
DoubleResult AddDouble(Double left, Double right) {
  using namespace detail;
  uint32_t ea = left.Exponent(), eb = right.Exponent();
  if (eb == 0) return {left};
  if (ea == 0) return {right};
  Double a = left, b = right;
  if (ea < eb) {
    a = right;
    b = left;
    uint32_t t = ea;
    ea = eb;
    eb = t;
  }
  unsigned d = ea - eb;
  if (d >= 57) return {a};
  uint64_t ra = a.Mantissa() << 8;
  uint64_t rb = AlignDouble(b.Mantissa() << 8, d);
  uint64_t sign = a.bits & kDoubleSign;
  int exp = int(ea);
  bool subtract = ((a.bits ^ b.bits) & kDoubleSign) != 0;
  uint64_t diff = ra - rb;
  if (subtract && d < 2) {
    if (rb > ra) {  // only when the exponents are equal
      diff = rb - ra;
      sign = b.bits & kDoubleSign;
    }
    return FinishDouble(sign, exp, diff);
  }
  // Sum and difference are both formed and the signs pick one. A carry out
  // of the sum shifts it right once more, stickily; a difference with B
  // below a quarter of A needs at most one normalising shift.
  uint64_t sum = ra + rb;
  uint64_t carry = sum < ra;
  uint64_t sum_m = carry ? (sum >> 1) | (uint64_t(1) << 63) | (sum & 0x20u) : sum;
  uint64_t shift = ~diff >> 63;
  uint64_t m = subtract ? diff << shift : sum_m;
  exp += subtract ? -int(shift) : int(carry);
  return PackDouble(sign, exp, m);
}

DoubleResult SubDouble(Double left, Double right) {
  return AddDouble(left, NegateDouble(right));
}

// left * right: the full 112-bit product; the seven bytes below the
// extension byte only contribute a sticky bit.
DoubleResult MulDouble(Double left, Double right) {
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
DoubleResult DivDouble(Double left, Double right) {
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
int CompareDouble(Double left, Double right) {
  auto key = [](Double x) -> int64_t {
    if (x.IsZero()) return 0;
    int64_t mag = int64_t(((x.bits >> 1) & (uint64_t(0xFF) << 55)) | (x.bits & detail::kDoubleMantMask));
    return x.IsNegative() ? -mag : mag;
  };
  int64_t l = key(left), r = key(right);
  return (r > l) - (r < l);
}

// Integer to single: exact (the magnitude, -32768 taken as 32768, becomes the
// mantissa at exponent 144 and is normalised).
Single IntToSingle(int16_t v) {
  if (v == 0) return kSingleZero;
  uint32_t sign = v < 0 ? detail::kSingleSign : 0;
  uint32_t mag = v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v);
  int shift = __builtin_clz(mag) - 8;
  return Single{(uint32_t(152 - shift) << 24) | sign | ((mag << shift) & 0x7FFFFFu)};
}

// Single to double: exact, the four low bytes are zero.
inline constexpr Double SingleToDouble(Single s) { return Double{uint64_t(s.bits) << 32}; }

Double IntToDouble(int16_t v) { return SingleToDouble(IntToSingle(v)); }

// Double to single: the top three mantissa bytes, incremented when bit 7 of
// byte 3 is set (an exact half rounds up in magnitude; the lower bytes are
// not examined). A carry past exponent 255 overflows.
SingleResult DoubleToSingle(Double d) {
  uint32_t top = uint32_t(d.bits >> 32);
  if ((top >> 24) == 0 || !(d.bits & 0x80000000u)) return {Single{top}};
  uint32_t sign = top & detail::kSingleSign;
  uint32_t mant = ((top & 0x7FFFFFu) | 0x800000u) + 1;
  uint32_t exp = top >> 24;
  if (mant >> 24) {
    mant = 0x800000u;
    if (++exp > 255) return detail::SingleOverflow(sign);
  }
  return {Single{(exp << 24) | sign | (mant & 0x7FFFFFu)}};
}

// Conversions (from the .cpp of the conversions).
namespace {
Single NormaliseSingle(uint32_t sign, uint32_t r) {
  if (r == 0) return kSingleZero;
  int shift = __builtin_clz(r) - 8;
  return Single{(uint32_t(152 - shift) << 24) | sign | ((r << shift) & 0x7FFFFFu)};
}

Double NormaliseDouble(uint64_t sign, uint64_t r) {
  if (r == 0) return kDoubleZero;
  int shift = __builtin_clzll(r) - 8;
  return detail::MakeDouble(sign, 184 - shift, r << shift);
}

// Floor of the magnitude m (24 or 56 bits) shifted right by k fraction bits:
// for a negative value ((m - 1) >> k) + 1, so it moves away from zero.
template <typename U>
U FloorMagnitude(U m, uint32_t k, bool negative, unsigned width) {
  if (negative) return (k >= width ? U(0) : U((m - 1) >> k)) + 1;
  return k >= width ? U(0) : U(m >> k);
}

}  // namespace

SingleResult ToSingle(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      return {IntToSingle(n.i)};
    case ValueType::Single:
      return {n.s};
    default:
      return DoubleToSingle(n.d);
  }
}

Single IntSingle(Single x) {
  uint32_t e = x.Exponent();
  if (e == 0 || e >= 152) return x;
  uint32_t sign = x.bits & detail::kSingleSign;
  return NormaliseSingle(sign, FloorMagnitude<uint32_t>(x.Mantissa(), 152 - e, sign != 0, 24));
}

Double IntDouble(Double x) {
  uint32_t e = x.Exponent();
  if (e == 0 || e >= 184) return x;
  uint64_t sign = x.bits & detail::kDoubleSign;
  return NormaliseDouble(sign, FloorMagnitude<uint64_t>(x.Mantissa(), 184 - e, sign != 0, 56));
}

int32_t FloorSingleToInt(Single x) {
  uint32_t e = x.Exponent();
  if (e == 0) return 0;
  if (e >= 160) return x.IsNegative() ? INT32_MIN : INT32_MAX;  // outside the domain
  uint32_t r = e >= 152 ? x.Mantissa() << (e - 152)
                        : FloorMagnitude<uint32_t>(x.Mantissa(), 152 - e, x.IsNegative(), 24);
  return x.IsNegative() ? -int32_t(r) : int32_t(r);
}

int64_t FloorDoubleToInt(Double x) {
  uint32_t e = x.Exponent();
  if (e == 0) return 0;
  if (e >= 192) return x.IsNegative() ? INT64_MIN : INT64_MAX;  // outside the domain
  uint64_t r = e >= 184 ? x.Mantissa() << (e - 184)
                        : FloorMagnitude<uint64_t>(x.Mantissa(), 184 - e, x.IsNegative(), 56);
  return x.IsNegative() ? -int64_t(r) : int64_t(r);
}

// The constants of the single family.
namespace tables {
// Single family constants.
inline constexpr uint32_t kSingleOne = 0x81000000u;          // 1
inline constexpr uint32_t kSingleInvLn2 = 0x8138AA3Bu;       // 1.44269502
inline constexpr uint32_t kSingleTwoPi = 0x83490FDBu;        // 6.28318548
inline constexpr uint32_t kSingleHalfPi = 0x81490FDBu;       // 1.57079637
inline constexpr uint32_t kSingleSixthPi = 0x80060A92u;      // 0.523598790
inline constexpr uint32_t kSingleSqrt3 = 0x815DB3D7u;        // 1.73205078
inline constexpr uint32_t kSingleTwoMinusSqrt3 = 0x7F0930A2u;  // 0.267949164
inline constexpr uint32_t kSingleLn2 = 0x80317218u;          // 0.693147182
inline constexpr uint32_t kSingleMinusOne = 0x81800000u;     // -1
// 1/(2 pi) as a double, the turn count of the single SIN and COS.
inline constexpr uint64_t kDoubleInvTwoPi = 0x7E22F9836E4E440BULL;  // 0.15915494309189530051

// Single polynomial tables, highest power first.
inline constexpr uint32_t kSingleSinPoly[] = {
    0x861ED7FBu,  // 39.7109184
    0x87992665u,  // -76.5749893
    0x87233458u,  // 81.6022339
    0x86A55DE1u,  // -41.3416786
    0x83490FDBu,  // 6.28318548
};
inline constexpr uint32_t kSingleAtnPoly[] = {
    0x7E833562u,  // -0.128133327
    0x7E4C2450u,  // 0.199357271
    0x7FAAA979u,  // -0.333324224
    0x81000000u,  // 1
};
inline constexpr uint32_t kSingleExpPoly[] = {
    0x7459887Cu,  // 0.000207455771
    0x772697E0u,  // 0.00127100572
    0x7A1E1DC4u,  // 0.00965065137
    0x7C63505Eu,  // 0.0554965660
    0x7E75FE1Au,  // 0.240227133
    0x80317218u,  // 0.693147182
    0x81000000u,  // 1
};
inline constexpr uint32_t kSingleLogNumerator[] = {
    0x8319F79Au,  // 4.81147480
    0x83436324u,  // 6.10585213
    0x848DCD75u,  // -8.86266041
    0x82837FA9u,  // -2.05466676
};
inline constexpr uint32_t kSingleLogDenominator[] = {
    0x81000000u,  // 1
    0x834DB0E2u,  // 6.42784214
    0x8311720Au,  // 4.54517078
    0x7F3504F4u,  // 0.353553414
};

inline constexpr uint64_t kDoubleOne = 0x8100000000000000ULL;
inline constexpr uint64_t kDoubleQuarter = 0x7F00000000000000ULL;
}  // namespace tables

namespace {

using namespace tables;

// Keeps the first Fault met along a chain of operations.
struct Trail {
  Fault fault = Fault::None;
  Single operator()(SingleResult r) {
    fault = FirstFault(fault, r.fault);
    return r.value;
  }
  Double operator()(DoubleResult r) {
    fault = FirstFault(fault, r.fault);
    return r.value;
  }
  NumberResult Done(Single s) const { return {Number(s), fault, 0}; }
  NumberResult Done(Double d) const { return {Number(d), fault, 0}; }
  NumberResult Error(int code) const { return {Number(), fault, code}; }
};

constexpr Single S(uint32_t bits) { return Single{bits}; }
constexpr Double D(uint64_t bits) { return Double{bits}; }

// Horner's rule, the coefficient of the highest power first.
template <size_t Count>
Single Horner(Trail& t, const uint32_t (&c)[Count], Single x) {
  Single acc = S(c[0]);
  for (size_t k = 1; k < Count; ++k) acc = t(AddSingle(t(MulSingle(acc, x)), S(c[k])));
  return acc;
}
// x * P(x^2).
template <size_t Count>
Single OddPoly(Trail& t, const uint32_t (&c)[Count], Single x) {
  return t(MulSingle(Horner(t, c, t(MulSingle(x, x))), x));
}

// x * 2^k by its exponent byte: underflow gives zero.
Double ScaleDoubleExponent(Double x, int k) {
  if (x.IsZero()) return x;
  int e = int(x.Exponent()) + k;
  if (e < 1) return kDoubleZero;
  return Double{(x.bits & ~(uint64_t(0xFF) << 56)) | (uint64_t(e) << 56)};
}

// ---- single family ----

// The sine of an angle given in turns, 0 <= t < 1.
Single SineOfTurns(Trail& t, Double turns) {
  Double u = ScaleDoubleExponent(turns, 2);  // quadrants
  int64_t q = FloorDoubleToInt(u);
  Double f = t(SubDouble(u, IntToDouble(int16_t(q))));
  if (q & 1) f = t(SubDouble(D(kDoubleOne), f));
  Single a = t(DoubleToSingle(ScaleDoubleExponent(f, -2)));
  Single s = a.Exponent() < 116 ? t(MulSingle(a, S(kSingleTwoPi))) : OddPoly(t, kSingleSinPoly, a);
  return q >= 2 ? NegateSingle(s) : s;
}

// The fractional part of |x| / (2 pi), in double precision.
Double TurnsOf(Trail& t, Single x) {
  Double turns = t(MulDouble(SingleToDouble(AbsSingle(x)), D(kDoubleInvTwoPi)));
  return t(SubDouble(turns, IntDouble(turns)));
}

Single SinSingleValue(Trail& t, Single x) {
  if (x.Exponent() < 119) return x;
  Single s = SineOfTurns(t, TurnsOf(t, x));
  return x.IsNegative() ? NegateSingle(s) : s;
}

Single CosSingleValue(Trail& t, Single x) {
  Double turns = t(AddDouble(TurnsOf(t, x), D(kDoubleQuarter)));
  turns = t(SubDouble(turns, IntDouble(turns)));
  return SineOfTurns(t, turns);
}

// ATN for 0 <= x <= 1.
Single AtnReduced(Trail& t, Single x) {
  if (CompareSingle(x, S(kSingleTwoMinusSqrt3)) <= 0) {
    Single num = t(AddSingle(t(MulSingle(S(kSingleSqrt3), x)), S(kSingleMinusOne)));
    Single z = t(DivSingle(num, t(AddSingle(x, S(kSingleSqrt3)))));
    return t(AddSingle(S(kSingleSixthPi), OddPoly(t, kSingleAtnPoly, z)));
  }
  return OddPoly(t, kSingleAtnPoly, x);
}

Single ExpSingleValue(Trail& t, Single x) {
  Single y = t(MulSingle(x, S(kSingleInvLn2)));
  if (y.Exponent() >= 136) {
    if (y.IsNegative()) return kSingleZero;
    t.fault = FirstFault(t.fault, Fault::Overflow);
    return kSingleMax;
  }
  if (y.Exponent() < 104) return S(kSingleOne);
  int32_t n = FloorSingleToInt(y);
  Single f = t(SubSingle(y, IntToSingle(int16_t(n))));
  Single p = Horner(t, kSingleExpPoly, f);
  // Times the single 2^n (exponent byte n + 129, mantissa bits 0): exact,
  // so only the exponent moves.
  int e = int(p.Exponent()) + n;
  if (e > 255) {
    t.fault = FirstFault(t.fault, Fault::Overflow);
    return Single{kSingleMax.bits | (p.bits & detail::kSingleSign)};
  }
  if (e < 1) return kSingleZero;
  return Single{(p.bits & 0xFFFFFFu) | (uint32_t(e) << 24)};
}

Single LogSingleValue(Trail& t, Single x) {
  if (x.bits == kSingleOne) return kSingleZero;
  int e = int(x.Exponent()) - 128;
  Single m{(x.bits & 0x7FFFFFu) | (128u << 24)};
  Single r = t(DivSingle(Horner(t, kSingleLogNumerator, m), Horner(t, kSingleLogDenominator, m)));
  return t(MulSingle(t(AddSingle(IntToSingle(int16_t(e)), r)), S(kSingleLn2)));
}

// x^n for 0 < n < 32768 by repeated squaring, the result multiplied first.
Single SquaringPower(Trail& t, Single x, uint32_t n) {
  Single r = S(kSingleOne), p = x;
  for (;;) {
    if (n & 1) r = t(MulSingle(r, p));
    n >>= 1;
    if (n == 0) return r;
    p = t(MulSingle(p, p));
  }
}

}  // namespace

NumberResult SqrSingle(Single x) {
  if (x.IsZero()) return {Number(kSingleZero)};
  if (x.IsNegative()) return {Number(), Fault::None, kIllegalFunctionCall};
  uint32_t e = x.Exponent();
  uint32_t exp = (e >> 1) + 64 + (e & 1);
  // The radicand: the 24-bit mantissa, shifted right one bit first for an
  // odd exponent (its lowest bit is lost: the radicand always ends in 8 zero
  // bits), followed by 8 zero bits; its root to 25 bits by the restoring
  // method (the 18 further zero bits give the bits below the 16th).
  uint32_t mant = (e & 1) ? x.Mantissa() >> 1 : x.Mantissa();
  uint64_t radicand = uint64_t(mant << 8) << 18;
  uint64_t root = 0, rem = 0;
  for (int pair = 24; pair >= 0; --pair) {
    rem = (rem << 2) | ((radicand >> (2 * pair)) & 3);
    uint64_t trial = (root << 2) | 1;
    root <<= 1;
    if (rem >= trial) {
      rem -= trial;
      root |= 1;
    }
  }
  uint32_t r = uint32_t((root + 1) >> 1);  // round half up on the 25th bit
  if (r >> 24) {
    r >>= 1;
    ++exp;
  }
  return {Number(Single{(exp << 24) | (r & 0x7FFFFFu)})};
}

NumberResult SinSingle(Single x) {
  Trail t;
  Single s = SinSingleValue(t, x);
  return t.Done(s);
}

NumberResult CosSingle(Single x) {
  Trail t;
  Single c = CosSingleValue(t, x);
  return t.Done(c);
}

NumberResult TanSingle(Single x) {
  Trail t;
  Single s = SinSingleValue(t, x);
  Single c = CosSingleValue(t, x);
  Single r = t(DivSingle(s, c));
  return t.Done(r);
}

NumberResult AtnSingle(Single x) {
  Trail t;
  Single ax = AbsSingle(x);
  Single r;
  if (ax.Exponent() >= 129) {
    // The reciprocal is at most 1 and goes straight to the reduction.
    r = t(SubSingle(S(kSingleHalfPi), AtnReduced(t, t(DivSingle(S(kSingleOne), ax)))));
  } else {
    r = AtnReduced(t, ax);
  }
  return t.Done(x.IsNegative() ? NegateSingle(r) : r);
}

NumberResult ExpSingle(Single x) {
  Trail t;
  Single r = ExpSingleValue(t, x);
  return t.Done(r);
}

NumberResult LogSingle(Single x) {
  Trail t;
  if (x.IsZero() || x.IsNegative()) return t.Error(kIllegalFunctionCall);
  Single r = LogSingleValue(t, x);
  return t.Done(r);
}

NumberResult PowerSingle(Single x, Single y) {
  Trail t;
  if (y.IsZero()) return t.Done(S(kSingleOne));
  if (x.IsZero()) {
    if (!y.IsNegative()) return t.Done(kSingleZero);
    t.fault = Fault::DivisionByZero;
    return t.Done(kSingleMax);
  }
  Single ay = AbsSingle(y);
  bool integral = IntSingle(y) == y;
  if (x.IsNegative() && (ay.Exponent() >= 153 || !integral))  // |y| >= 2^24
    return t.Error(kIllegalFunctionCall);
  bool odd = integral && ay.Exponent() < 153 && (FloorSingleToInt(ay) & 1);
  Single r;
  if (integral && ay.Exponent() < 144) {  // |y| < 32768
    r = SquaringPower(t, x, uint32_t(FloorSingleToInt(ay)));
  } else {
    r = ExpSingleValue(t, t(MulSingle(ay, LogSingleValue(t, AbsSingle(x)))));
    if (x.IsNegative() && odd) r = NegateSingle(r);
  }
  if (y.IsNegative()) {
    if (r.IsZero()) {
      t.fault = FirstFault(t.fault, Fault::Overflow);
      return t.Done(Single{kSingleMax.bits | (x.IsNegative() && odd ? detail::kSingleSign : 0)});
    }
    r = t(DivSingle(S(kSingleOne), r));
  }
  return t.Done(r);
}

// The single family's entry (no double-precision option).
NumberResult ApplyMathFunction(MathFunction f, const Number& arg) {
  SingleResult x = ToSingle(arg);
  NumberResult r;
  switch (f) {
    case MathFunction::Sqr: r = reference::SqrSingle(x.value); break;
    case MathFunction::Sin: r = reference::SinSingle(x.value); break;
    case MathFunction::Cos: r = reference::CosSingle(x.value); break;
    case MathFunction::Tan: r = reference::TanSingle(x.value); break;
    case MathFunction::Atn: r = reference::AtnSingle(x.value); break;
    case MathFunction::Exp: r = reference::ExpSingle(x.value); break;
    case MathFunction::Log: r = reference::LogSingle(x.value); break;
  }
  r.fault = FirstFault(x.fault, r.fault);
  return r;
}

NumberResult Power(const Number& x, const Number& y) {
  SingleResult a = ToSingle(x), b = ToSingle(y);
  NumberResult r = reference::PowerSingle(a.value, b.value);
  r.fault = FirstFault(FirstFault(a.fault, b.fault), r.fault);
  return r;
}

}  // namespace zz::num::reference
