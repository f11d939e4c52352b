// The record layouts of the variable tables and the parameter blocks, for
// the variable lookup and the string-space compaction, which both walk
// them. Every walk is bounded by its table's end, so records damaged
// through POKE can cost garbage but never a read outside the DataArea.
#pragma once

#include <cstdint>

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

// Layout of a parameter block saved on the emulated stack while a nested
// user function runs: link to the previously saved block (0 for none), the
// block's size, then its bytes.
constexpr uint16_t kSavedBlockLink = 0;
constexpr uint16_t kSavedBlockSize = 2;
constexpr uint16_t kSavedBlockBytes = 4;

}  // namespace zz::vars
