// The three numeric value types and their byte images, as variables, array
// elements, MKI$/MKS$/MKD$ strings, files and PEEK see them. Every other
// header of the numeric library builds on these types; the interpreter's
// evaluator holds its values in them.
//
// Error convention of the whole library: nothing throws and nothing prints.
//  - An operation that can meet an ordinary interpreter error (CINT's
//    "Overflow" 6, "Illegal function call" 5, ...) returns its code in the
//    result's `error` field (0 = none); the caller raises it.
//  - A floating overflow or a division by zero is not an error: the operation
//    yields the largest magnitude of its type with the stated sign and returns
//    a Fault. This is the SoftOverflow hook: on a Fault the caller runs its
//    SoftOverflow routine, which raises FaultErrorCode(f) when an ON ERROR
//    trap is set, and otherwise prints FaultMessage(f) and CR LF as
//    OverflowReportMode allows (0 print, 1 print and set 2, 2 suppress), then
//    carries on with the value returned. The caller also sets the mode around
//    a call as the evaluator does (1 before a function or the number reader).
//  - Composite operations (powers, functions, the number reader) return only
//    the first Fault they met: with a trap set that one is raised, and with
//    the mode at 1 only that one is printed. When a Fault and an error code
//    both come back, the Fault happened first (report it, then raise).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zz::num {

enum class ValueType : uint8_t { Integer = 2, String = 3, Single = 4, Double = 8 };

// The 4-byte image read little-endian: byte 3 (bits >> 24) is the exponent
// biased by 128 (0 = zero whatever the other bytes hold), bit 23 the sign,
// bits 22..0 the mantissa below its implied leading 1.
struct Single {
  uint32_t bits;
  constexpr uint32_t Exponent() const { return bits >> 24; }
  constexpr bool IsZero() const { return (bits >> 24) == 0; }
  constexpr bool IsNegative() const { return (bits & 0x800000u) != 0; }
  // The 24-bit mantissa with its leading 1 restored.
  constexpr uint32_t Mantissa() const { return (bits & 0x7FFFFFu) | 0x800000u; }
  friend constexpr bool operator==(Single a, Single b) { return a.bits == b.bits; }
};

// The 8-byte image read little-endian: byte 7 is the exponent, bit 55 the
// sign, bits 54..0 the mantissa below its implied leading 1. The top four
// bytes have the layout of a single.
struct Double {
  uint64_t bits;
  constexpr uint32_t Exponent() const { return uint32_t(bits >> 56); }
  constexpr bool IsZero() const { return (bits >> 56) == 0; }
  constexpr bool IsNegative() const { return (bits & (uint64_t(1) << 55)) != 0; }
  constexpr uint64_t Mantissa() const {
    return (bits & ((uint64_t(1) << 55) - 1)) | (uint64_t(1) << 55);
  }
  friend constexpr bool operator==(Double a, Double b) { return a.bits == b.bits; }
};

// Largest magnitudes, the values an overflow or a division by zero yields.
inline constexpr Single kSingleMax{0xFF7FFFFFu};          // 1.701412E+38
inline constexpr Double kDoubleMax{0xFF7FFFFFFFFFFFFFull};  // 1.701411834604692D+38
inline constexpr Single kSingleZero{0};
inline constexpr Double kDoubleZero{0};

// Error codes the library hands back (the interpreter's ErrorCode values).
inline constexpr int kSyntaxError = 2;
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflowError = 6;
inline constexpr int kDivisionByZeroError = 11;

// What an operation asks SoftOverflow to report ("Overflow", error 6, or
// "Division by zero", error 11).
enum class Fault : uint8_t { None, Overflow, DivisionByZero };

// The error code and the message SoftOverflow uses for a fault: raised as
// that error when a trap is set, else printed (with CR LF) as
// OverflowReportMode allows.
constexpr int FaultErrorCode(Fault f) {
  return f == Fault::Overflow ? 6 : f == Fault::DivisionByZero ? 11 : 0;
}
constexpr const char* FaultMessage(Fault f) {
  return f == Fault::Overflow ? "Overflow" : f == Fault::DivisionByZero ? "Division by zero" : "";
}

// The first of two faults in order of occurrence.
constexpr Fault FirstFault(Fault earlier, Fault later) {
  return earlier != Fault::None ? earlier : later;
}

// A numeric value with its type (never String: the library knows no strings).
struct Number {
  ValueType type;
  union {
    int16_t i;
    Single s;
    Double d;
  };
  constexpr Number() : type(ValueType::Integer), i(0) {}
  constexpr Number(int16_t v) : type(ValueType::Integer), i(v) {}
  constexpr Number(Single v) : type(ValueType::Single), s(v) {}
  constexpr Number(Double v) : type(ValueType::Double), d(v) {}
  static constexpr Number Int(int16_t v) { return Number(v); }
  static constexpr Number Sng(uint32_t bits) { return Number(Single{bits}); }
  static constexpr Number Dbl(uint64_t bits) { return Number(Double{bits}); }

  constexpr bool IsInteger() const { return type == ValueType::Integer; }
  constexpr bool IsSingle() const { return type == ValueType::Single; }
  constexpr bool IsDouble() const { return type == ValueType::Double; }
  // Zero of any type (a floating value with exponent byte 0).
  constexpr bool IsZero() const {
    return type == ValueType::Integer ? i == 0
           : type == ValueType::Single ? s.IsZero()
                                       : d.IsZero();
  }
  constexpr bool IsNegative() const {
    return type == ValueType::Integer ? i < 0
           : type == ValueType::Single ? s.IsNegative()
                                       : d.IsNegative();
  }
  // Same type and same byte image.
  friend constexpr bool operator==(const Number& a, const Number& b) {
    if (a.type != b.type) return false;
    return a.type == ValueType::Integer ? a.i == b.i
           : a.type == ValueType::Single ? a.s == b.s
                                         : a.d == b.d;
  }
};

// Size of a value's image in bytes: 2, 4 or 8 (the ValueType code).
constexpr size_t ImageSize(ValueType t) { return size_t(t); }

// Writes exactly ImageSize(n.type) bytes, low byte first.
void StoreImage(const Number& n, uint8_t* out);
// Reads ImageSize(t) bytes, low byte first. t must be Integer, Single or Double.
Number LoadImage(ValueType t, const uint8_t* in);

// Result of an operation that may overflow or divide by zero.
struct SingleResult {
  Single value;
  Fault fault = Fault::None;
};
struct DoubleResult {
  Double value;
  Fault fault = Fault::None;
};
// Result of an operation whose type may change or that may meet an error.
// When error is not 0 the value is meaningless and the caller raises error.
struct NumberResult {
  Number value;
  Fault fault = Fault::None;
  int error = 0;
};

}  // namespace zz::num
