// Internal to the numeric library: decimal scaling by exact double powers of
// ten (shared by the reader and the writers) and the writer's reduction of a
// magnitude to an N-digit integer part.
#pragma once

#include <cstdint>

#include "numeric/arith_double.h"
#include "numeric/number.h"
#include "numeric/numeric_tables.h"

namespace zz::num::detail {

inline Double PowerOfTen(int k) { return Double{tables::kPowerOfTen[k]}; }

// v * 10^n for 0 < n <= 38, v / 10^-n for -38 <= n < 0.
inline DoubleResult ScaleByPowerOfTen(Double v, int n) {
  if (n > 0) return MulDouble(v, PowerOfTen(n));
  if (n < 0) return DivDouble(v, PowerOfTen(-n));
  return {v};
}

// A non-zero magnitude brought to an N-digit integer part (N = 7 for single,
// 16 for double): magnitude = value * 10^e with 10^(N-1) <= value < 10^N.
struct ScaledDecimal {
  Double value;
  int e;
};
ScaledDecimal ScaleForOutput(Double magnitude, bool is_double);

// The writers' "add one half and take the floor" for a non-negative v below
// 2^55 (an integral v gives itself).
uint64_t RoundHalfUp(Double v);

// An integer below 2^56 as a double, exactly.
Double DoubleFromInteger(uint64_t u);

inline constexpr uint64_t kTenTo[17] = {1ull,
                                        10ull,
                                        100ull,
                                        1000ull,
                                        10000ull,
                                        100000ull,
                                        1000000ull,
                                        10000000ull,
                                        100000000ull,
                                        1000000000ull,
                                        10000000000ull,
                                        100000000000ull,
                                        1000000000000ull,
                                        10000000000000ull,
                                        100000000000000ull,
                                        1000000000000000ull,
                                        10000000000000000ull};

}  // namespace zz::num::detail
