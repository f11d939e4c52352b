// The reference model of the single-precision arithmetic and function family
// (numeric_reference.cpp): a frozen copy of the routines before their fast
// paths. The sweeps of numeric_fast_paths_test.cpp compare the library with
// it bit for bit.
#pragma once

#include <cstdint>

#include "numeric/math_functions.h"
#include "numeric/number.h"

namespace zz::num::reference {

SingleResult AddSingle(Single left, Single right);
SingleResult SubSingle(Single left, Single right);
SingleResult MulSingle(Single left, Single right);
SingleResult DivSingle(Single left, Single right);
int CompareSingle(Single left, Single right);
DoubleResult AddDouble(Double left, Double right);
DoubleResult SubDouble(Double left, Double right);
DoubleResult MulDouble(Double left, Double right);
DoubleResult DivDouble(Double left, Double right);
int CompareDouble(Double left, Double right);

Single IntToSingle(int16_t v);
SingleResult DoubleToSingle(Double d);
SingleResult ToSingle(const Number& n);
Single IntSingle(Single x);
Double IntDouble(Double x);
int32_t FloorSingleToInt(Single x);
int64_t FloorDoubleToInt(Double x);

NumberResult SqrSingle(Single x);
NumberResult SinSingle(Single x);
NumberResult CosSingle(Single x);
NumberResult TanSingle(Single x);
NumberResult AtnSingle(Single x);
NumberResult ExpSingle(Single x);
NumberResult LogSingle(Single x);
NumberResult PowerSingle(Single x, Single y);
// ApplyMathFunction and Power without the double-precision option.
NumberResult ApplyMathFunction(MathFunction f, const Number& arg);
NumberResult Power(const Number& x, const Number& y);

}  // namespace zz::num::reference
