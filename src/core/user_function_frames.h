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

// Pushes an argument of type T: a number's image is the low bytes of
// `bits`, a string's descriptor the low word.
template <ValueType T>
[[gnu::always_inline]] inline void PushArgument(Interpreter& in, uint64_t bits, uint16_t name_at) {
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, 4)) [[unlikely]] {
    CheckStackRoom(in, 4);
  }
  uint16_t sp = static_cast<uint16_t>(in.exec.stack_pointer - 2 * ArgumentWords(T));
  in.exec.stack_pointer = sp;
  uint8_t* p = in.data + sp;
  uint32_t head = name_at | uint32_t{static_cast<uint8_t>(T)} << 16;
  std::memcpy(p + kArgumentName, &head, 4);  // the name's position, the type
  std::memcpy(p + kArgumentValue, &bits, T == ValueType::String ? 2 : static_cast<size_t>(T));
}

// The stack's part of pushing an argument whose value a compiled call
// keeps itself: the check and the bytes it takes (2 * ArgumentWords),
// nothing written (nothing reads a pending argument but the collection).
inline void ReserveArgument(Interpreter& in, uint16_t bytes) {
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, 4)) [[unlikely]] {
    CheckStackRoom(in, 4);
  }
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer - bytes);
}

inline void PushArgument(Interpreter& in, ValueType t, uint64_t bits, uint16_t name_at) {
  switch (t) {
    case ValueType::Integer: PushArgument<ValueType::Integer>(in, bits, name_at); break;
    case ValueType::Single: PushArgument<ValueType::Single>(in, bits, name_at); break;
    case ValueType::Double: PushArgument<ValueType::Double>(in, bits, name_at); break;
    default: PushArgument<ValueType::String>(in, bits, name_at); break;
  }
}

// The collected block's bytes in use (a poked size reads as at most full).
inline uint16_t CollectedSize(const Interpreter& in) {
  return std::min<uint16_t>(in.ReadWord(layout::kCollectedParametersSize), layout::kParameterBlockSize);
}

// A copy of n bytes (at most a block's size) between blocks that do not
// overlap, in a few fixed-size moves for the short ones.
inline void CopyBlock(uint8_t* to, const uint8_t* from, uint16_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    std::memcpy(to, from, n);
  }
}

// The words the saved copy of an active block of `size` bytes takes.
inline uint16_t SavedBlockWords(uint16_t size) { return static_cast<uint16_t>(2 + (size + 1) / 2); }

// Pushes the saved copy of the active block (of `size` bytes, at most a
// block's) once the room for it has been checked.
[[gnu::always_inline]] inline void PushSavedBlock(Interpreter& in, uint16_t size) {
  uint16_t frame = static_cast<uint16_t>(in.exec.stack_pointer - 2 * SavedBlockWords(size));
  in.exec.stack_pointer = frame;
  in.WriteWord(static_cast<uint16_t>(frame + vars::kSavedBlockLink), in.eval.saved_parameters);
  in.WriteWord(static_cast<uint16_t>(frame + vars::kSavedBlockSize), size);
  if (size != 0) {
    CopyBlock(in.data + static_cast<uint16_t>(frame + vars::kSavedBlockBytes), in.data + layout::kActiveParameters,
              size);
  }
  in.eval.saved_parameters = frame;
}

// The active block's size (a poked size reads as at most full).
inline uint16_t ActiveSize(const Interpreter& in) {
  return std::min<uint16_t>(in.ReadWord(layout::kActiveParametersSize), layout::kParameterBlockSize);
}

// Saves the active block on the stack, the first half of entering a body.
[[gnu::always_inline]] inline void SaveCallerBlock(Interpreter& in) {
  uint16_t size = ActiveSize(in);
  uint16_t words = SavedBlockWords(size);
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, words)) [[unlikely]] {
    CheckStackRoom(in, words);
  }
  PushSavedBlock(in, size);
}

// The second half: the collected block, whose bytes the caller has copied
// to the active one, becomes the active block.
[[gnu::always_inline]] inline void ActivateCopiedBlock(Interpreter& in, uint16_t size) {
  in.WriteWord(layout::kActiveParametersSize, size);
  in.WriteWord(layout::kCollectedParametersSize, 0);
  ++in.eval.function_depth;
}

// Saves the active block on the stack and makes the collected block the
// active one, for the body.
[[gnu::always_inline]] inline void SaveActiveBlock(Interpreter& in) {
  SaveCallerBlock(in);
  uint16_t collected = CollectedSize(in);
  CopyBlock(in.data + layout::kActiveParameters, in.data + layout::kCollectedParameters, collected);
  ActivateCopiedBlock(in, collected);
}

// After the body: the caller's block active again, its saved copy off the
// stack.
[[gnu::always_inline]] inline void RestoreActiveBlock(Interpreter& in) {
  uint16_t frame = in.eval.saved_parameters;
  uint16_t size =
      std::min<uint16_t>(in.ReadWord(static_cast<uint16_t>(frame + vars::kSavedBlockSize)), layout::kParameterBlockSize);
  if (size != 0) {
    vars::CopyWithin(in, layout::kActiveParameters, static_cast<uint16_t>(frame + vars::kSavedBlockBytes), size);
  }
  in.WriteWord(layout::kActiveParametersSize, size);
  in.eval.saved_parameters = in.ReadWord(static_cast<uint16_t>(frame + vars::kSavedBlockLink));
  in.exec.stack_pointer = static_cast<uint16_t>(frame + 2 * SavedBlockWords(size));
  --in.eval.function_depth;
}

}  // namespace zz::core::fn
