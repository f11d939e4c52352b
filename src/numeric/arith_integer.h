// Integer arithmetic of the evaluator: add, subtract and multiply continue in
// single precision when the result leaves -32768..32767; "\" and MOD; the
// three-way compare. Results are Numbers because their type may change.
#pragma once

#include <cstdint>

#include "numeric/arith_single.h"
#include "numeric/number.h"
#include "numeric/number_convert.h"

namespace zz::num {

// left + right: an integer, or the (exact) single sum on overflow.
inline Number AddInteger(int16_t left, int16_t right) {
  int32_t sum = int32_t(left) + right;
  if (sum >= -32768 && sum <= 32767) return Number(int16_t(sum));
  return Number(AddSingle(IntToSingle(left), IntToSingle(right)).value);
}

// left - right. A right operand of -32768 is added as the single 32768 and
// the sum comes back as an integer when it fits (-1 - (-32768) is 32767).
inline Number SubInteger(int16_t left, int16_t right) {
  if (right == -32768) {
    if (left < 0) return Number(int16_t(int32_t(left) + 32768));
    return Number(AddSingle(IntToSingle(left), Single{0x90000000u}).value);
  }
  return AddInteger(left, int16_t(-right));
}

// left * right: an integer when the 32-bit product fits, else the single
// product of the two converted operands (rounded as single multiply rounds).
inline Number MulInteger(int16_t left, int16_t right) {
  int32_t p = int32_t(left) * right;
  if (p >= -32768 && p <= 32767) return Number(int16_t(p));
  return Number(MulSingle(IntToSingle(left), IntToSingle(right)).value);
}

// left \ right, truncated toward zero. Division by zero yields the largest
// single with the sign of left (positive for 0) and Fault::DivisionByZero;
// -32768 \ -1 is the single 32768.
NumberResult IntDivide(int16_t left, int16_t right);
// left MOD right, with the sign of left; left = right gives 0 (0 MOD 0 too);
// a zero right operand is a division by zero as for "\".
NumberResult IntModulo(int16_t left, int16_t right);

// Sign of (right - left).
inline int CompareInteger(int16_t left, int16_t right) { return (right > left) - (right < left); }

}  // namespace zz::num
