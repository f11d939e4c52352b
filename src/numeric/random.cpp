// The RND generator: a 24-bit linear congruential sequence.
#include "numeric/random.h"

namespace zz::num {

namespace {

void Advance(RandomState& state) {
  state.seed = (state.seed * 214013u + 2531011u) & 0xFFFFFFu;
}

}  // namespace

// seed / 2^24, formed exactly: the seed is the mantissa at exponent byte 128.
Single RndCurrent(const RandomState& state) {
  uint32_t s = state.seed & 0xFFFFFFu;
  if (s == 0) return kSingleZero;
  int shift = __builtin_clz(s) - 8;
  return Single{(uint32_t(128 - shift) << 24) | ((s << shift) & 0x7FFFFFu)};
}

Single RndNext(RandomState& state) {
  Advance(state);
  return RndCurrent(state);
}

Single Rnd(RandomState& state, Single arg) {
  if (arg.IsZero()) return RndCurrent(state);
  // A negative argument restarts from bytes 0 to 2 of its own image.
  if (arg.IsNegative()) state.seed = arg.bits & 0xFFFFFFu;
  return RndNext(state);
}

void Randomize(RandomState& state, uint16_t n) {
  state.seed = (uint32_t(n) << 8) | (state.seed & 0xFFu);
  Advance(state);
}

uint16_t RandomizeValue(const Number& n) {
  switch (n.type) {
    case ValueType::Integer:
      return uint16_t(n.i);
    case ValueType::Single:
      return uint16_t((n.s.bits & 0xFFFFu) ^ (n.s.bits >> 16));
    default: {
      uint32_t top = uint32_t(n.d.bits >> 32);
      return uint16_t((top & 0xFFFFu) ^ (top >> 16));
    }
  }
}

}  // namespace zz::num
