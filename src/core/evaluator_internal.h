// Pieces the interpreting evaluator and the expression compiler share, so
// that both read the text and treat values exactly alike. Not for use
// outside the evaluator.
#pragma once

#include <cstdint>

#include "core/error_codes.h"
#include "core/errors.h"
#include "core/eval_state.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"

namespace zz::core::detail {

inline constexpr uint8_t kFirstOperator = 0xE6;  // ">"
inline constexpr uint8_t kLastOperator = 0xF4;   // "\"
inline constexpr uint8_t kPower = 0xED;
inline constexpr uint8_t kRelationLevel = 100;
inline constexpr uint8_t kNegationLevel = 125;
inline constexpr uint8_t kNotLevel = 90;

inline constexpr uint8_t kNot = 0xD3;
inline constexpr uint8_t kErl = 0xD4;
inline constexpr uint8_t kErr = 0xD5;
inline constexpr uint8_t kStringFunction = 0xD6;
inline constexpr uint8_t kInstr = 0xD8;

// Binding strength of each operator token, ">" (E6) to "\" (F4).
inline constexpr uint8_t kPrecedence[kLastOperator - kFirstOperator + 1] = {
    100, 100, 100,       // > = <
    121, 121,            // + -
    124, 124,            // * /
    127,                 // ^
    80, 70, 60, 50, 40,  // AND OR XOR EQV IMP
    122,                 // MOD
    123,                 // "\"
};

inline bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }

// Words of emulated stack a saved left operand of type t takes, with its
// type and operator; the most any type takes.
inline uint16_t SavedOperandWords(ValueType t) {
  return t == ValueType::String ? 2 : static_cast<uint16_t>(1 + static_cast<uint8_t>(t) / 2);
}
inline constexpr uint16_t kMostSavedOperandWords = 5;

// SQR, RND, SIN, LOG, EXP, COS, TAN and ATN take their argument as a single.
inline bool IsMathFunction(uint8_t second) { return second >= 0x87 && second <= 0x8E; }

// An unsigned 16-bit value (a line number) as a single, exactly.
inline num::Number UnsignedSingle(uint16_t v) {
  if (v < 0x8000) return num::Number(num::IntToSingle(static_cast<int16_t>(v)));
  return num::Number(
      num::AddSingle(num::IntToSingle(static_cast<int16_t>(v - 0x8000)), num::Single{0x90000000u}).value);
}

}  // namespace zz::core::detail
