// Remembered results of the scan FOR and WHILE make for their NEXT or
// WEND, so that a loop entered again and again (an inner loop) does not
// walk its body each time. An entry is valid while the variable lookups of
// the same generation are: every change of the program text starts a new
// one. Part of the Interpreter; used by loop_scan.cpp only.
#pragma once

#include <array>
#include <cstdint>

namespace zz::core {

struct LoopScanEntry {
  uint32_t generation = 0;  // 0: empty
  uint16_t from = 0;
  uint8_t kind = 0;
  uint16_t position = 0;
  uint16_t line = 0;
};

struct LoopScanCache {
  static constexpr size_t kSize = 64;
  std::array<LoopScanEntry, kSize> entries{};
};

}  // namespace zz::core
