// Conversions among the numeric types, INT, FIX, SGN, ABS and negation.
#include "numeric/number_convert.h"

#include <cstdint>

namespace zz::num {

namespace {

// Rounds the top 16 mantissa bits (leading 1 included) of a value with
// exponent byte e; a double's lower bytes take no part.
IntResult RoundTop16(uint32_t e, bool negative, uint32_t top16, bool next_bit) {
  // Exponent byte 128 covers .5 up to 1, so anything lower is under one half and rounds to 0.
  if (e < 128) return {0, 0};
  uint32_t n = e - 128;
  if (n > 16) return {0, kOverflowError};
  // Magnitudes from 32768 to below 65536 land here, and only -32768 fits. The next bit is worth
  // .5, so -32768.5 would round to -32769 and gives error 6.
  if (n == 16) {
    if (negative && top16 == 0x8000u && !next_bit) return {-32768, 0};
    return {0, kOverflowError};
  }
  uint32_t shift = 16 - n;
  // Whole part plus the bit just below it, which rounds halves away from zero. For 2.5, e is 130
  // and top16 is 0xA000: shift is 14, the whole part 2, the next bit 1, the result 3.
  uint32_t mag = (top16 >> shift) + ((top16 >> (shift - 1)) & 1);
  // Rounding can carry up to 32768, as 32767.5 does (0x7FFF + 1); only the negative one fits 16
  // bits.
  if (mag == 32768) {
    if (negative) return {-32768, 0};
    return {0, kOverflowError};
  }
  return {int16_t(negative ? -int32_t(mag) : int32_t(mag)), 0};
}

// A non-negative integral magnitude r (< 2^24) with the sign and exponent
// byte 152 of its place, normalised.
Single NormaliseSingle(uint32_t sign, uint32_t r) {
  if (r == 0) return kSingleZero;
  // Moves the leading 1 to bit 23 and lowers the exponent by the same count. For r = 3 the shift
  // is 22, giving exponent byte 130. Zero has to be gone by now, as __builtin_clz(0) is undefined.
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
  // Subtracting 1 first keeps exact integers in place: with k = 22, -2.5 (0xA00000) gives 2 + 1 =
  // 3, but -2 (0x800000) gives 1 + 1 = 2. The width test also avoids shifts beyond the type's size
  // for tiny values, where a negative one yields 1.
  if (negative) return (k >= width ? U(0) : U((m - 1) >> k)) + 1;
  return k >= width ? U(0) : U(m >> k);
}

}  // namespace

IntResult detail::SingleToIntBits(Single s) {
  uint32_t top16 = (s.Mantissa() >> 8) & 0xFFFFu;
  return RoundTop16(s.Exponent(), s.IsNegative(), top16, (s.bits & 0x80u) != 0);
}

IntResult DoubleToInt(Double d) {
  uint32_t top16 = uint32_t(d.Mantissa() >> 40) & 0xFFFFu;
  return RoundTop16(d.Exponent(), d.IsNegative(), top16, (d.bits & (uint64_t(1) << 39)) != 0);
}

IntResult ToInteger(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      return {n.i, 0};
    case ValueType::Single:
      return SingleToInt(n.s);
    default:
      return DoubleToInt(n.d);
  }
}

NumberResult ForceType(const Number& n, ValueType t) {
  switch (t) {
    case ValueType::Integer: {
      IntResult r = ToInteger(n);
      // On error 6 the value is a 0 placeholder, so check error before using it.
      return {Number(r.value), Fault::None, r.error};
    }
    case ValueType::Single: {
      SingleResult r = ToSingle(n);
      return {Number(r.value), r.fault, 0};
    }
    default:
      return {Number(ToDouble(n))};
  }
}

Single IntSingle(Single x) {
  uint32_t e = x.Exponent();
  // From exponent byte 152 (128 + 24) all mantissa bits are worth 1 or more, so the value is
  // already integral. Returning here also keeps the shift count 152 - e at 1 or above.
  if (e == 0 || e >= 152) return x;
  uint32_t sign = x.bits & detail::kSingleSign;
  return NormaliseSingle(sign, FloorMagnitude<uint32_t>(x.Mantissa(), 152 - e, sign != 0, 24));
}

Double IntDouble(Double x) {
  uint32_t e = x.Exponent();
  // The double's limit is 184, from 128 + 56 mantissa bits.
  if (e == 0 || e >= 184) return x;
  uint64_t sign = x.bits & detail::kDoubleSign;
  return NormaliseDouble(sign, FloorMagnitude<uint64_t>(x.Mantissa(), 184 - e, sign != 0, 56));
}

Number IntNumber(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      return n;
    case ValueType::Single:
      return Number(IntSingle(n.s));
    default:
      return Number(IntDouble(n.d));
  }
}

// A negative value is negated, floored and negated again.
Single FixSingle(Single x) {
  if (!x.IsNegative()) return IntSingle(x);
  return NegateSingle(IntSingle(NegateSingle(x)));
}

Double FixDouble(Double x) {
  if (!x.IsNegative()) return IntDouble(x);
  return NegateDouble(IntDouble(NegateDouble(x)));
}

Number FixNumber(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      return n;
    case ValueType::Single:
      return Number(FixSingle(n.s));
    default:
      return Number(FixDouble(n.d));
  }
}

int32_t FloorSingleToInt(Single x) {
  uint32_t e = x.Exponent();
  if (e == 0) return 0;
  if (e >= 160) return x.IsNegative() ? INT32_MIN : INT32_MAX;  // outside the domain
  // Here e - 152 is at most 7, so the 24-bit mantissa grows to 31 bits at most and still fits
  // int32_t after the sign is applied.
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

int Sign(const Number& n) {
  // Zero is tested first because a value with exponent byte 0 may still have its sign bit set.
  if (n.IsZero()) return 0;
  return n.IsNegative() ? -1 : 1;
}

Number Negate(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      // +32768 does not fit int16_t, so the result changes type: exponent byte 0x90 is 144, and .5
      // * 2^16 = 32768.
      if (n.i == -32768) return Number(Single{0x90000000u});  // the single 32768
      return Number(int16_t(-n.i));
    case ValueType::Single:
      return Number(NegateSingle(n.s));
    default:
      return Number(NegateDouble(n.d));
  }
}

Number Abs(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      // Going through Negate lets -32768 come back as a single, so callers can't assume an integer
      // result.
      return n.i < 0 ? Negate(n) : n;
    case ValueType::Single:
      return Number(AbsSingle(n.s));
    default:
      return Number(AbsDouble(n.d));
  }
}

}  // namespace zz::num
