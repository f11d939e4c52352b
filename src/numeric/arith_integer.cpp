// Integer division and remainder.
#include "numeric/arith_integer.h"

namespace zz::num {

namespace {
NumberResult DivisionByZero(int16_t left) {
  return {Number(Single{kSingleMax.bits | (left < 0 ? detail::kSingleSign : 0)}),
          Fault::DivisionByZero, 0};
}
}  // namespace

NumberResult IntDivide(int16_t left, int16_t right) {
  if (right == 0) return DivisionByZero(left);
  // 32768 does not fit int16_t; as a single, exponent byte 0x90 (144) gives 2^(144-128) times the
  // mantissa one half.
  if (left == -32768 && right == -1) return {Number(Single{0x90000000u})};
  return {Number(int16_t(int32_t(left) / right))};
}

NumberResult IntModulo(int16_t left, int16_t right) {
  // Must stay ahead of the zero test: 0 MOD 0 returns here without a fault.
  if (left == right) return {Number(int16_t(0))};
  if (left == -32768 && (right == 1 || right == -1)) return {Number(int16_t(0))};
  if (right == 0) return DivisionByZero(left);
  // -7 MOD 3 gives -1.
  return {Number(int16_t(int32_t(left) % right))};
}

}  // namespace zz::num
