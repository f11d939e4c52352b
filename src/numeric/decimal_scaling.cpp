// Decimal scaling shared by the number reader and the writers.
#include "numeric/decimal_scaling.h"

namespace zz::num::detail {

namespace {
// 1,000,000 and 9999999999999999.75 (both exact in a double).
constexpr Double kMillion{0x9474240000000000ULL};
constexpr Double kAlmostTenTo16{0xB60E1BC9BF03FFFFULL};
constexpr Double kTen{0x8420000000000000ULL};
}  // namespace

ScaledDecimal ScaleForOutput(Double v, bool is_double) {
  int e = 0;
  // Every table entry moves the exponent byte into 148..151 within a few
  // rounds; the bound only guards the loop.
  for (int round = 0; round < 8; ++round) {
    int p = tables::kOutputScale[v.Exponent()];
    if (p == 0) break;
    v = ScaleByPowerOfTen(v, p).value;
    e -= p;
  }
  if (CompareDouble(v, kMillion) > 0) {
    v = MulDouble(v, kTen).value;
    e -= 1;
  }
  if (is_double) {
    v = MulDouble(v, PowerOfTen(9)).value;
    e -= 9;
    if (CompareDouble(v, kAlmostTenTo16) < 0) {
      v = DivDouble(v, kTen).value;
      e += 1;
    }
  }
  return {v, e};
}

uint64_t RoundHalfUp(Double v) {
  // The half is added with the double add, whose own rounding decides a value
  // within 2^-57 of a half (0.49999999999999999 + .5 gives 1).
  DoubleResult sum = AddDouble(v, Double{0x8000000000000000ULL});
  uint32_t exp = sum.value.Exponent();
  if (exp == 0) return 0;
  if (exp >= 184) return exp < 192 ? sum.value.Mantissa() << (exp - 184) : ~uint64_t(0);
  return sum.value.Mantissa() >> (184 - exp > 63 ? 63 : 184 - exp);
}

Double DoubleFromInteger(uint64_t u) {
  if (u == 0) return kDoubleZero;
  int shift = __builtin_clzll(u) - 8;
  return MakeDouble(0, 184 - shift, u << shift);
}

}  // namespace zz::num::detail
