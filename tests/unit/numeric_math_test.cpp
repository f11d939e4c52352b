// The mathematical functions of both families, the power operator and RND:
// accuracy against the true values, the exact results and shortcuts the
// algorithms promise, and their errors and overflow reports.
#include <gtest/gtest.h>

#include "numeric/math_functions.h"
#include "numeric/number_convert.h"
#include "numeric/random.h"
#include "numeric_test_util.h"

namespace zz::num {
namespace {

using testing::DLit;
using testing::ImageHex;
using testing::Lit;

// Distance in units of the last place between two values of one sign.
int64_t UlpDistance(const Number& a, uint64_t expected, bool is_double) {
  if (is_double) {
    // A double keeps its sign in bit 55, between the exponent byte and the 55 stored mantissa
    // bits. Moving the exponent down one bit closes that gap, so neighbouring magnitudes get keys
    // that differ by 1 even across a change of exponent. The sign is left out, and the key stays
    // below 2^63, so the subtraction cannot overflow.
    auto key = [](uint64_t b) { return int64_t(((b >> 1) & (uint64_t(0xFF) << 55)) | (b & ((uint64_t(1) << 55) - 1))); };
    int64_t d = key(a.d.bits) - key(expected);
    return d < 0 ? -d : d;
  }
  // The same key for a single, whose sign is bit 23. 0x807FFFFF gives 0x407FFFFF and 0x81000000
  // gives 0x40800000, so the largest single below 1 is one unit away from 1.
  auto key = [](uint64_t b) { return int64_t(((b >> 1) & 0x7F800000u) | (b & 0x7FFFFFu)); };
  int64_t d = key(a.s.bits) - key(expected);
  return d < 0 ? -d : d;
}

struct AccuracyCase {
  MathFunction f;
  bool is_double;
  // A single's image stands in the low 32 bits, a double's takes all 64; the expected image
  // follows the same rule.
  uint64_t arg;
  uint64_t nearest;  // the true value rounded to the type
};

// The same arguments go through both families. The table holds images rather than decimal text, so
// no parsing or printing can blur a difference of one unit.
TEST(NumericMath, WithinTwoUnitsOfTheTrueValue) {
  // The argument and the nearest value of the true result, as images.
  const AccuracyCase cases[] = {
      {MathFunction::Sqr, false, 0x82000000ull, 0x813504F3ull},  // 2
      {MathFunction::Sqr, false, 0x82400000ull, 0x815DB3D7ull},  // 3
      {MathFunction::Sqr, false, 0x80000000ull, 0x803504F3ull},  // 0.5
      {MathFunction::Sqr, false, 0x84200000ull, 0x824A62C2ull},  // 10
      {MathFunction::Sqr, false, 0x8E40E400ull, 0x875E3753ull},  // 12345
      {MathFunction::Sqr, false, 0x3E3CE508ull, 0x5F5BE6FFull},  // 1E-20
      {MathFunction::Sin, false, 0x80000000ull, 0x7F757744ull},  // 0.5
      {MathFunction::Sin, false, 0x81000000ull, 0x80576AA4ull},  // 1
      {MathFunction::Sin, false, 0x82000000ull, 0x8068C7B7ull},  // 2
      {MathFunction::Sin, false, 0x82400000ull, 0x7E1081C3ull},  // 3
      {MathFunction::Sin, false, 0x83800000ull, 0x8041BDCFull},  // -4
      {MathFunction::Sin, false, 0x84200000ull, 0x808B44F8ull},  // 10
      {MathFunction::Sin, false, 0x7A23D70Aull, 0x7A23D657ull},  // 0.01
      {MathFunction::Cos, false, 0x80000000ull, 0x8060A940ull},  // 0.5
      {MathFunction::Cos, false, 0x81000000ull, 0x800A5140ull},  // 1
      {MathFunction::Cos, false, 0x82000000ull, 0x7FD51133ull},  // 2
      {MathFunction::Cos, false, 0x82C00000ull, 0x80FD7026ull},  // -3
      {MathFunction::Cos, false, 0x84200000ull, 0x80D6CD64ull},  // 10
      {MathFunction::Cos, false, 0x7A23D70Aull, 0x807FFCB9ull},  // 0.01
      {MathFunction::Tan, false, 0x80000000ull, 0x800BDA7Bull},  // 0.5
      {MathFunction::Tan, false, 0x81000000ull, 0x81475923ull},  // 1
      {MathFunction::Tan, false, 0x82800000ull, 0x820BD7B1ull},  // -2
      {MathFunction::Tan, false, 0x81400000ull, 0x84619F6Bull},  // 1.5
      {MathFunction::Atn, false, 0x7D4CCCCDull, 0x7D4C1F14ull},  // 0.1
      {MathFunction::Atn, false, 0x80000000ull, 0x7F6D6338ull},  // 0.5
      {MathFunction::Atn, false, 0x81000000ull, 0x80490FDBull},  // 1
      {MathFunction::Atn, false, 0x82800000ull, 0x818DB70Dull},  // -2
      {MathFunction::Atn, false, 0x84200000ull, 0x813C4DE9ull},  // 10
      {MathFunction::Atn, false, 0x7F19999Aull, 0x7F1539D4ull},  // 0.3
      {MathFunction::Exp, false, 0x80000000ull, 0x8153094Cull},  // 0.5
      {MathFunction::Exp, false, 0x81000000ull, 0x822DF854ull},  // 1
      {MathFunction::Exp, false, 0x81800000ull, 0x7F3C5AB2ull},  // -1
      {MathFunction::Exp, false, 0x82200000ull, 0x8442EB7Full},  // 2.5
      {MathFunction::Exp, false, 0x82C00000ull, 0x7C4BED86ull},  // -3
      {MathFunction::Exp, false, 0x84200000ull, 0x8F2C14EEull},  // 10
      {MathFunction::Log, false, 0x80000000ull, 0x80B17218ull},  // 0.5
      {MathFunction::Log, false, 0x82000000ull, 0x80317218ull},  // 2
      {MathFunction::Log, false, 0x84200000ull, 0x82135D8Eull},  // 10
      {MathFunction::Log, false, 0x7703126Full, 0x83DD0C55ull},  // 0.001
      {MathFunction::Log, false, 0xA21502F9ull, 0x853834F1ull},  // 1E10
      {MathFunction::Log, false, 0x82400000ull, 0x810C9F54ull},  // 3
      {MathFunction::Sqr, true, 0x8200000000000000ull, 0x813504F333F9DE65ull},  // 2
      {MathFunction::Sqr, true, 0x8240000000000000ull, 0x815DB3D742C26554ull},  // 3
      {MathFunction::Sqr, true, 0x8000000000000000ull, 0x803504F333F9DE65ull},  // 0.5
      {MathFunction::Sqr, true, 0x8420000000000000ull, 0x824A62C1D6D2DA95ull},  // 10
      {MathFunction::Sqr, true, 0x8E40E40000000000ull, 0x875E37530D619E33ull},  // 12345
      {MathFunction::Sqr, true, 0x3E3CE5086492111Bull, 0x5F5BE6FECEBDEDD6ull},  // 1E-20
      {MathFunction::Sin, true, 0x8000000000000000ull, 0x7F757743A2582F7Full},  // 0.5
      {MathFunction::Sin, true, 0x8100000000000000ull, 0x80576AA478486770ull},  // 1
      {MathFunction::Sin, true, 0x8200000000000000ull, 0x8068C7B7568DA22Full},  // 2
      {MathFunction::Sin, true, 0x8240000000000000ull, 0x7E1081C36DB6AADAull},  // 3
      {MathFunction::Sin, true, 0x8380000000000000ull, 0x8041BDCEEEE0F574ull},  // -4
      {MathFunction::Sin, true, 0x8420000000000000ull, 0x808B44F7AF9A7A93ull},  // 10
      {MathFunction::Sin, true, 0x7A23D70A3D70A3D7ull, 0x7A23D65748AF4039ull},  // 0.01
      {MathFunction::Cos, true, 0x8000000000000000ull, 0x8060A94032DBEA7Dull},  // 0.5
      {MathFunction::Cos, true, 0x8100000000000000ull, 0x800A51407DA8345Dull},  // 1
      {MathFunction::Cos, true, 0x8200000000000000ull, 0x7FD51132BA9B9025ull},  // 2
      {MathFunction::Cos, true, 0x82C0000000000000ull, 0x80FD7025F42F2E93ull},  // -3
      {MathFunction::Cos, true, 0x8420000000000000ull, 0x80D6CD64486358F9ull},  // 10
      {MathFunction::Cos, true, 0x7A23D70A3D70A3D7ull, 0x807FFCB9256CBD51ull},  // 0.01
      {MathFunction::Tan, true, 0x8000000000000000ull, 0x800BDA7ADF9A3A52ull},  // 0.5
      {MathFunction::Tan, true, 0x8100000000000000ull, 0x81475922E5F71D2Eull},  // 1
      {MathFunction::Tan, true, 0x8280000000000000ull, 0x820BD7B1704A87C2ull},  // -2
      {MathFunction::Tan, true, 0x8140000000000000ull, 0x84619F6A85C43BBBull},  // 1.5
      {MathFunction::Atn, true, 0x7D4CCCCCCCCCCCCDull, 0x7D4C1F1417166262ull},  // 0.1
      {MathFunction::Atn, true, 0x8000000000000000ull, 0x7F6D63382B0DDA7Bull},  // 0.5
      {MathFunction::Atn, true, 0x8100000000000000ull, 0x80490FDAA22168C2ull},  // 1
      {MathFunction::Atn, true, 0x8280000000000000ull, 0x818DB70C975DF223ull},  // -2
      {MathFunction::Atn, true, 0x8420000000000000ull, 0x813C4DE960B0029Cull},  // 10
      {MathFunction::Atn, true, 0x7F1999999999999Aull, 0x7F1539D330F5782Full},  // 0.3
      {MathFunction::Exp, true, 0x8000000000000000ull, 0x8153094C70F034DEull},  // 0.5
      {MathFunction::Exp, true, 0x8100000000000000ull, 0x822DF85458A2BB4Bull},  // 1
      {MathFunction::Exp, true, 0x8180000000000000ull, 0x7F3C5AB1B16779BEull},  // -1
      {MathFunction::Exp, true, 0x8220000000000000ull, 0x8442EB7EC98F05D9ull},  // 2.5
      {MathFunction::Exp, true, 0x82C0000000000000ull, 0x7C4BED8666758576ull},  // -3
      {MathFunction::Exp, true, 0x8420000000000000ull, 0x8F2C14EE7CA82AFDull},  // 10
      {MathFunction::Log, true, 0x8000000000000000ull, 0x80B17217F7D1CF7Aull},  // 0.5
      {MathFunction::Log, true, 0x8200000000000000ull, 0x80317217F7D1CF7Aull},  // 2
      {MathFunction::Log, true, 0x8420000000000000ull, 0x82135D8DDDAAA8ACull},  // 10
      {MathFunction::Log, true, 0x7703126E978D4FDFull, 0x83DD0C54CC7FFD02ull},  // 0.001
      {MathFunction::Log, true, 0xA21502F900000000ull, 0x853834F1551552D7ull},  // 1E10
      {MathFunction::Log, true, 0x8240000000000000ull, 0x810C9F53D5681855ull},  // 3
  };
  for (const AccuracyCase& c : cases) {
    // The narrowing to 32 bits loses nothing, because the single rows have no higher bits set.
    Number arg = c.is_double ? Number(Double{c.arg}) : Number(Single{uint32_t(c.arg)});
    // The double option is on for the single rows too. Together with the type check below, this
    // pins that a single argument still gets a single result under that option.
    NumberResult r = ApplyMathFunction(c.f, arg, true);
    // After an error the value means nothing, so the test stops here instead of measuring its
    // distance.
    ASSERT_EQ(r.error, 0) << int(c.f) << ' ' << ImageHex(arg);
    EXPECT_EQ(r.value.type, arg.type);
    EXPECT_LE(UlpDistance(r.value, c.nearest, c.is_double), 2)
        << "function " << int(c.f) << " of " << FormatNumber(arg) << " gave " << FormatNumber(r.value);
  }
}

// With the option off, the argument is brought to single before the function runs, whatever type
// the literal has.
NumberResult Single1(MathFunction f, const char* arg) { return ApplyMathFunction(f, Lit(arg), false); }
NumberResult Double1(MathFunction f, const char* arg) { return ApplyMathFunction(f, DLit(arg), true); }

// Most checks here ask for equality of the whole Number. They cover arguments where an early
// return or an exact step leaves no rounding error; where the result goes through a polynomial, a
// distance is checked instead.
TEST(NumericMath, SingleExactResultsAndShortcuts) {
  EXPECT_EQ(Single1(MathFunction::Sqr, "0").value, Number(kSingleZero));
  // The exponent byte of 4 is 131, which is odd, so the mantissa is halved first; the root is then
  // exactly one half with exponent byte 65 + 64 + 1 = 130, which is 2.
  EXPECT_EQ(Single1(MathFunction::Sqr, "4").value, Lit("2!"));
  // 1E-38 is about 0.85 * 2^-126, so its exponent byte is 2, near the bottom of the range. Halving
  // gives 1 + 64 = 65, so the root is well inside the range.
  EXPECT_EQ(Single1(MathFunction::Sqr, "1E-38").value.s.Exponent(), 65u);
  // An odd exponent shifts the mantissa right before the root: the lowest
  // bit of 1 + 2^-23 is lost and the root is exactly 1.
  EXPECT_EQ(SqrSingle(Single{0x81000001}).value, Number(Single{0x81000000}));
  // The root of exactly 2 is 0x813504F3 with about 0.20 of a unit left over. The extra low bit of
  // the argument adds about 0.71 of a unit to the root, and 0.91 rounds up to ...F4.
  EXPECT_EQ(SqrSingle(Single{0x82000001}).value, Number(Single{0x813504F4}));  // even: kept
  // An exponent byte of 0 means zero whatever the sign bit says. The zero test therefore has to
  // come before the sign test, or this argument would be refused as negative.
  EXPECT_EQ(ApplyMathFunction(MathFunction::Sqr, Number(Single{0x00800000}), false).value, Number(kSingleZero));
  EXPECT_EQ(Single1(MathFunction::Sin, "0").value, Number(kSingleZero));
  // The exponent byte of 1E-4 is 115, below the 119 at which the reduction to turns begins. For
  // such small angles the argument itself is the result.
  EXPECT_EQ(Single1(MathFunction::Sin, "1E-4").value, Lit("1E-4"));  // returned unchanged
  EXPECT_EQ(Single1(MathFunction::Sin, "-1E-4").value, Lit("-1E-4"));
  // The cosine is the sine a quarter turn further on, so 1 comes out of the polynomial and not
  // from a shortcut; one unit of error is allowed.
  EXPECT_LE(UlpDistance(Single1(MathFunction::Cos, "0").value, 0x81000000, false), 1);
  EXPECT_EQ(Single1(MathFunction::Atn, "0").value, Number(kSingleZero));
  // The reciprocal, 1E-30, is far below the last place of pi/2. The work is done on the absolute
  // value and the sign is put back at the end, turning 0x81490FDB into 0x81C90FDB.
  EXPECT_EQ(Single1(MathFunction::Atn, "-1E+30").value, Number(Single{0x81C90FDB}));  // -pi/2
  // 1 is caught before the general path, which would split it into 0.5 * 2^1 and depend on 1
  // cancelling exactly against an approximated log2 of 0.5.
  EXPECT_EQ(Single1(MathFunction::Log, "1").value, Number(kSingleZero));
  EXPECT_EQ(Single1(MathFunction::Exp, "0").value, Lit("1!"));
  EXPECT_EQ(Single1(MathFunction::Exp, "1E-9").value, Lit("1!"));  // below 2^-25 after scaling
  // An integer or a double argument goes to the single function converted.
  EXPECT_EQ(ApplyMathFunction(MathFunction::Sqr, Number(int16_t(9)), false).value, Lit("3!"));
  EXPECT_EQ(ApplyMathFunction(MathFunction::Sqr, DLit("16"), false).value, Lit("4!"));
  EXPECT_EQ(ApplyMathFunction(MathFunction::Sqr, DLit("16"), true).value, DLit("4"));
  // Both types have an eight-bit exponent, so the conversion can overflow only when rounding to 24
  // bits carries past exponent 255.
  NumberResult big = ApplyMathFunction(MathFunction::Atn, DLit("1D300"), false);
  EXPECT_EQ(big.fault, Fault::Overflow);  // the conversion to single overflowed
}

// Two separate reports are checked: an error means there is no usable value, while a fault comes
// along with a substitute value such as the largest single.
TEST(NumericMath, SingleErrorsAndOverflow) {
  EXPECT_EQ(Single1(MathFunction::Sqr, "-1").error, kIllegalFunctionCall);
  EXPECT_EQ(Single1(MathFunction::Log, "0").error, kIllegalFunctionCall);
  EXPECT_EQ(Single1(MathFunction::Log, "-2").error, kIllegalFunctionCall);
  // 88 / ln 2 is about 126.96, so the integer part is 126 and the polynomial gives about 1.94,
  // exponent byte 129. The sum 129 + 126 = 255 is the last exponent that fits.
  NumberResult r = Single1(MathFunction::Exp, "88");
  EXPECT_EQ(r.fault, Fault::None);
  EXPECT_EQ(FormatNumber(r.value), " 1.651633E+38");
  // 89 / ln 2 is about 128.4. A scaled argument of 128 or more is cut off before the polynomial is
  // reached, unlike 88.5 below, which gets as far as 129 + 127 = 256.
  r = Single1(MathFunction::Exp, "89");
  EXPECT_EQ(r.fault, Fault::Overflow);
  EXPECT_EQ(r.value, Number(kSingleMax));
  r = Single1(MathFunction::Exp, "88.5");  // 2^127.7: the final scaling overflows
  EXPECT_EQ(r.fault, Fault::Overflow);
  EXPECT_EQ(r.value, Number(kSingleMax));
  // The same cut-off on the negative side gives zero and reports nothing: underflow is silent.
  r = Single1(MathFunction::Exp, "-89");
  EXPECT_EQ(r.fault, Fault::None);
  EXPECT_EQ(r.value, Number(kSingleZero));
  EXPECT_EQ(Single1(MathFunction::Sin, "1E+14").error, 0);  // no range limit in single
}

// The same boundaries as for single, with double results. The differences to keep are how EXP
// reports overflow and the limit on the angle.
TEST(NumericMath, DoubleFamily) {
  EXPECT_EQ(Double1(MathFunction::Sqr, "4").value, DLit("2"));
  EXPECT_EQ(Double1(MathFunction::Sqr, "0").value, Number(kDoubleZero));
  EXPECT_EQ(Double1(MathFunction::Sqr, "-4").error, kIllegalFunctionCall);
  EXPECT_EQ(Double1(MathFunction::Log, "1").value, Number(kDoubleZero));
  EXPECT_EQ(Double1(MathFunction::Log, "0").error, kIllegalFunctionCall);
  EXPECT_EQ(Double1(MathFunction::Exp, "0").value, DLit("1"));
  EXPECT_EQ(Double1(MathFunction::Atn, "0").value, Number(kDoubleZero));
  EXPECT_EQ(Double1(MathFunction::Sin, "0").value, Number(kDoubleZero));
  // An overflowing double EXP is an ordinary error, not a soft overflow.
  NumberResult r = Double1(MathFunction::Exp, "89");
  EXPECT_EQ(r.error, kOverflowError);
  EXPECT_EQ(r.fault, Fault::None);
  EXPECT_EQ(Double1(MathFunction::Exp, "-89").value, Number(kDoubleZero));
  EXPECT_EQ(Double1(MathFunction::Exp, "88").error, 0);
  // Large angles are refused in double, for either sign, while the single SIN above accepts 1E+14.
  // The 1D+12 case at the end shows an angle that is still accepted.
  EXPECT_EQ(Double1(MathFunction::Sin, "1D+14").error, kIllegalFunctionCall);
  EXPECT_EQ(Double1(MathFunction::Cos, "-1D+13").error, kIllegalFunctionCall);
  EXPECT_EQ(Double1(MathFunction::Tan, "1D+13").error, kIllegalFunctionCall);
  EXPECT_EQ(Double1(MathFunction::Sin, "1D+12").error, 0);
}

// The operands are kept as text so that a suffix such as # can choose their type.
struct PowerCase {
  const char* x;
  const char* y;
  // Has an effect only when an operand is a double; without one the single family is used.
  bool double_math;
  // Left empty for rows that expect an error. A positive number prints with a blank in the place
  // of the sign.
  const char* printed;
  Fault fault;
  int error;
};

// In single, an integral exponent below 32768 in magnitude goes by repeated squaring and any other
// by EXP(y * LOG(|x|)). A negative exponent computes the positive power first and then takes the
// reciprocal, so a fault of the first step stays in the result.
TEST(NumericMath, Power) {
  // Two rows show that order: 10^39 overflows to the largest single, and its reciprocal is
  // 5.877472E-39 with the overflow still reported; .5^200 underflows to zero, so its reciprocal
  // becomes the largest single. With -.5 and the odd exponent -201 that value turns negative.
  // 16777216 is 2^24, the first exponent refused for a negative single base.
  const PowerCase cases[] = {
      {"2", "0.5", false, " 1.414213", Fault::None, 0},  // through EXP and LOG
      {"-8", "1/3", false, "", Fault::None, kIllegalFunctionCall},
      {"-2", "3", false, "-8", Fault::None, 0},
      {"-2", "-3", false, "-.125", Fault::None, 0},
      {"2", "-1", false, " .5", Fault::None, 0},
      {"0", "0", false, " 1", Fault::None, 0},
      {"5", "0", false, " 1", Fault::None, 0},
      {"0", "2", false, " 0", Fault::None, 0},
      {"0", "-1", false, " 1.701412E+38", Fault::DivisionByZero, 0},
      {"10", "39", false, " 1.701412E+38", Fault::Overflow, 0},
      {"10", "-39", false, " 5.877472E-39", Fault::Overflow, 0},  // 1 / the overflowed power
      {".5", "-200", false, " 1.701412E+38", Fault::Overflow, 0},  // the power underflowed
      {"-.5", "-201", false, "-1.701412E+38", Fault::Overflow, 0},
      {"-2", "16777216", false, "", Fault::None, kIllegalFunctionCall},
      {"2", "10", false, " 1024", Fault::None, 0},
      {"-1", "40001", false, "-1", Fault::None, 0},  // large odd exponent: EXP and LOG, negated
      {"2", "0.5", true, " 1.414213", Fault::None, 0},  // no double operand: single
      {"2#", "0.5", true, " 1.414213562373095", Fault::None, 0},
      {"-2#", "3", true, "-8", Fault::None, 0},
      {"0#", "-1", true, "", Fault::None, kDivisionByZeroError},
      {"0#", "2", true, " 0", Fault::None, 0},
      {"-2#", "0.5", true, "", Fault::None, kIllegalFunctionCall},
      {"10#", "39", true, " 1.701411834604692D+38", Fault::Overflow, 0},
      {"2#", "200", true, " 1.701411834604692D+38", Fault::Overflow, 0},  // by squaring
      {"2#", "200.5", true, "", Fault::None, kOverflowError},  // double EXP raises
      {"-1#", "40001", true, "-1", Fault::None, 0},
      {"-1#", "1D17", true, "", Fault::None, kIllegalFunctionCall},
  };
  for (const PowerCase& c : cases) {
    // A third has to be computed, giving the nearest single. It is not integral, so the base -8 is
    // refused although its cube root is -2.
    Number y = std::string(c.y) == "1/3" ? Number(DivSingle(IntToSingle(1), IntToSingle(3)).value) : Lit(c.y);
    NumberResult r = Power(Lit(c.x), y, c.double_math);
    EXPECT_EQ(r.error, c.error) << c.x << " ^ " << c.y;
    EXPECT_EQ(r.fault, c.fault) << c.x << " ^ " << c.y;
    // With an error there is no value to print, so the text is compared only for the other rows.
    if (!c.error) {
      EXPECT_EQ(FormatNumber(r.value), c.printed) << c.x << " ^ " << c.y;
    }
  }
}

TEST(NumericRandom, SequenceAfterReset) {
  RandomState state;
  // The seed 5228370 is 0x4FC752. Normalising shifts it left once to 0x9F8EA4 and lowers the
  // exponent byte from 128 to 127, which gives this image.
  EXPECT_EQ(RndCurrent(state), Single{0x7F1F8EA4u});  // 5228370 / 2^24
  // Each seed is the previous one times 214013 plus 2531011, kept to 24 bits; the first follows
  // from 5228370.
  const uint32_t seeds[] = {2035917, 10936412, 14577071};
  for (uint32_t seed : seeds) {
    Single r = RndNext(state);
    EXPECT_EQ(state.seed, seed);
    // seed / 2^24 exactly: multiplying back gives the seed.
    EXPECT_EQ(FloorSingleToInt(MulSingle(r, Single{0x99000000u}).value), int32_t(seed));
  }
  // Neither call moves the seed, so the order in which the two arguments are evaluated does not
  // matter.
  EXPECT_EQ(Rnd(state, kSingleZero), RndCurrent(state));  // RND(0) repeats
  EXPECT_EQ(state.seed, 14577071u);
  state.Reset();
  // A positive argument takes one step, so after the reset the seed is again the first of the
  // list.
  Single next = Rnd(state, Lit("1!").s);
  EXPECT_EQ(next, RndCurrent(state));
  EXPECT_EQ(state.seed, 2035917u);
}

TEST(NumericRandom, NegativeArgumentRestarts) {
  RandomState state;
  Single first = Rnd(state, Lit("-1!").s);
  // Moves the state on, so that the equal result below shows that the restart depends on the
  // argument and not on the seed before it.
  RndNext(state);
  EXPECT_EQ(Rnd(state, Lit("-1!").s), first);
  // -1 is 00 00 80 81: bytes 0..2 become the seed 0x800000 before the step.
  EXPECT_EQ(state.seed, (0x800000u * 214013u + 2531011u) & 0xFFFFFFu);
}

TEST(NumericRandom, Randomize) {
  RandomState state;
  Randomize(state, 0x1234);
  // The initial seed is 0x4FC752. The value replaces its upper 16 bits, giving 0x123452, and one
  // step of the generator follows.
  EXPECT_EQ(state.seed, ((0x123452u) * 214013u + 2531011u) & 0xFFFFFFu);  // low byte 52 kept
  // An integer is taken as its 16-bit two's complement pattern, without folding.
  EXPECT_EQ(RandomizeValue(Number(int16_t(-2))), 0xFFFEu);
  // A single is folded to 16 bits by XOR of its two halves. The lower half of 1.5 is zero, so this
  // shows the upper half alone.
  EXPECT_EQ(RandomizeValue(Lit("1.5")), 0x8140u ^ 0x0000u);  // 00 00 40 81
  EXPECT_EQ(RandomizeValue(DLit("1.5")), 0x8140u);         // its top four bytes
  // Here both halves count: 0x1234 ^ 0x5678 is 0x444C.
  EXPECT_EQ(RandomizeValue(Single{0x12345678u}), 0x1234u ^ 0x5678u);
}

}  // namespace
}  // namespace zz::num
