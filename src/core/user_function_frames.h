// The emulated-stack and parameter-block work of a user-function call:
// pending arguments, the collected block, and the active block saved and
// restored around the body. Inline, for the evaluator's calls in
// user_functions.cpp and the compiled calls of compiled_expression.cpp,
// which must leave the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/control_stack.h"
#include "core/data_area.h"
#include "core/error_codes.h"
#include "core/interpreter.h"
#include "vars/variable_records.h"

namespace zz::core::fn {

// Words a pending argument takes on the stack: its value, its type and the
// position of its parameter's name in the definition.
inline uint16_t ArgumentWords(ValueType t) {
  return static_cast<uint16_t>((t == ValueType::String ? 1 : static_cast<uint8_t>(t) / 2) + 2);
}

// Offsets in a pending argument, from its lowest word.
constexpr uint16_t kArgumentName = 0;
constexpr uint16_t kArgumentType = 2;
constexpr uint16_t kArgumentValue = 4;

// Pushes an argument: a number's image is the low bytes of `bits`, a
// string's descriptor the low word.
inline void PushArgument(Interpreter& in, ValueType t, uint64_t bits, uint16_t name_at) {
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, 4)) [[unlikely]] {
    CheckStackRoom(in, 4);
  }
  uint16_t sp = static_cast<uint16_t>(in.exec.stack_pointer - 2 * ArgumentWords(t));
  in.exec.stack_pointer = sp;
  uint8_t* p = in.data + sp;
  uint16_t type_word = static_cast<uint16_t>(t);
  std::memcpy(p + kArgumentName, &name_at, 2);
  std::memcpy(p + kArgumentType, &type_word, 2);
  switch (t) {
    case ValueType::Integer: std::memcpy(p + kArgumentValue, &bits, 2); break;
    case ValueType::Single: std::memcpy(p + kArgumentValue, &bits, 4); break;
    case ValueType::Double: std::memcpy(p + kArgumentValue, &bits, 8); break;
    default: std::memcpy(p + kArgumentValue, &bits, 2); break;  // the descriptor
  }
}

// The collected block's bytes in use (a poked size reads as at most full).
inline uint16_t CollectedSize(const Interpreter& in) {
  return std::min<uint16_t>(in.ReadWord(layout::kCollectedParametersSize), layout::kParameterBlockSize);
}

// Moves the top pending argument, a number of type t whose parameter has a
// name of one or two characters, into the collected block as a record of
// that name (`first`, `second`): what popping it and storing it into a
// fresh parameter record does. "Illegal function call" when the block
// would reach its size.
inline void CollectShortNumber(Interpreter& in, ValueType t, uint8_t first, uint8_t second) {
  uint16_t used = CollectedSize(in);
  auto value_size = static_cast<uint16_t>(t);
  uint16_t size = static_cast<uint16_t>(vars::kRecordFurther + value_size);
  // Popped first: an error leaves the stack as the pop left it.
  uint16_t sp = in.exec.stack_pointer;
  in.exec.stack_pointer = static_cast<uint16_t>(sp + 2 * ArgumentWords(t));
  if (used + size >= layout::kParameterBlockSize) Fail(ErrorCode::IllegalFunctionCall);
  uint8_t* r = in.data + layout::kCollectedParameters + used;
  r[vars::kRecordType] = static_cast<uint8_t>(t);
  r[vars::kRecordFirst] = first;
  r[vars::kRecordSecond] = second;
  r[vars::kRecordCount] = 0;
  vars::CopyValueBytes(r + vars::kRecordFurther, in.data + sp + kArgumentValue, value_size);
  in.WriteWord(layout::kCollectedParametersSize, static_cast<uint16_t>(used + size));
}

// Saves the active block on the stack and makes the collected block the
// active one, for the body.
inline void SaveActiveBlock(Interpreter& in) {
  uint16_t size = std::min<uint16_t>(in.ReadWord(layout::kActiveParametersSize), layout::kParameterBlockSize);
  uint16_t words = static_cast<uint16_t>(2 + (size + 1) / 2);
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, words)) [[unlikely]] {
    CheckStackRoom(in, words);
  }
  uint16_t frame = static_cast<uint16_t>(in.exec.stack_pointer - 2 * words);
  in.exec.stack_pointer = frame;
  in.WriteWord(static_cast<uint16_t>(frame + vars::kSavedBlockLink), in.eval.saved_parameters);
  in.WriteWord(static_cast<uint16_t>(frame + vars::kSavedBlockSize), size);
  if (size != 0) {
    std::memcpy(in.data + static_cast<uint16_t>(frame + vars::kSavedBlockBytes), in.data + layout::kActiveParameters,
                size);
  }
  in.eval.saved_parameters = frame;
  uint16_t collected = CollectedSize(in);
  std::memcpy(in.data + layout::kActiveParameters, in.data + layout::kCollectedParameters, collected);
  in.WriteWord(layout::kActiveParametersSize, collected);
  in.WriteWord(layout::kCollectedParametersSize, 0);
  ++in.eval.function_depth;
}

// After the body: the caller's block active again, its saved copy off the
// stack.
inline void RestoreActiveBlock(Interpreter& in) {
  uint16_t frame = in.eval.saved_parameters;
  uint16_t size =
      std::min<uint16_t>(in.ReadWord(static_cast<uint16_t>(frame + vars::kSavedBlockSize)), layout::kParameterBlockSize);
  if (size != 0) {
    vars::CopyWithin(in, layout::kActiveParameters, static_cast<uint16_t>(frame + vars::kSavedBlockBytes), size);
  }
  in.WriteWord(layout::kActiveParametersSize, size);
  in.eval.saved_parameters = in.ReadWord(static_cast<uint16_t>(frame + vars::kSavedBlockLink));
  in.exec.stack_pointer = static_cast<uint16_t>(frame + 2 * (2 + (size + 1) / 2));
  --in.eval.function_depth;
}

}  // namespace zz::core::fn
