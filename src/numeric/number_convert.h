// Conversions among integer, single and double (implicit ones and CINT,
// CSNG, CDBL, force-to-type), and INT, FIX, SGN, ABS and negation. Called by
// the evaluator, assignment, MKI$/MKS$/MKD$ and every integer argument.
#pragma once

#include <cstdint>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number.h"

namespace zz::num {

// Integer to single: exact (the magnitude, -32768 taken as 32768, becomes the
// mantissa at exponent 144 and is normalised).
inline Single IntToSingle(int16_t v) {
  if (v == 0) return kSingleZero;
  uint32_t sign = v < 0 ? detail::kSingleSign : 0;
  uint32_t mag = v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v);
  int shift = __builtin_clz(mag) - 8;
  return Single{(uint32_t(152 - shift) << 24) | sign | ((mag << shift) & 0x7FFFFFu)};
}

// Single to double: exact, the four low bytes are zero.
inline constexpr Double SingleToDouble(Single s) { return Double{uint64_t(s.bits) << 32}; }

inline Double IntToDouble(int16_t v) { return SingleToDouble(IntToSingle(v)); }

// Double to single: the top three mantissa bytes, incremented when bit 7 of
// byte 3 is set (an exact half rounds up in magnitude; the lower bytes are
// not examined). A carry past exponent 255 overflows.
inline SingleResult DoubleToSingle(Double d) {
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

// The to-integer conversion (CINT and every integer argument): round half
// away from zero on the top 16 mantissa bits; error 6 outside -32768..32767.
struct IntResult {
  int16_t value = 0;
  int error = 0;
};
namespace detail {
IntResult SingleToIntBits(Single s);
}
// A value from .5 up to 16384 (exponent byte 128 to 142, the subscripts and
// counters of most programs) rounds on its own bits and cannot overflow:
// inline, the rest out of line.
inline IntResult SingleToInt(Single s) {
  uint32_t e = s.Exponent();
  if (e - 128 > 14) return detail::SingleToIntBits(s);
  int32_t mag = int32_t(((s.Mantissa() >> (151 - e)) + 1) >> 1);  // the place below decides
  return {int16_t(s.IsNegative() ? -mag : mag), 0};
}
IntResult DoubleToInt(Double d);
IntResult ToInteger(const Number& n);

// CSNG, CDBL and the force-to-type of assignment (t is Integer, Single or
// Double; Integer may give error 6, Single may overflow). The first two are
// on every mixed operation and assignment, hence inline.
inline SingleResult ToSingle(const Number& n) {
  switch (n.type) {
    case ValueType::Integer: return {IntToSingle(n.i)};
    case ValueType::Single: return {n.s};
    default: return DoubleToSingle(n.d);
  }
}
inline Double ToDouble(const Number& n) {
  switch (n.type) {
    case ValueType::Integer: return IntToDouble(n.i);
    case ValueType::Single: return SingleToDouble(n.s);
    default: return n.d;
  }
}
NumberResult ForceType(const Number& n, ValueType t);

// INT: the largest integral value <= x, in the type of x.
Single IntSingle(Single x);
Double IntDouble(Double x);
Number IntNumber(const Number& n);
// FIX: truncation toward zero, in the type of x.
Single FixSingle(Single x);
Double FixDouble(Double x);
Number FixNumber(const Number& n);

// The same floor without renormalising, for the functions and the writer:
// a 24-bit (resp. 56-bit) two's-complement integer. |x| must lie below 2^23
// (resp. 2^55).
int32_t FloorSingleToInt(Single x);
int64_t FloorDoubleToInt(Double x);

// SGN: -1, 0 or 1 (exponent byte 0 is zero whatever the sign bit).
int Sign(const Number& n);

// Negation and ABS: a floating value changes only its sign bit; the integer
// -32768 becomes the single 32768.
Number Negate(const Number& n);
Number Abs(const Number& n);

}  // namespace zz::num
