// The RND generator and the RANDOMIZE step. The interpreter owns one
// RandomState; the run-time reset restores it with Reset().
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz::num {

struct RandomState {
  static constexpr uint32_t kInitialSeed = 5228370;  // bytes 52 C7 4F
  uint32_t seed = kInitialSeed;                      // 24 bits
  void Reset() { seed = kInitialSeed; }
};

// RND(x) for a single argument: 0 repeats the last value, a negative value
// restarts the sequence from its own image, a positive one advances.
Single Rnd(RandomState& state, Single arg);
// RND without argument (as RND(1)).
Single RndNext(RandomState& state);
// RND(0): the current seed as a value, no step.
Single RndCurrent(const RandomState& state);

// RANDOMIZE n: n replaces bits 8..23 of the seed and the generator advances once.
void Randomize(RandomState& state, uint16_t n);
// The 16-bit RANDOMIZE value of a number: an integer itself; a single the
// XOR of the two halves of its image; a double that of its top four bytes.
uint16_t RandomizeValue(const Number& n);

}  // namespace zz::num
