// Single and double arithmetic: hand-traced cases at ties, borrows and the
// exponent extremes, and a step-by-step model of the routines (register
// shifts one bit at a time, 16-bit partial products, long division with
// downward correction) run against the library over many operands.
#include <gtest/gtest.h>

#include <random>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "numeric_test_util.h"

namespace zz::num {
namespace {

// Operands and expected result are raw bits: exponent byte on top, sign in bit 23, 23 stored
// mantissa bits below an implied leading one. So 0x81000000 is 1, 0x82000000 is 2 and 0x81800000
// is -1; an exponent byte of 0 means zero, whatever the other bits hold.
struct SingleCase {
  char op;
  uint32_t left, right, result;
  Fault fault;
  const char* why;
};

// Any character other than the three named falls through to division, so a mistyped operator in a
// table would be tested as a quotient.
SingleResult ApplySingle(char op, Single a, Single b) {
  switch (op) {
    case '+': return AddSingle(a, b);
    case '-': return SubSingle(a, b);
    case '*': return MulSingle(a, b);
    default: return DivSingle(a, b);
  }
}

TEST(NumericSingle, HandTracedCases) {
  const SingleCase cases[] = {
      {'+', 0x81000000, 0x69000000, 0x81000000, Fault::None, "1 + 2^-24: exact half, to even"},
      {'+', 0x81000001, 0x69000000, 0x81000002, Fault::None, "(1 + 2^-23) + 2^-24: half, to even (up)"},
      {'+', 0x81000000, 0x69400000, 0x81000001, Fault::None, "1 + 1.5*2^-24: above half"},
      {'+', 0x81000000, 0x68000000, 0x81000000, Fault::None, "d = 25: the larger operand unchanged"},
      {'+', 0x81000000, 0x00123456, 0x81000000, Fault::None, "zero operand (exponent byte 0)"},
      {'+', 0x00000000, 0x81800000, 0x81800000, Fault::None, "0 + -1 is the other operand"},
      {'-', 0x81000000, 0x807FFFFF, 0x69000000, Fault::None, "1 - 0.99999994 is 2^-24, not 0"},
      {'-', 0x81000000, 0x81000000, 0x00000000, Fault::None, "exact zero difference"},
      {'-', 0x00000000, 0x81000000, 0x81800000, Fault::None, "0 - 1 is -1"},
      {'-', 0x81000000, 0x82000000, 0x81800000, Fault::None, "1 - 2 takes the sign of the larger"},
      {'-', 0x815EF2E0, 0x6F65C8E7, 0x815EF2A6, Fault::None,
       "borrow: rounds one unit below the nearest (A7)"},
      {'+', 0xFF7FFFFF, 0xFF7FFFFF, 0xFF7FFFFF, Fault::Overflow, "max + max overflows"},
      {'-', 0xFFFFFFFF, 0xFF7FFFFF, 0xFFFFFFFF, Fault::Overflow, "-max - max overflows negative"},
      {'+', 0xFF7FFFFF, 0xE6000000, 0xFF7FFFFF, Fault::None, "max + a quarter unit truncates"},
      {'+', 0xFF7FFFFF, 0xE7000000, 0xFF7FFFFF, Fault::Overflow,
       "max + half a unit: the tie goes to even, which carries past 255"},
      {'-', 0x02000000, 0x01400000, 0x00000000, Fault::None, "difference below 2^-128 underflows"},
      {'*', 0x811ACF77, 0x7C1B94E3, 0x7C3C2B4C, Fault::None,
       "truncated product: one unit below the nearest (4D)"},
      {'*', 0x82000000, 0x82400000, 0x83400000, Fault::None, "2 * 3 = 6"},
      {'*', 0xFF7FFFFF, 0x82000000, 0xFF7FFFFF, Fault::Overflow, "max * 2"},
      {'*', 0xFF7FFFFF, 0x82800000, 0xFFFFFFFF, Fault::Overflow, "max * -2: sign of the product"},
      {'*', 0x02000000, 0x02000000, 0x00000000, Fault::None, "tiny * tiny underflows silently"},
      {'*', 0x01000000, 0x81000000, 0x01000000, Fault::None, "2^-128 * 1 stays"},
      {'*', 0x00000000, 0xFF7FFFFF, 0x00000000, Fault::None, "0 * max"},
      {'/', 0x81000000, 0x82400000, 0x7F2AAAAB, Fault::None, "1 / 3"},
      {'/', 0x81000000, 0x00000000, 0xFF7FFFFF, Fault::DivisionByZero, "1 / 0"},
      {'/', 0x81800000, 0x00000000, 0xFFFFFFFF, Fault::DivisionByZero, "-1 / 0"},
      {'/', 0x00000000, 0x00000000, 0xFF7FFFFF, Fault::DivisionByZero, "0 / 0 is positive"},
      {'/', 0x00800000, 0x00000000, 0xFF7FFFFF, Fault::DivisionByZero, "-0 / 0 is positive"},
      {'/', 0x00000000, 0x81000000, 0x00000000, Fault::None, "0 / 1"},
      {'/', 0xFF7FFFFF, 0x80000000, 0xFF7FFFFF, Fault::Overflow, "max / 0.5"},
      {'/', 0x01000000, 0x82000000, 0x00000000, Fault::None, "2^-128 / 2 underflows"},
      {'/', 0x81000000, 0x807FFFFF, 0x81000001, Fault::None, "1 / 0.99999994"},
  };
  for (const SingleCase& c : cases) {
    SingleResult r = ApplySingle(c.op, Single{c.left}, Single{c.right});
    // Comparing bits rather than values also pins the form of a zero result and the sign of the
    // saturated maximum.
    EXPECT_EQ(r.value.bits, c.result) << c.why << std::hex << " got " << r.value.bits;
    EXPECT_EQ(r.fault, c.fault) << c.why;
  }
}

// The result has the sign of right minus left: 1 when the right operand is greater, -1 when the
// left is. Stray mantissa or sign bits under a zero exponent must not affect it.
TEST(NumericSingle, CompareTreatsAllZerosAsEqual) {
  Single zero{0}, negative_zero{0x00800000}, garbage_zero{0x00ABCDEF};
  Single one{0x81000000}, two{0x82000000}, minus_one{0x81800000};
  EXPECT_EQ(CompareSingle(zero, negative_zero), 0);
  EXPECT_EQ(CompareSingle(garbage_zero, zero), 0);
  EXPECT_EQ(CompareSingle(negative_zero, one), 1);
  EXPECT_EQ(CompareSingle(one, two), 1);  // right is greater
  EXPECT_EQ(CompareSingle(two, one), -1);
  EXPECT_EQ(CompareSingle(minus_one, zero), 1);
  EXPECT_EQ(CompareSingle(Single{0x81800001}, minus_one), 1);
  EXPECT_EQ(CompareSingle(one, one), 0);
}

// The single layout widened: the exponent byte stays on top, the sign moves to bit 55 and 55
// mantissa bits are stored.
struct DoubleCase {
  char op;
  uint64_t left, right, result;
  Fault fault;
  const char* why;
};

DoubleResult ApplyDouble(char op, Double a, Double b) {
  switch (op) {
    case '+': return AddDouble(a, b);
    case '-': return SubDouble(a, b);
    case '*': return MulDouble(a, b);
    default: return DivDouble(a, b);
  }
}

TEST(NumericDouble, HandTracedCases) {
  const DoubleCase cases[] = {
      {'+', 0x8100000000000000, 0x4900000000000000, 0x8100000000000000, Fault::None,
       "1 + 2^-56: exact half, to even"},
      {'+', 0x8100000000000000, 0x4900000000000001, 0x8100000000000000, Fault::None,
       "only bit 5 of a dropped byte survives: the low 1 is lost, still a tie"},
      {'+', 0x8100000000000000, 0x4900000000000020, 0x8100000000000001, Fault::None,
       "a dropped byte with bit 5 set breaks the tie"},
      {'+', 0x8100000000000000, 0x4800000000000000, 0x8100000000000000, Fault::None,
       "d = 57: unchanged"},
      {'+', 0x810CA36A79B3BD17, 0x69AA758063804C0C, 0x810CA369CF3E3CB4, Fault::None,
       "difference with a lost round bit: one unit above the nearest (B3)"},
      {'-', 0x8100000000000000, 0x807FFFFFFFFFFFFF, 0x4900000000000000, Fault::None,
       "1 - (1 - 2^-56)"},
      {'-', 0x8150000000000000, 0x8150000000000000, 0x0000000000000000, Fault::None,
       "exact zero"},
      {'+', 0xFF7FFFFFFFFFFFFF, 0xFF7FFFFFFFFFFFFF, 0xFF7FFFFFFFFFFFFF, Fault::Overflow,
       "max + max"},
      {'*', 0x8240000000000000, 0x8240000000000000, 0x8410000000000000, Fault::None, "3 * 3"},
      {'*', 0x8100000000000001, 0x8100000000000001, 0x8100000000000002, Fault::None,
       "(1+u)^2 = 1 + 2u + u^2: the sticky bytes round down"},
      {'*', 0x807FFFFFFFFFFFFF, 0x807FFFFFFFFFFFFF, 0x807FFFFFFFFFFFFE, Fault::None,
       "(1 - u)^2 = 1 - 2u + u^2: the sticky bytes round down"},
      {'*', 0xFF7FFFFFFFFFFFFF, 0x8200000000000000, 0xFF7FFFFFFFFFFFFF, Fault::Overflow,
       "max * 2"},
      {'*', 0x0200000000000000, 0x0200000000000000, 0x0000000000000000, Fault::None,
       "underflow"},
      {'/', 0x8100000000000000, 0x8240000000000000, 0x7F2AAAAAAAAAAAAB, Fault::None, "1 / 3"},
      {'/', 0x8180000000000000, 0x0000000000000000, 0xFFFFFFFFFFFFFFFF, Fault::DivisionByZero,
       "-1 / 0"},
      {'/', 0x0000000000000000, 0x0000000000000000, 0xFF7FFFFFFFFFFFFF, Fault::DivisionByZero,
       "0 / 0"},
      {'/', 0xFF7FFFFFFFFFFFFF, 0x8000000000000000, 0xFF7FFFFFFFFFFFFF, Fault::Overflow,
       "max / 0.5"},
      {'/', 0x8100000000000000, 0x807FFFFFFFFFFFFF, 0x8100000000000001, Fault::None,
       "1 / (1 - 2^-56)"},
  };
  for (const DoubleCase& c : cases) {
    DoubleResult r = ApplyDouble(c.op, Double{c.left}, Double{c.right});
    EXPECT_EQ(r.value.bits, c.result) << c.why << std::hex << " got " << r.value.bits;
    EXPECT_EQ(r.fault, c.fault) << c.why;
  }
}

TEST(NumericDouble, CompareTreatsAllZerosAsEqual) {
  EXPECT_EQ(CompareDouble(Double{0}, Double{0x0080000000000000}), 0);
  EXPECT_EQ(CompareDouble(Double{0x8100000000000000}, Double{0x8100000000000001}), 1);
  EXPECT_EQ(CompareDouble(Double{0x8180000000000000}, Double{0x8100000000000000}), 1);
  EXPECT_EQ(CompareDouble(Double{0x8100000000000000}, Double{0x8180000000000000}), -1);
}

// ---- the step-by-step model ----

struct Reg {  // a result being formed: sign, exponent, mantissa, extension byte
  // Either 0 or 1, so it can be shifted straight into the sign bit.
  uint32_t sign;
  // Wider than the stored byte, so that it can pass 255 or drop to 0 before the range checks turn
  // that into overflow or zero.
  int exp;
  // Holds the leading one explicitly: 24 bits for a single, 56 for a double, with one bit more for
  // a moment after a carry.
  uint64_t mant;
  // The eight bits just below the mantissa. 0x80 is half a unit in the last place, and bit 5
  // serves as the sticky bit for what was shifted out further down.
  uint32_t ext;
};

// One right shift of mantissa and extension; a 1 arriving in bit 4 is ORed
// back into bit 5.
void ShiftRightOne(Reg& r) {
  uint32_t out = uint32_t(r.mant & 1);
  r.mant >>= 1;
  // Read before the shift, while the bit is still in position 5. Putting it back afterwards makes
  // bit 5 stay set through any number of shifts: 0x20 becomes 0x30, then 0x38.
  uint32_t arriving = (r.ext >> 5) & 1;
  r.ext = (r.ext >> 1) | (out << 7);
  if (arriving) r.ext |= 0x20;
}

// The largest positive magnitudes, which overflow and division by zero return. ORing in the sign
// bit turns them into the most negative value, 0xFFFFFFFF for a single.
constexpr uint32_t kMaxS = 0xFF7FFFFF;
constexpr uint64_t kMaxD = 0xFF7FFFFFFFFFFFFF;

// Normalizes, rounds and packs. The caller must already have shifted a carry out of bit 24 back
// in, since the loop here only moves left.
SingleResult ModelPackSingle(Reg r) {
  if (r.mant == 0 && r.ext == 0) return {Single{0}};
  while (!(r.mant & 0x800000)) {
    r.mant = ((r.mant << 1) | (r.ext >> 7)) & 0xFFFFFF;
    r.ext = (r.ext << 1) & 0xFF;
    // Underflow gives a plain zero without a fault. For 0x02000000 - 0x01400000 the difference is
    // 0x200000 at exponent 2; two shifts are needed to normalize it, and the second brings the
    // exponent to 0.
    if (--r.exp <= 0) return {Single{0}};
  }
  if (r.ext & 0x80) {
    // Only bits 5 and 6 can break a tie; bits 0 to 4 are ignored. In the table's borrow case the
    // mantissa ends in A6h with an extension of 86h, so it counts as a tie: up to A7h, then back
    // to the even A6h.
    bool tie = (r.ext & 0x60) == 0;
    ++r.mant;
    if (tie) r.mant &= ~uint64_t(1);
    // Rounding up 0xFFFFFF leaves 24 bits. The exponent takes the carry before the overflow test
    // below, which is how the maximum plus half a unit overflows.
    if (r.mant == 0x1000000) {
      r.mant = 0x800000;
      ++r.exp;
    }
  }
  if (r.exp > 255) return {Single{kMaxS | (r.sign << 23)}, Fault::Overflow};
  return {Single{(uint32_t(r.exp) << 24) | (r.sign << 23) | uint32_t(r.mant & 0x7FFFFF)}};
}

// Subtraction comes through here too, with the second operand negated by the caller.
SingleResult ModelAddSingle(Single a, Single b) {
  // A zero operand returns the other one bit for bit, without normalizing. Two zeros return the
  // left one, stray bits included.
  if (b.Exponent() == 0) return {a};
  if (a.Exponent() == 0) return {b};
  // From here on the first operand has the greater or equal exponent, so only the second is
  // shifted, and the result starts from the first one's sign and exponent.
  if (a.Exponent() < b.Exponent()) std::swap(a, b);
  int d = int(a.Exponent() - b.Exponent());
  // Shifted by 25 places, a 24-bit mantissa is worth less than half a unit of the larger operand.
  if (d >= 25) return {a};
  Reg B{b.IsNegative(), 0, b.Mantissa(), 0};
  // Whole bytes go first. Any nonzero byte pushed out of the extension, or any of the low five
  // bits rounding ignores, is folded into bit 5. The double version below keeps less.
  for (; d >= 8; d -= 8) {
    uint32_t pushed = B.ext;
    B.ext = uint32_t(B.mant & 0xFF);
    B.mant >>= 8;
    if (pushed || (B.ext & 0x1F)) B.ext |= 0x20;
  }
  for (; d > 0; --d) ShiftRightOne(B);
  Reg r{a.IsNegative(), int(a.Exponent()), a.Mantissa(), 0};
  if (a.IsNegative() == b.IsNegative()) {
    uint64_t total = (r.mant << 8) + ((B.mant << 8) | B.ext);
    r.mant = total >> 8;
    r.ext = uint32_t(total & 0xFF);
    // A carry out of bit 23, as in max + max, where the sum is 0x1FFFFFE. One right shift restores
    // 24 bits and the exponent rises from 255 to 256, which overflows.
    if (r.mant >> 24) {
      ShiftRightOne(r);
      if (++r.exp > 255) return {Single{kMaxS | (r.sign << 23)}, Fault::Overflow};
    }
    return ModelPackSingle(r);
  }
  // Mantissa and extension are subtracted as one 32-bit number, so the sticky bit takes part with
  // its full weight of 0x20. That can move the result a unit away from the nearest, as the table's
  // borrow case expects.
  int64_t diff = int64_t(r.mant << 8) - int64_t((B.mant << 8) | B.ext);
  // Possible only with equal exponents: otherwise the second operand was shifted at least once and
  // is smaller than any normalized mantissa.
  if (diff < 0) {
    diff = -diff;
    r.sign = B.sign;
  }
  r.mant = uint64_t(diff) >> 8;
  r.ext = uint32_t(diff & 0xFF);
  return ModelPackSingle(r);
}

SingleResult ModelMulSingle(Single a, Single b) {
  if (a.IsZero() || b.IsZero()) return {Single{0}};
  uint32_t sign = a.IsNegative() ^ b.IsNegative();
  uint64_t h1 = a.Mantissa() >> 16, l1 = a.Mantissa() & 0xFFFF;
  uint64_t h2 = b.Mantissa() >> 16, l2 = b.Mantissa() & 0xFFFF;
  // The upper 32 bits of the 48-bit product. The low 16 bits of l1 * l2 are dropped without a
  // sticky bit, so a product can come out one unit below the nearest, as in the table's 4D case.
  uint64_t p = (h1 * h2 << 16) + h1 * l2 + l1 * h2 + ((l1 * l2) >> 16);
  // Assumes the product's top bit is clear; the next step adds one if it is set. For 2 * 3, 130 +
  // 130 - 129 is 131 and p is 0x60000000, which shifts to 0xC0000000 and packs as 0x83400000.
  int exp = int(a.Exponent() + b.Exponent()) - 129;
  if (p & 0x80000000)
    ++exp;
  else
    p = (p << 1) & 0xFFFFFFFF;
  if (exp > 255) return {Single{kMaxS | (sign << 23)}, Fault::Overflow};
  // Decided before rounding, so a product just below the range becomes zero even if rounding would
  // have carried it up.
  if (exp < 1) return {Single{0}};
  Reg r{sign, exp, p >> 8, uint32_t(p & 0xFF)};
  return ModelPackSingle(r);
}

// Long division: quotient digits of 16 bits, each estimated from the top 16
// bits of the divisor and corrected downward; dividend < divisor.
template <int Bits, int Digits>
uint64_t ModelLongDivide(unsigned __int128 dividend, unsigned __int128 divisor, bool* inexact) {
  // The divisor must be left-justified in Bits bits, so that its top 16 bits are at least 0x8000.
  // The remainder stays below the divisor after each digit, which keeps the next digit within 16
  // bits.
  unsigned __int128 rem = dividend;
  uint64_t q = 0;
  uint64_t top = uint64_t(divisor >> (Bits - 16));
  for (int k = 0; k < Digits; ++k) {
    rem <<= 16;
    // Dividing by a truncated divisor can make the estimate too high but never too low, so
    // correcting downward is enough.
    unsigned __int128 est = (rem >> (Bits - 16)) / top;
    if (est > 0xFFFF) est = 0xFFFF;
    while (est * divisor > rem) --est;  // the partial remainder would be negative
    rem -= est * divisor;
    q = (q << 16) | uint64_t(est);
  }
  *inexact = rem != 0;
  return q;
}

SingleResult ModelDivSingle(Single a, Single b) {
  // The divisor is tested first so that 0 / 0 faults too. The sign comes from the dividend alone,
  // and a zero dividend gives the positive maximum even if its sign bit is set.
  if (b.IsZero()) return {Single{kMaxS | (a.IsZero() ? 0 : a.bits & 0x800000)}, Fault::DivisionByZero};
  if (a.IsZero()) return {Single{0}};
  uint32_t sign = a.IsNegative() ^ b.IsNegative();
  bool inexact;
  // Halving the dividend guarantees that it is below the divisor, as the long division requires.
  // The exponent bias of 128 and the top-bit test below make up for it.
  uint64_t q = ModelLongDivide<32, 2>((uint64_t(a.Mantissa()) << 8) >> 1, uint64_t(b.Mantissa()) << 8,
                                      &inexact);
  // Marks a remainder in the lowest bit, so that a quotient just above a half is not taken for a
  // tie.
  if (inexact) q |= 1;
  int exp = int(a.Exponent()) - int(b.Exponent()) + 128;
  // For 1 / 3 the quotient is 0x55555555 with exponent 127. Shifted left it is 0xAAAAAAAA, whose
  // low byte AAh rounds the mantissa up to 0xAAAAAB, giving 0x7F2AAAAB.
  if (q & 0x80000000)
    ++exp;
  else
    q = (q << 1) & 0xFFFFFFFF;
  if (exp > 255) return {Single{kMaxS | (sign << 23)}, Fault::Overflow};
  if (exp < 1) return {Single{0}};
  uint64_t mant = q >> 8, low = q & 0xFF;
  // The whole low byte decides here, unlike ModelPackSingle, which ignores its lowest five bits.
  // That is why the quotient is rounded in place.
  if (low > 0x80 || (low == 0x80 && (mant & 1))) {
    if (++mant == 0x1000000) {
      mant = 0x800000;
      if (++exp > 255) return {Single{kMaxS | (sign << 23)}, Fault::Overflow};
    }
  }
  return {Single{(uint32_t(exp) << 24) | (sign << 23) | uint32_t(mant & 0x7FFFFF)}};
}

DoubleResult ModelPackDouble(Reg r) {
  if (r.mant == 0 && r.ext == 0) return {Double{0}};
  while (!((r.mant >> 55) & 1)) {
    r.mant = ((r.mant << 1) | (r.ext >> 7)) & ((uint64_t(1) << 56) - 1);
    r.ext = (r.ext << 1) & 0xFF;
    if (--r.exp <= 0) return {Double{0}};
  }
  // Adding half a unit carries out of the byte when the extension was 0x80 or more. A remainder of
  // exactly 0 then means a tie, so all eight bits count: 0x80 goes to even, 0x81 goes up.
  r.ext += 0x80;
  if (r.ext >> 8) {
    ++r.mant;
    r.ext &= 0xFF;
    if (r.ext == 0) r.mant &= ~uint64_t(1);
  }
  if (r.mant >> 56) {
    r.mant = uint64_t(1) << 55;
    ++r.exp;
  }
  if (r.exp > 255) return {Double{kMaxD | (uint64_t(r.sign) << 55)}, Fault::Overflow};
  return {Double{(uint64_t(r.exp) << 56) | (uint64_t(r.sign) << 55) | (r.mant & ((uint64_t(1) << 55) - 1))}};
}

DoubleResult ModelAddDouble(Double a, Double b) {
  if (b.Exponent() == 0) return {a};
  if (a.Exponent() == 0) return {b};
  if (a.Exponent() < b.Exponent()) std::swap(a, b);
  int d = int(a.Exponent() - b.Exponent());
  // One place more than the 56 mantissa bits, the counterpart of 25 for singles.
  if (d >= 57) return {a};
  Reg B{b.IsNegative(), 0, b.Mantissa(), 0};
  for (; d >= 8; d -= 8) {
    uint32_t dropped = B.ext;
    // Only bit 5 of the dropped byte is carried along. With a shift of 56, a lowest byte of 01h
    // vanishes and leaves a tie, while 20h survives to the end, makes the extension A0h and rounds
    // up.
    B.ext = uint32_t(B.mant & 0xFF) | (dropped & 0x20);
    B.mant >>= 8;
  }
  for (; d > 0; --d) ShiftRightOne(B);
  Reg r{a.IsNegative(), int(a.Exponent()), a.Mantissa(), 0};
  // Mantissa and extension fill 64 bits, so their sum needs a 65th.
  unsigned __int128 ra = static_cast<unsigned __int128>(r.mant) << 8;
  unsigned __int128 rb = (static_cast<unsigned __int128>(B.mant) << 8) | B.ext;
  if (a.IsNegative() == b.IsNegative()) {
    unsigned __int128 total = ra + rb;
    r.mant = uint64_t(total >> 8);
    r.ext = uint32_t(total & 0xFF);
    if (r.mant >> 56) {
      ShiftRightOne(r);
      if (++r.exp > 255) return {Double{kMaxD | (uint64_t(r.sign) << 55)}, Fault::Overflow};
    }
    return ModelPackDouble(r);
  }
  unsigned __int128 diff = ra - rb;
  // The unsigned difference has wrapped in this case, so it is taken again the other way round
  // with the other operand's sign.
  if (rb > ra) {
    diff = rb - ra;
    r.sign = B.sign;
  }
  r.mant = uint64_t(diff >> 8);
  r.ext = uint32_t(diff & 0xFF);
  return ModelPackDouble(r);
}

DoubleResult ModelMulDouble(Double a, Double b) {
  if (a.IsZero() || b.IsZero()) return {Double{0}};
  uint32_t sign = a.IsNegative() ^ b.IsNegative();
  // Shifting one factor up a byte makes the product 120 bits long, so that its mantissa starts at
  // bit 64 and its extension at bit 56. The 16-bit pieces are then summed at their places.
  uint64_t x = a.Mantissa() << 8, y = b.Mantissa();
  unsigned __int128 prod = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      prod += static_cast<unsigned __int128>(((x >> (16 * i)) & 0xFFFF) * ((y >> (16 * j)) & 0xFFFF))
              << (16 * (i + j));
  int exp = int(a.Exponent() + b.Exponent()) - 129;
  if ((prod >> 119) & 1)
    ++exp;
  else
    prod <<= 1;
  if (exp > 255) return {Double{kMaxD | (uint64_t(sign) << 55)}, Fault::Overflow};
  if (exp < 1) return {Double{0}};
  Reg r{sign, exp, uint64_t(prod >> 64) & ((uint64_t(1) << 56) - 1), uint32_t(prod >> 56) & 0xFF};
  // Everything below the extension becomes one sticky bit. For (1+u)^2 the u^2 term sets 0x20;
  // adding 0x80 when packing does not carry, so the result is 1 + 2u.
  if (uint64_t(prod) & ((uint64_t(1) << 56) - 1)) r.ext |= 0x20;
  return ModelPackDouble(r);
}

DoubleResult ModelDivDouble(Double a, Double b) {
  if (b.IsZero())
    return {Double{kMaxD | (a.IsZero() ? 0 : a.bits & (uint64_t(1) << 55))}, Fault::DivisionByZero};
  if (a.IsZero()) return {Double{0}};
  uint32_t sign = a.IsNegative() ^ b.IsNegative();
  bool inexact;
  // The same scheme as for singles with four digits instead of two. The dividend is again halved
  // to stay below the divisor.
  uint64_t q = ModelLongDivide<64, 4>((static_cast<unsigned __int128>(a.Mantissa()) << 8) >> 1,
                                      static_cast<unsigned __int128>(b.Mantissa()) << 8, &inexact);
  if (inexact) q |= 1;
  int exp = int(a.Exponent()) - int(b.Exponent()) + 128;
  if (q >> 63)
    ++exp;
  else
    q <<= 1;
  if (exp > 255) return {Double{kMaxD | (uint64_t(sign) << 55)}, Fault::Overflow};
  if (exp < 1) return {Double{0}};
  uint64_t mant = q >> 8, low = q & 0xFF;
  if (low > 0x80 || (low == 0x80 && (mant & 1))) {
    if (++mant >> 56) {
      mant = uint64_t(1) << 55;
      if (++exp > 255) return {Double{kMaxD | (uint64_t(sign) << 55)}, Fault::Overflow};
    }
  }
  return {Double{(uint64_t(exp) << 56) | (uint64_t(sign) << 55) | (mant & ((uint64_t(1) << 55) - 1))}};
}

// Operands that stress alignment: random, and pairs a few exponents apart
// whose mantissas share leading bits (deep cancellation).
class OperandSource {
 public:
  uint32_t Single1() {
    // One draw in eight takes an exponent at an end or the middle of the range. The rest include
    // byte 0, which yields zeros with stray mantissa and sign bits.
    uint32_t e = Pick(8) ? Choose({1, 2, 127, 128, 129, 254, 255}) : uint32_t(rng_() % 256);
    return (e << 24) | uint32_t(rng_() & 0xFFFFFF);
  }
  uint32_t SingleNear(uint32_t a) {
    // Offsets run from -26 to 26, so pairs fall on both sides of the cutoff at 25 places.
    int e = int(a >> 24) + int(rng_() % 53) - 26;
    e = e < 0 ? 0 : e > 255 ? 255 : e;
    // Changes only a random number of low bits, from none to 23. The untouched leading bits cancel
    // when near-equal operands are subtracted, which forces long normalizing shifts.
    uint32_t m = (a & 0x7FFFFF) ^ uint32_t(rng_() & ((1u << (rng_() % 24)) - 1));
    return (uint32_t(e) << 24) | (uint32_t(rng_() & 1) << 23) | m;
  }
  uint64_t Double1() {
    uint64_t e = Pick(8) ? Choose({1, 2, 127, 128, 129, 254, 255}) : rng_() % 256;
    return (e << 56) | (rng_() & ((uint64_t(1) << 56) - 1));
  }
  uint64_t DoubleNear(uint64_t a) {
    // From -58 to 58, to straddle the cutoff at 57 places.
    int e = int(a >> 56) + int(rng_() % 117) - 58;
    e = e < 0 ? 0 : e > 255 ? 255 : e;
    uint64_t m = (a & ((uint64_t(1) << 55) - 1)) ^ (rng_() & ((uint64_t(1) << (rng_() % 56)) - 1));
    return (uint64_t(e) << 56) | (uint64_t(rng_() & 1) << 55) | m;
  }

 private:
  bool Pick(int one_in) { return rng_() % one_in == 0; }
  uint32_t Choose(std::initializer_list<uint32_t> v) { return *(v.begin() + rng_() % v.size()); }
  // The fixed seed makes a failure repeatable. Each test builds its own source, so neither test's
  // operands depend on the other having run.
  std::mt19937_64 rng_{20240611};
};

TEST(NumericSingle, MatchesStepByStepModel) {
  OperandSource src;
  for (int k = 0; k < 200000; ++k) {
    Single a{src.Single1()};
    // Three pairs in four are related and every fourth is independent, so both alignment and wide
    // exponent gaps are covered.
    Single b{k % 4 ? src.SingleNear(a.bits) : src.Single1()};
    struct {
      char op;
      SingleResult got, want;
    } checks[] = {{'+', AddSingle(a, b), ModelAddSingle(a, b)},
                  {'-', SubSingle(a, b), ModelAddSingle(a, NegateSingle(b))},
                  {'*', MulSingle(a, b), ModelMulSingle(a, b)},
                  {'/', DivSingle(a, b), ModelDivSingle(a, b)}};
    for (const auto& c : checks) {
      // An assertion rather than an expectation: the first mismatch ends the test and prints both
      // operands, instead of flooding the log from 200000 rounds.
      ASSERT_EQ(c.got.value.bits, c.want.value.bits)
          << std::hex << a.bits << ' ' << c.op << ' ' << b.bits;
      ASSERT_EQ(c.got.fault, c.want.fault) << std::hex << a.bits << ' ' << c.op << ' ' << b.bits;
    }
  }
}

// The same scheme as the single test; subtraction is again modelled as adding the negated operand,
// so ModelAddDouble covers both signs.
TEST(NumericDouble, MatchesStepByStepModel) {
  OperandSource src;
  for (int k = 0; k < 200000; ++k) {
    Double a{src.Double1()};
    Double b{k % 4 ? src.DoubleNear(a.bits) : src.Double1()};
    struct {
      char op;
      DoubleResult got, want;
    } checks[] = {{'+', AddDouble(a, b), ModelAddDouble(a, b)},
                  {'-', SubDouble(a, b), ModelAddDouble(a, NegateDouble(b))},
                  {'*', MulDouble(a, b), ModelMulDouble(a, b)},
                  {'/', DivDouble(a, b), ModelDivDouble(a, b)}};
    for (const auto& c : checks) {
      ASSERT_EQ(c.got.value.bits, c.want.value.bits)
          << std::hex << a.bits << ' ' << c.op << ' ' << b.bits;
      ASSERT_EQ(c.got.fault, c.want.fault) << std::hex << a.bits << ' ' << c.op << ' ' << b.bits;
    }
  }
}

}  // namespace
}  // namespace zz::num
