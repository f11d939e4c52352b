// The mathematical functions of both families and the power operator.
#include "numeric/math_functions.h"

#include <array>
#include <cstddef>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "numeric/number_ops.h"
#include "numeric/numeric_tables.h"
#include "numeric/single_host.h"

namespace zz::num {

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
template <size_t Count>
Double Horner(Trail& t, const uint64_t (&c)[Count], Double x) {
  Double acc = D(c[0]);
  for (size_t k = 1; k < Count; ++k) acc = t(AddDouble(t(MulDouble(acc, x)), D(c[k])));
  return acc;
}
// x * P(x^2).
template <size_t Count>
Single OddPoly(Trail& t, const uint32_t (&c)[Count], Single x) {
  return t(MulSingle(Horner(t, c, t(MulSingle(x, x))), x));
}
template <size_t Count>
Double OddPoly(Trail& t, const uint64_t (&c)[Count], Double x) {
  return t(MulDouble(Horner(t, c, t(MulDouble(x, x))), x));
}

// The single tables and constants as host floats (single_host.h).
template <size_t Count>
constexpr std::array<float, Count> HostTable(const uint32_t (&c)[Count]) {
  std::array<float, Count> f{};
  for (size_t k = 0; k < Count; ++k) f[k] = host::Constant(c[k]);
  return f;
}

constexpr auto kHostExpPoly = HostTable(kSingleExpPoly);
constexpr auto kHostSinPoly = HostTable(kSingleSinPoly);
constexpr auto kHostAtnPoly = HostTable(kSingleAtnPoly);
constexpr auto kHostLogNumerator = HostTable(kSingleLogNumerator);
constexpr auto kHostLogDenominator = HostTable(kSingleLogDenominator);
constexpr float kHostInvLn2 = host::Constant(kSingleInvLn2);
constexpr float kHostLn2 = host::Constant(kSingleLn2);

// x * 2^k by its exponent byte: underflow gives zero.
Double ScaleDoubleExponent(Double x, int k) {
  if (x.IsZero()) return x;
  int e = int(x.Exponent()) + k;
  if (e < 1) return kDoubleZero;
  return Double{(x.bits & ~(uint64_t(0xFF) << 56)) | (uint64_t(e) << 56)};
}

Double WithExponent(Double x, uint32_t e) {
  return Double{(x.bits & detail::kDoubleMantMask) | (uint64_t(e) << 56)};
}

bool IsOddIntegral(Double n) { return (FloorDoubleToInt(n) & 1) != 0; }

// ---- single family ----

// The fraction of a non-negative double, as SubDouble(p, IntDouble(p))
// gives it: floor(p) lies in p's binade (or is 0), so the difference is
// exact: the mantissa bits below the units place, normalised.
Double FractionOf(Double p) {
  uint32_t e = p.Exponent();
  if (e <= 128) return p;  // below 1, zero included
  if (e >= 184) return kDoubleZero;
  uint64_t m = p.Mantissa() & ((uint64_t(1) << (184 - e)) - 1);
  if (m == 0) return kDoubleZero;
  int shift = __builtin_clzll(m) - 8;
  return Double{(uint64_t(e - uint32_t(shift)) << 56) | ((m << shift) & detail::kDoubleMantMask)};
}

// The odd SIN table at 2^-13 <= a <= 1/4 on the host: each sum has the
// coefficient as its larger operand and stays in its binade; the few sums
// the host cannot give (the product 16, 24 or more binades below) are the
// arithmetic's.
Single SinPolynomial(Single a) {
  float af = host::ToFloat(a);
  double ad = af;
  double x2 = host::Mul(af, ad);
  float acc = kHostSinPoly[0];
  for (size_t k = 1; k < kHostSinPoly.size(); ++k) {
    float p = host::Mul(acc, x2);
    if (!host::Sum(p, kHostSinPoly[k], &acc))
      acc = host::ToFloat(AddSingle(host::FromFloat(p), S(kSingleSinPoly[k])).value);
  }
  return host::FromFloat(host::Mul(acc, ad));
}

// The sine of an angle of m * 2^-t turns (m < 2^56, t >= 9; only the
// fraction counts). Worked in fixed point: the quadrant q is the two bits
// below the units place, f = 4 turns - q the bits below them, and for an
// odd quadrant 1 - f, which the double subtraction gives exactly there
// (turns >= 1/4 leaves f no bits below 2^-56). a = f / 4 rounded as
// DoubleToSingle does (the top 24 bits, plus one for the next bit).
// No step can overflow.
[[gnu::flatten]] Single SineOfTurns(uint64_t m, uint32_t t) {
  uint32_t below = t - 2;  // the fraction bits of 4 turns
  uint32_t q = below >= 56 ? 0 : uint32_t(m >> below) & 3;
  uint64_t f = below >= 56 ? m : m & ((uint64_t(1) << below) - 1);
  if (q & 1) f = (uint64_t(1) << below) - f;
  Single a = kSingleZero;
  if (f != 0) {
    int lead = __builtin_clzll(f);
    uint64_t top = f << lead;
    uint32_t mant = uint32_t(top >> 40) + uint32_t((top >> 39) & 1);
    uint32_t e = 192 - uint32_t(lead) - t + (mant >> 24);
    a = Single{(e << 24) | (mant & 0x7FFFFFu)};
  }
  Single s = a.Exponent() < 116 ? MulSingle(a, S(kSingleTwoPi)).value : SinPolynomial(a);
  return q >= 2 ? NegateSingle(s) : s;
}

Single SineOfTurns(Double turns) {
  return SineOfTurns(turns.IsZero() ? 0 : turns.Mantissa(), 184 - turns.Exponent());
}

// |x| / (2 pi) in double precision.
Double Turns(Single x) { return MulDouble(SingleToDouble(AbsSingle(x)), D(kDoubleInvTwoPi)).value; }

Single SinSingleValue(Single x) {
  if (x.Exponent() < 119) return x;
  // Turns below 2^47 go straight to the fixed point (its bits above the
  // units place do not count); larger ones through their fraction.
  Double turns = Turns(x);
  Single s = turns.Exponent() <= 175 ? SineOfTurns(turns.Mantissa(), 184 - turns.Exponent())
                                     : SineOfTurns(FractionOf(turns));
  return x.IsNegative() ? NegateSingle(s) : s;
}

Single CosSingleValue(Single x) {
  return SineOfTurns(FractionOf(AddDouble(FractionOf(Turns(x)), D(kDoubleQuarter)).value));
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

// ATN's chain on the host, for arguments whose exponent byte is 68 to 188:
// then the argument, its reciprocal and their squares, and so every value
// of the chain, lie well inside the float's normal range. A sum the host
// cannot give is the arithmetic's.
float HostAdd(float a, float b) {
  float r;
  if (host::Sum(a, b, &r)) return r;
  return host::ToFloat(AddSingle(host::FromFloat(a), host::FromFloat(b)).value);
}

template <size_t Count>
float HostOddPoly(const std::array<float, Count>& c, float x) {
  double xd = x;
  double x2 = host::Mul(x, xd);
  float acc = c[0];
  for (size_t k = 1; k < Count; ++k) acc = HostAdd(host::Mul(acc, x2), c[k]);
  return host::Mul(acc, xd);
}

// AtnReduced on the host, 0 < x <= 1.
float HostAtnReduced(float x) {
  if (x >= host::Constant(kSingleTwoMinusSqrt3)) {
    float num = HostAdd(host::Mul(host::Constant(kSingleSqrt3), double(x)), host::Constant(kSingleMinusOne));
    float z = num / HostAdd(x, host::Constant(kSingleSqrt3));
    return HostAdd(host::Constant(kSingleSixthPi), HostOddPoly(kHostAtnPoly, z));
  }
  return HostOddPoly(kHostAtnPoly, x);
}

// The EXP table at 0 <= f < 1 on the host: every product and sum is
// positive and below 2.
float ExpPolynomial(float f) {
  double fd = f;
  float acc = kHostExpPoly[0];
  for (size_t k = 1; k < kHostExpPoly.size(); ++k) acc = host::Mul(acc, fd) + kHostExpPoly[k];
  return acc;
}

Single ExpSingleValue(Trail& t, Single x) {
  uint32_t ex = x.Exponent();
  // |x / ln 2| < 2^-25 (zero included): the scaled argument's exponent byte
  // is below 104.
  if (ex < 103) return S(kSingleOne);
  if (ex >= 136) {  // |x / ln 2| >= 128 (the product may overflow first)
    Single y = t(MulSingle(x, S(kSingleInvLn2)));
    if (y.IsNegative()) return kSingleZero;
    t.fault = FirstFault(t.fault, Fault::Overflow);
    return kSingleMax;
  }
  float y = host::Mul(host::ToFloat(x), kHostInvLn2);
  float ay = y < 0 ? -y : y;
  if (ay < 0x1p-25f) return S(kSingleOne);
  if (ay >= 128.0f) {
    if (y < 0) return kSingleZero;
    t.fault = FirstFault(t.fault, Fault::Overflow);
    return kSingleMax;
  }
  // n = floor(y) by rounding to an integer (exact below 2^22) and stepping
  // down; f = y - n is exact, except that -1/2 < y < 0 makes it 1 + y with
  // y at least two binades below 1, a difference of the other kind.
  float rounded = (y + 0x1.8p23f) - 0x1.8p23f;
  float n = rounded > y ? rounded - 1.0f : rounded;
  float f = y > -0.5f && y < 0 ? host::ToFloat(SubSingle(host::FromFloat(y), S(kSingleMinusOne)).value)
                               : y - n;
  Single p = host::FromFloat(ExpPolynomial(f));
  // Times the single 2^n (exponent byte n + 129, mantissa bits 0): exact,
  // so only the exponent moves.
  int e = int(p.Exponent()) + int(n);
  if (e > 255) {
    t.fault = FirstFault(t.fault, Fault::Overflow);
    return Single{kSingleMax.bits | (p.bits & detail::kSingleSign)};
  }
  if (e < 1) return kSingleZero;
  return Single{(p.bits & 0xFFFFFFu) | (uint32_t(e) << 24)};
}

// LOG for x > 0. m in [1/2, 1) takes the host for both tables: the
// denominator's terms are all positive; in the numerator the second sum has
// a product within one binade of -8.86, and the third one of two signs only
// when the product lies in (0, 2.06), which leaves it within one binade of
// -2.05 unless it is below 1 (the arithmetic's own sum then).
// The sum e + r (r near log2 m, so at most 1 in size) is the host's where
// host::Sum can give it (a difference that leaves e's binade, as 4 - 0.3
// does, is the arithmetic's); its product by ln 2 stays in range.
Single LogSingleValue(Trail&, Single x) {
  if (x.bits == kSingleOne) return kSingleZero;
  int e = int(x.Exponent()) - 128;
  float m = std::bit_cast<float>((x.bits & 0x7FFFFFu) | (126u << 23));
  double md = m;
  const auto& p = kHostLogNumerator;
  const auto& q = kHostLogDenominator;
  float num = host::Mul(host::Mul(p[0], md) + p[1], md) + p[2];
  float last = host::Mul(num, md);
  num = last > 0 && last < 1.0f ? host::ToFloat(AddSingle(host::FromFloat(last), S(kSingleLogNumerator[3])).value)
                                : last + p[3];
  float den = host::Mul(host::Mul(host::Mul(q[0], md) + q[1], md) + q[2], md) + q[3];
  float r = num / den;
  float sum;
  if (!host::Sum(float(e), r, &sum)) sum = host::ToFloat(AddSingle(IntToSingle(int16_t(e)), host::FromFloat(r)).value);
  return host::FromFloat(host::Mul(sum, kHostLn2));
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

Double SquaringPower(Trail& t, Double x, uint32_t n) {
  Double r = D(kDoubleOne), p = x;
  for (;;) {
    if (n & 1) r = t(MulDouble(r, p));
    n >>= 1;
    if (n == 0) return r;
    p = t(MulDouble(p, p));
  }
}

// ---- double family ----

NumberResult SinCosDouble(Double x, bool cosine) {
  Trail t;
  bool negative = !cosine && x.IsNegative();
  Double ax = AbsDouble(x);
  if (ax.Exponent() >= 172) return t.Error(kIllegalFunctionCall);
  Double y = t(MulDouble(ax, D(kDoubleInvPi)));
  Double n = IntDouble(t(AddDouble(y, D(cosine ? kDoubleOne : kDoubleHalf))));
  if (IsOddIntegral(n)) negative = !negative;
  Double xn = cosine ? t(SubDouble(n, D(kDoubleHalf))) : n;
  // Reduction by pi in two parts.
  Double f = t(SubDouble(t(SubDouble(ax, t(MulDouble(xn, D(kDoublePiHi))))),
                         t(MulDouble(xn, D(kDoublePiLo)))));
  Double g = t(MulDouble(f, f));
  Double r = t(MulDouble(g, Horner(t, kDoubleSinPoly, g)));
  Double s = t(AddDouble(f, t(MulDouble(f, r))));
  return t.Done(negative ? NegateDouble(s) : s);
}

// ATN for 0 < x <= 1.
Double AtnDoubleReduced(Trail& t, Double x) {
  if (CompareDouble(x, D(kDoubleTwoMinusSqrt3)) < 0) {
    Double num = t(AddDouble(t(MulDouble(D(kDoubleSqrt3), x)), D(kDoubleMinusOne)));
    Double z = t(DivDouble(num, t(AddDouble(x, D(kDoubleSqrt3)))));
    return t(AddDouble(D(kDoubleSixthPi), OddPoly(t, kDoubleAtnPoly, z)));
  }
  return OddPoly(t, kDoubleAtnPoly, x);
}

NumberResult ExpDoubleChecked(Trail& t, Double x) {
  Double y = t(MulDouble(x, D(kDoubleInvLn2)));
  if (y.Exponent() >= 136) {
    if (y.IsNegative()) return t.Done(kDoubleZero);
    return t.Error(kOverflowError);
  }
  if (y.Exponent() < 72) return t.Done(D(kDoubleOne));
  int16_t n = DoubleToInt(y).value;  // rounded; |y| < 128 cannot overflow
  Double nd = IntToDouble(n);
  Double r = t(SubDouble(t(SubDouble(x, t(MulDouble(nd, D(kDoubleLn2Hi))))),
                         t(MulDouble(nd, D(kDoubleLn2Lo)))));
  Double z = t(MulDouble(r, r));
  Double g = t(MulDouble(r, Horner(t, kDoubleExpP, z)));
  Double q = t(SubDouble(Horner(t, kDoubleExpQ, z), g));
  Double big_r = t(AddDouble(D(kDoubleHalf), t(DivDouble(g, q))));
  int e = int(big_r.Exponent()) + n + 1;
  if (e > 255) return t.Error(kOverflowError);
  if (e < 1) return t.Done(kDoubleZero);
  return t.Done(WithExponent(big_r, uint32_t(e)) );
}

NumberResult LogDoubleChecked(Trail& t, Double x) {
  if (x.IsZero() || x.IsNegative()) return t.Error(kIllegalFunctionCall);
  int e = int(x.Exponent()) - 128;
  Double m = WithExponent(x, 128);
  Double half_m = ScaleDoubleExponent(m, -1);
  Double num, den;
  if (CompareDouble(m, D(kDoubleSqrtHalf)) < 0) {
    num = t(SubDouble(m, D(kDoubleOne)));
    den = t(AddDouble(half_m, D(kDoubleHalf)));
  } else {
    e -= 1;
    num = t(SubDouble(m, D(kDoubleHalf)));
    den = t(AddDouble(half_m, D(kDoubleQuarter)));
  }
  Double z = t(DivDouble(num, den));
  Double w = t(MulDouble(z, z));
  Double ratio = t(DivDouble(t(MulDouble(w, Horner(t, kDoubleLogA, w))), Horner(t, kDoubleLogB, w)));
  Double big_r = t(AddDouble(z, t(MulDouble(z, ratio))));
  Double ed = IntToDouble(int16_t(e));
  return t.Done(t(AddDouble(t(AddDouble(t(MulDouble(ed, D(kDoubleLn2Lo))), big_r)),
                            t(MulDouble(ed, D(kDoubleLn2Hi))))));
}

// The single root: x > 0.
Single SqrPositive(Single x) {
  uint32_t e = x.Exponent();
  uint32_t exp = (e >> 1) + 64 + (e & 1);
  // The radicand: the 24-bit mantissa, shifted right one bit first for an
  // odd exponent (its lowest bit is lost: the radicand always ends in 8 zero
  // bits), followed by 8 zero bits; its root to 25 bits by the restoring
  // method (the 18 further zero bits give the bits below the 16th).
  uint32_t mant = x.Mantissa() >> (e & 1);
  uint64_t radicand = uint64_t(mant) << 26;
  // The restoring method yields the floor of the exact root. The host's
  // square root of the radicand (below 2^50, so exact as a double) is
  // correctly rounded: the floor, or the next integer if the root lay within
  // half a unit below it, which the check takes back (a radicand that is a
  // multiple of 2^26 keeps its root 2^-26 away from an integer, so it never
  // fires, but it makes the floor independent of that argument).
  uint64_t root = uint64_t(__builtin_sqrt(double(radicand)));
  if (root * root > radicand) --root;
  uint32_t r = uint32_t((root + 1) >> 1);  // round half up on the 25th bit
  if (r >> 24) {
    r >>= 1;
    ++exp;
  }
  return Single{(exp << 24) | (r & 0x7FFFFFu)};
}

Single AtnSingleValue(Trail& t, Single x) {
  Single ax = AbsSingle(x);
  uint32_t e = ax.Exponent();
  if (e >= 68 && e <= 188) {
    float fx = host::ToFloat(ax);
    Single r = host::FromFloat(e >= 129 ? HostAdd(host::Constant(kSingleHalfPi), -HostAtnReduced(1.0f / fx))
                                        : HostAtnReduced(fx));
    return x.IsNegative() ? NegateSingle(r) : r;
  }
  Single r;
  if (e >= 129) {
    // The reciprocal is at most 1 and goes straight to the reduction.
    r = t(SubSingle(S(kSingleHalfPi), AtnReduced(t, t(DivSingle(S(kSingleOne), ax)))));
  } else {
    r = AtnReduced(t, ax);
  }
  return x.IsNegative() ? NegateSingle(r) : r;
}

// A single function of x; an error code (the value is then meaningless) in
// *error.
inline Single SingleFunctionValue(MathFunction f, Trail& t, Single x, int* error) {
  switch (f) {
    case MathFunction::Sqr:
      if (x.IsZero()) return kSingleZero;
      if (x.IsNegative()) break;
      return SqrPositive(x);
    case MathFunction::Sin: return SinSingleValue(x);
    case MathFunction::Cos: return CosSingleValue(x);
    case MathFunction::Tan: return t(DivSingle(SinSingleValue(x), CosSingleValue(x)));
    case MathFunction::Atn: return AtnSingleValue(t, x);
    case MathFunction::Exp: return ExpSingleValue(t, x);
    case MathFunction::Log:
      if (x.IsZero() || x.IsNegative()) break;
      return LogSingleValue(t, x);
  }
  *error = kIllegalFunctionCall;
  return kSingleZero;
}

Single PowerSingleValue(Trail& t, Single x, Single y, int* error) {
  if (y.IsZero()) return S(kSingleOne);
  if (x.IsZero()) {
    if (!y.IsNegative()) return kSingleZero;
    t.fault = FirstFault(t.fault, Fault::DivisionByZero);
    return kSingleMax;
  }
  Single ay = AbsSingle(y);
  bool integral = IntSingle(y) == y;
  if (x.IsNegative() && (ay.Exponent() >= 153 || !integral)) {  // |y| >= 2^24
    *error = kIllegalFunctionCall;
    return kSingleZero;
  }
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
      return Single{kSingleMax.bits | (x.IsNegative() && odd ? detail::kSingleSign : 0)};
    }
    r = t(DivSingle(S(kSingleOne), r));
  }
  return r;
}

// The result of a single function, its value in one store (number_ops.h).
NumberResult SingleNumber(Single s, Fault fault, int error) {
  if (error) return {Number(), fault, error};
  return detail::WholeResult(ValueType::Single, s.bits, fault);
}

NumberResult SingleFunction(MathFunction f, Single x, Fault earlier) {
  Trail t{earlier};
  int error = 0;
  Single r = SingleFunctionValue(f, t, x, &error);
  return SingleNumber(r, t.fault, error);
}

// The same for one function named at compile time, without the dispatch.
template <MathFunction F>
NumberResult SingleFunctionOf(Single x) {
  Trail t;
  int error = 0;
  Single r = SingleFunctionValue(F, t, x, &error);
  return SingleNumber(r, t.fault, error);
}

}  // namespace

// ---- single family ----

NumberResult SqrSingle(Single x) { return SingleFunctionOf<MathFunction::Sqr>(x); }
NumberResult SinSingle(Single x) { return SingleFunctionOf<MathFunction::Sin>(x); }
NumberResult CosSingle(Single x) { return SingleFunctionOf<MathFunction::Cos>(x); }
NumberResult TanSingle(Single x) { return SingleFunctionOf<MathFunction::Tan>(x); }
NumberResult AtnSingle(Single x) { return SingleFunctionOf<MathFunction::Atn>(x); }
NumberResult ExpSingle(Single x) { return SingleFunctionOf<MathFunction::Exp>(x); }
NumberResult LogSingle(Single x) { return SingleFunctionOf<MathFunction::Log>(x); }

NumberResult PowerSingle(Single x, Single y) {
  Trail t;
  int error = 0;
  Single r = PowerSingleValue(t, x, y, &error);
  return SingleNumber(r, t.fault, error);
}

// ---- double family ----

NumberResult SqrDouble(Double x) {
  Trail t;
  if (x.IsZero()) return t.Done(kDoubleZero);
  if (x.IsNegative()) return t.Error(kIllegalFunctionCall);
  uint32_t e = x.Exponent();
  Double m = WithExponent(x, (e & 1) ? 129 : 128);
  Double y = m;
  for (int k = 0; k < 5; ++k)
    y = ScaleDoubleExponent(t(AddDouble(t(DivDouble(m, y)), y)), -1);
  return t.Done(ScaleDoubleExponent(y, int(e >> 1) - 64));
}

NumberResult SinDouble(Double x) { return SinCosDouble(x, false); }
NumberResult CosDouble(Double x) { return SinCosDouble(x, true); }

NumberResult TanDouble(Double x) {
  NumberResult s = SinCosDouble(x, false);
  if (s.error) return s;
  NumberResult c = SinCosDouble(x, true);
  DoubleResult q = DivDouble(s.value.d, c.value.d);
  return {Number(q.value), FirstFault(FirstFault(s.fault, c.fault), q.fault), 0};
}

NumberResult AtnDouble(Double x) {
  Trail t;
  if (x.IsZero()) return t.Done(kDoubleZero);
  Double ax = AbsDouble(x);
  Double r;
  if (ax.Exponent() >= 129) {
    r = t(SubDouble(D(kDoubleHalfPi), AtnDoubleReduced(t, t(DivDouble(D(kDoubleOne), ax)))));
  } else {
    r = AtnDoubleReduced(t, ax);
  }
  return t.Done(x.IsNegative() ? NegateDouble(r) : r);
}

NumberResult ExpDouble(Double x) {
  Trail t;
  return ExpDoubleChecked(t, x);
}

NumberResult LogDouble(Double x) {
  Trail t;
  return LogDoubleChecked(t, x);
}

NumberResult PowerDouble(Double x, Double y) {
  Trail t;
  if (y.IsZero()) return t.Done(D(kDoubleOne));
  if (x.IsZero()) {
    if (y.IsNegative()) return t.Error(kDivisionByZeroError);
    return t.Done(kDoubleZero);
  }
  Double ay = AbsDouble(y);
  bool integral = IntDouble(y) == y;
  if (integral && ay.Exponent() < 144) {  // |y| < 32768
    uint32_t n = uint32_t(FloorDoubleToInt(ay));
    Double r = SquaringPower(t, x, n);
    if (!y.IsNegative()) return t.Done(r);
    if (r.IsZero()) {
      t.fault = FirstFault(t.fault, Fault::Overflow);
      return t.Done(Double{kDoubleMax.bits | (x.IsNegative() && (n & 1) ? detail::kDoubleSign : 0)});
    }
    return t.Done(t(DivDouble(D(kDoubleOne), r)));
  }
  if (!integral && x.IsNegative()) return t.Error(kIllegalFunctionCall);
  NumberResult lg = LogDoubleChecked(t, AbsDouble(x));
  if (lg.error) return lg;
  NumberResult r = ExpDoubleChecked(t, t(MulDouble(y, lg.value.d)));
  if (r.error || !integral || !x.IsNegative()) return r;
  // A negative base with a large integral exponent: the units bit decides the
  // sign, and beyond 2^56 it cannot be told.
  if (ay.Exponent() > 184) return t.Error(kIllegalFunctionCall);
  if (IsOddIntegral(ay)) r.value.d = NegateDouble(r.value.d);
  return r;
}

NumberResult ApplyMathFunction(MathFunction f, const Number& arg, bool double_math) {
  if (double_math && arg.IsDouble()) {
    switch (f) {
      case MathFunction::Sqr: return SqrDouble(arg.d);
      case MathFunction::Sin: return SinDouble(arg.d);
      case MathFunction::Cos: return CosDouble(arg.d);
      case MathFunction::Tan: return TanDouble(arg.d);
      case MathFunction::Atn: return AtnDouble(arg.d);
      case MathFunction::Exp: return ExpDouble(arg.d);
      case MathFunction::Log: return LogDouble(arg.d);
    }
  }
  SingleResult x = ToSingle(arg);
  return SingleFunction(f, x.value, x.fault);
}

NumberResult Power(const Number& x, const Number& y, bool double_math) {
  if (double_math && (x.IsDouble() || y.IsDouble())) return PowerDouble(ToDouble(x), ToDouble(y));
  SingleResult a = ToSingle(x), b = ToSingle(y);
  Trail t{FirstFault(a.fault, b.fault)};
  int error = 0;
  Single r = PowerSingleValue(t, a.value, b.value, &error);
  return SingleNumber(r, t.fault, error);
}

}  // namespace zz::num
