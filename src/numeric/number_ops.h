// The four operators and the compare on two numbers of any numeric types,
// brought to their common type first: the same type stays, a double operand
// makes both double, otherwise single; "/" on two integers divides as single.
// A convenience for the evaluator and for statements that compute (FOR, the
// graphics statements), over the typed routines of arith_*.h.
#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/arith_double.h"
#include "numeric/arith_integer.h"
#include "numeric/arith_single.h"
#include "numeric/number.h"
#include "numeric/number_convert.h"

namespace zz::num {

enum class ArithOp : uint8_t { Add, Subtract, Multiply, Divide };

namespace detail {

// A floating result whose value goes out in one 16-byte store: callers copy
// a Number with one 16-byte load, which a store of its type and its image
// apart cannot forward (a stall of a dozen cycles on every operation).
inline NumberResult WholeResult(ValueType type, uint64_t image, Fault fault) {
  NumberResult r;
#if defined(__SSE2__)
  static_assert(sizeof(Number) == 16 && offsetof(Number, d) == 8);
  __m128i v = _mm_set_epi64x(static_cast<int64_t>(image), static_cast<int64_t>(type));
  std::memcpy(static_cast<void*>(&r.value), &v, sizeof v);
#else
  r.value = type == ValueType::Double ? Number(Double{image}) : Number(Single{static_cast<uint32_t>(image)});
#endif
  r.fault = fault;
  r.error = 0;
  return r;
}

}  // namespace detail

constexpr ValueType CommonType(ValueType a, ValueType b) {
  if (a == b) return a;
  if (a == ValueType::Double || b == ValueType::Double) return ValueType::Double;
  return ValueType::Single;
}

// The operands' conversion to single cannot overflow here: a double operand
// makes the common type double.
inline Single AsSingle(const Number& n) { return n.IsInteger() ? IntToSingle(n.i) : n.s; }

inline NumberResult Arithmetic(ArithOp op, const Number& left, const Number& right) {
  Double a, b;
  // A double with a single or a double (a double total taking single terms)
  // goes straight to the double routines: of the type codes (2, 4, 8) ORed
  // together, the 8 shows a double and the 2 an integer.
  unsigned types = static_cast<unsigned>(left.type) | static_cast<unsigned>(right.type);
  if ((types & 0xA) == 0x8) {
    a = left.IsDouble() ? left.d : SingleToDouble(left.s);
    b = right.IsDouble() ? right.d : SingleToDouble(right.s);
  } else {
    ValueType t = CommonType(left.type, right.type);
    if (t == ValueType::Integer) {
      switch (op) {
        case ArithOp::Add: return {AddInteger(left.i, right.i)};
        case ArithOp::Subtract: return {SubInteger(left.i, right.i)};
        case ArithOp::Multiply: return {MulInteger(left.i, right.i)};
        case ArithOp::Divide: t = ValueType::Single; break;
      }
    }
    if (t == ValueType::Single) {
      Single x = AsSingle(left), y = AsSingle(right);
      SingleResult r;
      switch (op) {
        case ArithOp::Add: r = AddSingle(x, y); break;
        case ArithOp::Subtract: r = SubSingle(x, y); break;
        case ArithOp::Multiply: r = MulSingle(x, y); break;
        default: r = DivSingle(x, y); break;
      }
      return detail::WholeResult(ValueType::Single, r.value.bits, r.fault);
    }
    a = ToDouble(left);  // an integer with a double
    b = ToDouble(right);
  }
  DoubleResult r;
  switch (op) {
    case ArithOp::Add: r = AddDouble(a, b); break;
    case ArithOp::Subtract: r = SubDouble(a, b); break;
    case ArithOp::Multiply: r = MulDouble(a, b); break;
    default: r = DivDouble(a, b); break;
  }
  return detail::WholeResult(ValueType::Double, r.value.bits, r.fault);
}

// Sign of (right - left) at the common type: +1 when right is greater.
inline int CompareNumbers(const Number& left, const Number& right) {
  switch (CommonType(left.type, right.type)) {
    case ValueType::Integer: return CompareInteger(left.i, right.i);
    case ValueType::Single: return CompareSingle(AsSingle(left), AsSingle(right));
    default: return CompareDouble(ToDouble(left), ToDouble(right));
  }
}

}  // namespace zz::num
