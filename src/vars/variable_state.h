// The variable subsystem's state outside the DataArea: the array base and
// the cache of name lookups. Part of the Interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zz::vars {

// A lookup remembered by the text position of the name. Valid while the
// generation it was made in is current: every change that could move or
// hide a record, or change what the text says, starts a new generation.
struct LookupCacheEntry {
  uint32_t generation = 0;
  uint16_t text = 0;     // position of the name's first letter
  uint16_t after = 0;    // position just after the name and its suffix
  uint16_t address = 0;  // simple variable: its value; array: its record
  uint8_t type = 0;
  uint8_t kind = 0;
};

inline constexpr size_t kLookupCacheSize = 1024;

struct VariableState {
  uint8_t option_base = 0;
  bool option_base_fixed = false;
  uint32_t generation = 1;
  std::array<LookupCacheEntry, kLookupCacheSize> cache{};
  // Scratch of the string-space compaction, kept to avoid reallocating.
  std::vector<uint32_t> compaction_roots;
};

}  // namespace zz::vars
