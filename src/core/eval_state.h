// The evaluator's value register and the state it keeps while expressions
// and user functions are evaluated. Part of the Interpreter; the evaluator
// (core/evaluator.h) is the interface to use.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/number.h"
#include "numeric/random.h"

namespace zz::core {

using num::ValueType;

// A value as the evaluator holds it (the Accumulator): a number of one of
// the three numeric types, or a string, which is the address of its
// StringDescriptor (a temporary slot, a variable's descriptor, or the
// shared empty one).
struct Value {
  num::Number number;       // number.type is the ValueType, String included
  uint16_t descriptor = 0;  // strings only

  ValueType type() const { return number.type; }
  bool IsString() const { return number.type == ValueType::String; }

  static Value Of(const num::Number& n) {
    Value v;
    v.number = n;
    return v;
  }
  static Value OfString(uint16_t descriptor) {
    Value v;
    v.number.type = ValueType::String;
    v.descriptor = descriptor;
    return v;
  }
  static Value Integer(int16_t i) { return Of(num::Number(i)); }
};

// One instruction of a compiled expression (see compiled_expression.h).
struct CompiledOp {
  uint8_t code = 0;
  uint8_t aux = 0;
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t c = 0;
  uint16_t d = 0;
  // A statement's last operation remembers where the next statement's list
  // starts (its first op in the pool) for the text position link_tag (0:
  // none). Both lie in the same pool, which is only ever emptied whole.
  mutable uint16_t link_tag = 0;
  mutable uint32_t link = 0;
  num::Number constant;
};
static_assert(sizeof(CompiledOp) == 32);

// An expression remembered by the text position it starts at.
struct CompiledEntry {
  // The code pool's epoch (high half) and the variable lookups' generation
  // (low half) it was made in.
  uint64_t stamp = 0;
  // Its text position, plus 0x10000 for a whole assignment statement.
  uint32_t tag = 0;
  uint8_t state = 0;        // seen once, compiled, or refused
  uint16_t end = 0;         // where the expression ends
  uint16_t stack_words = 0; // emulated stack the evaluation could need
  uint32_t code = 0;        // first op in the pool
  uint16_t length = 0;
};

inline constexpr size_t kCompiledEntries = 2048;
inline constexpr size_t kCompiledStatements = 2048;

// Where a compiled WHILE's condition begins, so that WEND can run it.
struct WhileLink {
  uint64_t stamp = 0;      // as CompiledEntry's
  uint16_t condition = 0;  // its text position (0: none)
  uint32_t enter = 0;      // the WHILE's kWhileEnter op in the pool
};
inline constexpr size_t kWhileLinks = 64;

struct CompiledExpressions {
  std::array<CompiledEntry, kCompiledEntries> entries{};
  // Whole statements, by the position of the ":" or terminator before them.
  std::array<CompiledEntry, kCompiledStatements> statements{};
  std::array<WhileLink, kWhileLinks> while_links{};
  std::vector<CompiledOp> code;
  uint32_t epoch = 1;
  uint32_t code_generation = 0;
  bool enabled = true;  // off: every expression is interpreted
  bool statements_enabled = true;  // off: statements are run by the interpreter
};

struct EvalState {
  Value acc;  // the Accumulator: where functions take and leave values
  // LEFT$, RIGHT$ and MID$ receive their string in acc and their first
  // number (a byte) here.
  uint8_t byte_argument = 0;
  // Nested evaluations on the host stack. The emulated stack bounds the
  // depth already; this bounds it too when CLEAR has made that stack huge.
  uint16_t nesting = 0;
  // The report mode the number reader ended with (2: it reported an
  // overflow), for INPUT.
  uint8_t last_conversion_report = 0;
  // User functions being evaluated, and the emulated-stack address of the
  // newest saved parameter block (0: none), which links to the one before.
  uint16_t function_depth = 0;
  uint16_t saved_parameters = 0;
  num::RandomState random;
  CompiledExpressions compiled;
};

}  // namespace zz::core
