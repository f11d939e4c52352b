// SQR, SIN, COS, TAN, ATN, EXP and LOG in the single family (always) and the
// double family (the double-precision option), and the power operator "^".
// Results are Numbers with a Fault for SoftOverflow and an error code: 5 for
// SQR/LOG of a bad argument, a double SIN/COS/TAN argument of 2^43 or more,
// or a negative base with a non-integral exponent; 6 for a double EXP
// overflow and 11 for a double 0 ^ negative (both ordinary errors there).
// The caller sets OverflowReportMode to 1 around a call, as for any function.
#pragma once

#include "numeric/number.h"

namespace zz::num {

NumberResult SqrSingle(Single x);
NumberResult SinSingle(Single x);
NumberResult CosSingle(Single x);
NumberResult TanSingle(Single x);
NumberResult AtnSingle(Single x);
NumberResult ExpSingle(Single x);
NumberResult LogSingle(Single x);

NumberResult SqrDouble(Double x);
NumberResult SinDouble(Double x);
NumberResult CosDouble(Double x);
NumberResult TanDouble(Double x);
NumberResult AtnDouble(Double x);
NumberResult ExpDouble(Double x);
NumberResult LogDouble(Double x);

// x ^ y in single precision (both already single) and in double precision.
// The operator reports at most one overflow: the caller sets
// OverflowReportMode to 1 for the call and back to 0 after it.
NumberResult PowerSingle(Single x, Single y);
NumberResult PowerDouble(Double x, Double y);

enum class MathFunction : uint8_t { Sqr, Sin, Cos, Tan, Atn, Exp, Log };

// The evaluator's entry: the argument goes to the double function when
// double_math (option /D) is set and it is a double, else it is converted to
// single (a double too large for single overflows first) and goes to the
// single function.
NumberResult ApplyMathFunction(MathFunction f, const Number& arg, bool double_math);

// "^" on two numbers: single power of the converted operands, or the double
// power when double_math is set and either operand is double.
NumberResult Power(const Number& x, const Number& y, bool double_math);

}  // namespace zz::num
