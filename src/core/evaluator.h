// The expression evaluator and the entries every statement reads its
// operands with: whole expressions, integers, bytes and strings, type
// checks and conversions, and assignment to a variable. The value of an
// expression is a core::Value (eval_state.h); it is also left in
// in.eval.acc, the Accumulator function handlers work on.
//
// Text position convention: an evaluation starts at the text pointer (its
// current character, as CurrentChar() sees it, is the first of the
// expression) and ends with the text pointer on the first character that is
// not part of the expression: an operator of lower precedence than the
// caller's level, ")", ",", ";", a keyword, ":" or the line end.
//
// Strings: a string result is the address of a descriptor; read it with
// vars::ReadDescriptor and give a temporary back with vars::ReleaseTemp
// once its characters have been used (string_space.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/eval_state.h"
#include "numeric/number.h"
#include "numeric/number_text.h"
#include "vars/variables.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// The whole expression at the text pointer.
Value& EvaluateExpression(Interpreter& in);
// One operand without binary operators (a primary, with its unary signs).
Value& EvaluateOperand(Interpreter& in);
// Expect(c) ("=", "(" ...) then the expression.
Value& EvaluateAfter(Interpreter& in, uint8_t expected);
// "(" expression ")".
Value& EvaluateParenthesized(Interpreter& in);

// An expression converted to integer ("Overflow" outside -32768..32767,
// "Type mismatch" for a string).
int16_t EvaluateInteger(Interpreter& in);
// An integer 0..255 ("Illegal function call" outside).
uint8_t EvaluateByte(Interpreter& in);
// An unsigned 16-bit value, as addresses and sizes are given: -32768..-1
// stand for 32768..65535, which are also taken as they are; other values
// go through CINT ("Overflow").
uint16_t EvaluateUnsignedWord(Interpreter& in);
// An expression that must be a string ("Type mismatch"); its descriptor.
uint16_t EvaluateString(Interpreter& in);

// Checks and conversions of a value, raising the errors above.
void RequireString(const Value& v);
void RequireNumber(const Value& v);
int16_t IntegerOf(const Value& v);
uint8_t ByteOf(const Value& v);
// Converts a number to type t (Integer, Single or Double) in place: an
// integer conversion may raise "Overflow", a single one report a soft
// overflow. A string against a number in either direction is "Type
// mismatch"; a string to String is left alone.
void ForceType(Interpreter& in, Value& v, ValueType t);

// Assigns a value to a variable or element found with FindVariable,
// converting numbers to its type. A string takes over the value's
// characters when they are a temporary's or lie in the program text, and
// is copied into string space otherwise; the temporary is released.
void StoreValue(Interpreter& in, const vars::VariableRef& target, const Value& value);
// Reads a variable's value (the descriptor's address for a string).
Value LoadValue(const Interpreter& in, const vars::VariableRef& source);

// The number reader for INPUT, READ and VAL, with the report mode set
// around it: soft overflows are reported (once per number), the "&" reader's
// INPUT flaws print "Overflow" as INPUT does, and the final mode is kept in
// in.eval.last_conversion_report.
num::ReadResult ReadNumberText(Interpreter& in, const uint8_t* text, size_t size, num::ReadMode mode,
                               bool input_mode);

// Reports a fault of a numeric operation (SoftOverflow).
void ReportFault(Interpreter& in, num::Fault fault);

// LET, and the assignment that a statement starting with a name is.
void StatementLet(Interpreter& in);
void ImplicitLet(Interpreter& in);

}  // namespace zz::core
