// The record layouts of the variable tables and the parameter blocks, for
// the variable lookup and the string-space compaction, which both walk
// them. Every walk is bounded by its table's end, so records damaged
// through POKE can cost garbage but never a read outside the DataArea.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/interpreter.h"

namespace zz::vars {

// Record header: type byte, first and second character, count of further
// characters, the further characters (bit 7 set).
constexpr uint16_t kRecordType = 0;
constexpr uint16_t kRecordFirst = 1;
constexpr uint16_t kRecordSecond = 2;
constexpr uint16_t kRecordCount = 3;
constexpr uint16_t kRecordFurther = 4;
constexpr uint8_t kFunctionFlag = 0x80;  // first character of a DEF FN record

inline uint32_t RecordHeaderSize(const Interpreter& in, uint32_t record) {
  return kRecordFurther + in.data[static_cast<uint16_t>(record + kRecordCount)];
}

// A simple-variable record: header then value.
inline uint32_t SimpleRecordSize(const Interpreter& in, uint32_t record) {
  return RecordHeaderSize(in, record) + in.data[static_cast<uint16_t>(record)];
}

// An array record: header, length word, dimension count, sizes, elements.
inline uint32_t ArrayRecordSize(const Interpreter& in, uint32_t record) {
  uint32_t length_at = record + RecordHeaderSize(in, record);
  return length_at - record + 2 + in.ReadWord(static_cast<uint16_t>(length_at));
}

// Copies within the DataArea that stay inside it whatever the addresses
// (records or descriptors damaged through POKE wrap around at 64 KiB
// rather than reach past it). Overlapping ranges are copied as memmove does.
inline void CopyWithin(Interpreter& in, uint16_t to, uint16_t from, uint32_t n) {
  if (uint32_t{to} + n <= 0x10000 && uint32_t{from} + n <= 0x10000) {
    std::memmove(in.data + to, in.data + from, n);
    return;
  }
  if (to <= from) {
    for (uint32_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(to + i)] = in.data[static_cast<uint16_t>(from + i)];
  } else {
    for (uint32_t i = n; i-- > 0;) in.data[static_cast<uint16_t>(to + i)] = in.data[static_cast<uint16_t>(from + i)];
  }
}
// A value image of n bytes (at most 8) read from or written to the DataArea.
// A value's bytes: the common sizes as fixed-size copies (a copy of
// variable length becomes a slow string move for so few bytes).
inline void CopyValueBytes(void* to, const void* from, uint32_t n) {
  switch (n) {
    case 2: std::memcpy(to, from, 2); break;
    case 3: std::memcpy(to, from, 3); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, n); break;
  }
}

inline void ReadImage(const Interpreter& in, uint16_t at, void* out, uint32_t n) {
  if (uint32_t{at} + n <= 0x10000) [[likely]] {
    CopyValueBytes(out, in.data + at, n);
    return;
  }
  auto* o = static_cast<uint8_t*>(out);
  for (uint32_t i = 0; i < n; ++i) o[i] = in.data[static_cast<uint16_t>(at + i)];
}
inline void WriteImage(Interpreter& in, uint16_t at, const void* bytes, uint32_t n) {
  if (uint32_t{at} + n <= 0x10000) [[likely]] {
    CopyValueBytes(in.data + at, bytes, n);
    return;
  }
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(at + i)] = b[i];
}

// Layout of a parameter block saved on the emulated stack while a nested
// user function runs: link to the previously saved block (0 for none), the
// block's size, then its bytes.
constexpr uint16_t kSavedBlockLink = 0;
constexpr uint16_t kSavedBlockSize = 2;
constexpr uint16_t kSavedBlockBytes = 4;

}  // namespace zz::vars
