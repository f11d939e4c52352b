// Byte images, conversions, INT/FIX/SGN/ABS and the integer operations.
#include <gtest/gtest.h>

#include "numeric/arith_integer.h"
#include "numeric/number_convert.h"
#include "numeric/number_ops.h"
#include "numeric_test_util.h"

namespace zz::num {
namespace {

using testing::ImageHex;
using testing::Lit;

// Images run low byte first. A single keeps its exponent, biased by 128, in the top byte and its
// sign in bit 23, where the mantissa's implied leading 1 would stand. 10 is .625 * 2^4, so the
// exponent byte is 84 and the mantissa bits left after the implied 1 give 20.
TEST(NumericImage, LayoutOfTheThreeTypes) {
  EXPECT_EQ(ImageHex(Lit("1!")), "00 00 00 81");
  EXPECT_EQ(ImageHex(Lit("10!")), "00 00 20 84");
  EXPECT_EQ(ImageHex(Lit("-32768!")), "00 80");  // the reader turns -32768 into an integer
  // Going through IntToSingle forces the four-byte form: .5 * 2^16 with the sign bit set, hence 90
  // above 80.
  EXPECT_EQ(ImageHex(Number(IntToSingle(-32768))), "00 00 80 90");
  EXPECT_EQ(ImageHex(Lit(".5")), "00 00 00 80");
  EXPECT_EQ(ImageHex(Number(kSingleMax)), "FF FF 7F FF");
  EXPECT_EQ(ImageHex(Number(NegateSingle(kSingleMax))), "FF FF FF FF");
  EXPECT_EQ(ImageHex(Number(kDoubleMax)), "FF FF FF FF FF FF 7F FF");
  EXPECT_EQ(ImageHex(Lit("-2")), "FE FF");
  // A single is a double whose four low bytes are zero.
  EXPECT_EQ(ImageHex(Number(SingleToDouble(Single{0x84200000u}))), "00 00 00 00 00 00 20 84");
}

TEST(NumericImage, StoreAndLoadRoundTrip) {
  for (const Number& n : {Number(int16_t(-12345)), Number(Single{0x12345678u}),
                          Number(Double{0x0123456789ABCDEFull})}) {
    // The ninth byte is a sentinel just past the longest image, the eight bytes of a double.
    uint8_t bytes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0xEE};
    StoreImage(n, bytes);
    // After an integer or a single, the next byte must still hold its initial 0; after a double it
    // must still be the sentinel.
    EXPECT_EQ(bytes[ImageSize(n.type)], ImageSize(n.type) == 8 ? 0xEE : 0) << "wrote past the image";
    EXPECT_EQ(LoadImage(n.type, bytes), n);
  }
}

// The range check applies to the rounded value, not to the operand: 32767.4 becomes 32767 and
// passes, while 32767.5 would become 32768 and overflows. The negative side reaches one further,
// so -32767.5 gives -32768 and -32768.5 fails.
TEST(NumericConvert, CintRoundsHalfAwayFromZero) {
  struct Case {
    const char* text;
    int16_t value;
    int error;
  } cases[] = {
      {"32767.4", 32767, 0},   {"32767.5", 0, kOverflowError}, {"-32768.4", -32768, 0},
      {"-32768.5", 0, kOverflowError}, {"0.5", 1, 0},           {"1.5", 2, 0},
      {"2.5", 3, 0},           {"-0.5", -1, 0},                  {"-2.5", -3, 0},
      {".49", 0, 0},           {"0", 0, 0},                      {"1E10", 0, kOverflowError},
      {"-32767.5", -32768, 0}, {"65535", 0, kOverflowError},     {"1234.5678#", 1235, 0},
      {"-32768.25#", -32768, 0},
  };
  for (const Case& c : cases) {
    IntResult r = ToInteger(Lit(c.text));
    EXPECT_EQ(r.error, c.error) << c.text;
    // On an error the value in the table is just a filler, so it is not compared.
    if (!c.error) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

// INT goes down to the next lower integer and FIX cuts toward zero, so they part on negative
// fractions: -3.7 gives -4 (exponent 83) and -3 (exponent 82, mantissa C0). Both keep the
// operand's type, which is why the images are two, four or eight bytes long.
TEST(NumericConvert, IntFixSgn) {
  struct Case {
    const char* text;
    const char* int_image;
    const char* fix_image;
    int sign;
  } cases[] = {
      {"-.5", "00 00 80 81", "00 00 80 00", -1},  // FIX gives a zero with its sign bit set
      {"-3", "FD FF", "FD FF", -1},
      {"-3.7", "00 00 80 83", "00 00 C0 82", -1},
      {"3.7", "00 00 40 82", "00 00 40 82", 1},
      {"-2.5", "00 00 C0 82", "00 00 80 82", -1},
      {"1E30", "CA F2 49 E4", "CA F2 49 E4", 1},  // already integral: unchanged
      {"-2.5#", "00 00 00 00 00 00 C0 82", "00 00 00 00 00 00 80 82", -1},
      {"0.75#", "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00", 1},
  };
  for (const Case& c : cases) {
    Number x = Lit(c.text);
    EXPECT_EQ(ImageHex(IntNumber(x)), c.int_image) << "INT " << c.text;
    EXPECT_EQ(ImageHex(FixNumber(x)), c.fix_image) << "FIX " << c.text;
    EXPECT_EQ(Sign(x), c.sign) << "SGN " << c.text;
  }
  // A zero whose sign bit is set still has the sign 0.
  EXPECT_EQ(Sign(Negate(Number(kSingleZero))), 0);
  // Bit 55 is the sign of a double; with a zero exponent byte it must not make the value negative.
  EXPECT_EQ(Sign(Number(Double{0x0080000000000000ull})), 0);
}

// 32768 does not fit in 16 bits, so this one integer changes type when negated, and ABS has to
// follow the same path. Other integers stay integers.
TEST(NumericConvert, IntegerMinus32768NegatesToSingle) {
  Number n = Negate(Number(int16_t(-32768)));
  ASSERT_TRUE(n.IsSingle());
  EXPECT_EQ(ImageHex(n), "00 00 00 90");
  EXPECT_EQ(Abs(Number(int16_t(-32768))), n);
  EXPECT_EQ(Abs(Number(int16_t(-5))), Number(int16_t(5)));
  EXPECT_EQ(Negate(Number(int16_t(7))), Number(int16_t(-7)));
}

TEST(NumericConvert, DoubleToSingleRoundsHalfUpInMagnitude) {
  // 1 + 2^-24: the exact half rounds up here, while single arithmetic that
  // produces the same half rounds to even.
  Double one_and_half_unit{0x8100000080000000ull};
  // Bit 31 is the highest of the 32 bits dropped. When set, it adds one to the last mantissa bit
  // kept.
  EXPECT_EQ(DoubleToSingle(one_and_half_unit).value.bits, 0x81000001u);
  // The rounding works on the magnitude, so a negative value moves away from zero and keeps its
  // sign bit.
  EXPECT_EQ(DoubleToSingle(NegateDouble(one_and_half_unit)).value.bits, 0x81800001u);
  // 69000000 is 2^-24, half of the last mantissa place of 1; the tie stays at the even mantissa.
  EXPECT_EQ(AddSingle(Single{0x81000000u}, Single{0x69000000u}).value.bits, 0x81000000u);
  // The lower bytes are not examined: just below the half truncates.
  EXPECT_EQ(DoubleToSingle(Double{0x810000007FFFFFFFull}).value.bits, 0x81000000u);
  // A carry out of the mantissa moves the exponent.
  EXPECT_EQ(DoubleToSingle(Double{0x817FFFFF80000000ull}).value.bits, 0x82000000u);
}

TEST(NumericConvert, DoubleToSingleOverflowGivesLargestWithSign) {
  // This value lies between the largest single and 2^127, past the midpoint, so rounding up
  // carries out of the top exponent. The 1.701411D+38 below is under the largest single and
  // converts without a fault.
  SingleResult r = DoubleToSingle(Lit("1.7014118D+38").d);
  EXPECT_EQ(r.fault, Fault::Overflow);
  EXPECT_EQ(r.value, kSingleMax);
  r = DoubleToSingle(Lit("-1.7014118D+38").d);
  EXPECT_EQ(r.fault, Fault::Overflow);
  EXPECT_EQ(r.value, NegateSingle(kSingleMax));
  EXPECT_EQ(DoubleToSingle(Lit("1.701411D+38").d).fault, Fault::None);
}

// Failures come back in two ways: a value out of integer range sets error, while one too large for
// a single sets fault.
TEST(NumericConvert, ForceType) {
  NumberResult r = ForceType(Lit("2.5"), ValueType::Integer);
  EXPECT_EQ(r.value, Number(int16_t(3)));
  EXPECT_EQ(ForceType(Lit("40000"), ValueType::Integer).error, kOverflowError);
  EXPECT_EQ(ForceType(Number(int16_t(-3)), ValueType::Double).value, Lit("-3#"));
  EXPECT_EQ(ForceType(Lit("1D300"), ValueType::Single).fault, Fault::Overflow);
}

// A result that fits 16 bits stays an integer, and anything else becomes a single: 200 * 200 =
// 40000 is a single, but -256 * 128 = -32768 is still an integer.
TEST(NumericInteger, AddSubtractMultiplyOverflowIntoSingle) {
  struct Case {
    char op;
    int16_t left, right;
    const char* result;  // the literal of the expected value and type
  } cases[] = {
      {'+', 32767, 1, "32768"},        {'+', -32768, -1, "-32769!"},  {'+', 100, -200, "-100"},
      {'-', -32768, 1, "-32769!"},     {'-', 1, -32768, "32769"},     {'-', -1, -32768, "32767"},
      {'-', 0, -32768, "32768"},       {'-', 5, 7, "-2"},             {'*', 200, 200, "40000"},
      {'*', 300, 300, "90000"},        {'*', -181, 181, "-32761"},    {'*', -256, 128, "-32768"},
  };
  for (const Case& c : cases) {
    Number r = c.op == '+' ? AddInteger(c.left, c.right)
               : c.op == '-' ? SubInteger(c.left, c.right)
                             : MulInteger(c.left, c.right);
    Number expected = Lit(c.result);
    EXPECT_EQ(r, expected) << c.left << c.op << c.right << " gave " << FormatNumber(r);
  }
  // 32767 * 32767 = 1073676289 continues as a single product, truncated
  // to 1073676288.
  EXPECT_EQ(ImageHex(MulInteger(32767, 32767)), "00 FC 7F 9E");
}

TEST(NumericInteger, DivideAndModulo) {
  struct Case {
    const char* op;
    int16_t left, right;
    const char* result;
    Fault fault;
  } cases[] = {
      {"\\", 7, 2, "3", Fault::None},          {"\\", -7, 2, "-3", Fault::None},
      {"\\", 7, -2, "-3", Fault::None},        {"\\", -32768, -1, "32768", Fault::None},
      {"\\", -32768, 1, "-32768", Fault::None},
      {"\\", 5, 0, "1.701412E+38", Fault::DivisionByZero},
      {"\\", -5, 0, "-1.701412E+38", Fault::DivisionByZero},
      {"\\", 0, 0, "1.701412E+38", Fault::DivisionByZero},
      {"MOD", -7, 2, "-1", Fault::None},       {"MOD", 7, -2, "1", Fault::None},
      {"MOD", 0, 0, "0", Fault::None},         {"MOD", 9, 9, "0", Fault::None},
      {"MOD", -32768, -1, "0", Fault::None},   {"MOD", -32768, 1, "0", Fault::None},
      {"MOD", -32768, 7, "-1", Fault::None},
      {"MOD", 5, 0, "1.701412E+38", Fault::DivisionByZero},
      {"MOD", -5, 0, "-1.701412E+38", Fault::DivisionByZero},
  };
  for (const Case& c : cases) {
    NumberResult r = c.op[0] == '\\' ? IntDivide(c.left, c.right) : IntModulo(c.left, c.right);
    Number expected = Lit(c.result);
    // The seven-digit text in the table is rounded above the largest single, so faulting rows are
    // checked against the constant itself. A left operand of 0 counts as positive.
    if (c.fault != Fault::None) expected = Number(c.left < 0 ? NegateSingle(kSingleMax) : kSingleMax);
    EXPECT_EQ(r.value, expected) << c.left << ' ' << c.op << ' ' << c.right;
    EXPECT_EQ(r.fault, c.fault) << c.left << ' ' << c.op << ' ' << c.right;
  }
}

TEST(NumericInteger, CompareIsSignOfRightMinusLeft) {
  EXPECT_EQ(CompareInteger(1, 2), 1);
  EXPECT_EQ(CompareInteger(2, 1), -1);
  // The difference here is 65535, which would wrap to -1 in 16 bits and turn the answer around, so
  // the extremes must be compared without such a wrap.
  EXPECT_EQ(CompareInteger(-32768, 32767), 1);
  EXPECT_EQ(CompareInteger(32767, -32768), -1);
  EXPECT_EQ(CompareInteger(5, 5), 0);
}

// Operands are brought to the wider of their two types before the operation. Division has no
// integer form, so 6 / 3 is the single 2 even though it is exact.
TEST(NumericOps, CommonTypeOfMixedOperands) {
  struct Case {
    ArithOp op;
    const char* left;
    const char* right;
    const char* result;  // literal of the expected value and type
  } cases[] = {
      {ArithOp::Add, "2", "3", "5"},
      {ArithOp::Divide, "7", "2", "3.5"},  // two integers divide as single
      {ArithOp::Divide, "6", "3", "2!"},
      {ArithOp::Add, "2", "1.5", "3.5"},
      {ArithOp::Multiply, "3", "1.5#", "4.5#"},
      {ArithOp::Add, "32767", "1", "32768"},
  };
  for (const Case& c : cases) {
    NumberResult r = Arithmetic(c.op, Lit(c.left), Lit(c.right));
    EXPECT_EQ(r.value, Lit(c.result)) << c.left << ' ' << int(c.op) << ' ' << c.right;
  }
  // The single .1 widened is not the double .1: they differ.
  EXPECT_NE(Arithmetic(ArithOp::Subtract, Lit(".1"), Lit(".1#")).value, Lit("0#"));
  EXPECT_EQ(Arithmetic(ArithOp::Divide, Lit("1"), Lit("0")).fault, Fault::DivisionByZero);
  // Mixed types compare with the same sign convention as integers: 1 means that the left operand
  // is the smaller.
  EXPECT_EQ(CompareNumbers(Lit("1"), Lit("1.5")), 1);
  EXPECT_EQ(CompareNumbers(Lit("2#"), Lit("2")), 0);
  EXPECT_EQ(CompareNumbers(Lit(".1"), Lit(".1#")), -1);  // the single .1 is above
}

}  // namespace
}  // namespace zz::num
