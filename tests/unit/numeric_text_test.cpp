// The number reader (types, lengths, overflow, "&H"/"&O", blanks, the end of
// the text), VAL, the free-format writer, HEX$/OCT$ and the unsigned form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"
#include "numeric_test_util.h"

namespace zz::num {
namespace {

using testing::ImageHex;
using testing::TypeName;

// Reads from a heap block of exactly the text's size, so that the sanitizer
// build catches any read beyond it.
ReadResult ReadExact(const std::string& text, ReadMode mode = ReadMode::Smallest,
                     bool input_mode = false) {
  // An empty text still gets a one-byte block, so the reader is handed a real allocation together
  // with a length of 0.
  std::unique_ptr<uint8_t[]> block(new uint8_t[text.size() ? text.size() : 1]);
  std::copy(text.begin(), text.end(), block.get());
  return ReadNumber(block.get(), text.size(), mode, input_mode);
}

// One row of the reader tables. A row has no error column, because CheckReads requires an error of
// 0 from each of them; a value out of range is expressed through the fault instead.
struct ReadCase {
  const char* text;
  ValueType type;
  // Hex bytes in memory order, the exponent byte last. In "00 00 40 82" the exponent 82 means 2^2,
  // and 40 with its implied top bit is C0/100 hex, or .75, so the value is 3. The top bit of the
  // byte before the exponent is the sign.
  const char* image;
  // Characters consumed from the start of the text. Leading and inner blanks count, as do a type
  // suffix and an exponent mark without digits: "1E+" gives 3.
  size_t length;
  Fault fault;
};

// Compares the image rather than the numeric value, so a wrong last mantissa bit or a wrong sign
// on a zero also fails. Types go through TypeName so that a failure prints words.
void CheckReads(const ReadCase* begin, const ReadCase* end, ReadMode mode) {
  for (const ReadCase* c = begin; c != end; ++c) {
    ReadResult r = ReadExact(c->text, mode);
    EXPECT_EQ(r.error, 0) << c->text;
    EXPECT_EQ(TypeName(r.value.type), TypeName(c->type)) << c->text;
    EXPECT_EQ(ImageHex(r.value), c->image) << c->text;
    EXPECT_EQ(r.length, c->length) << c->text;
    EXPECT_EQ(r.fault, c->fault) << c->text;
  }
}

constexpr auto I = ValueType::Integer;
constexpr auto S = ValueType::Single;
constexpr auto D = ValueType::Double;
constexpr auto kNone = Fault::None;
constexpr auto kOver = Fault::Overflow;

// The type starts as integer and widens as the text demands: 32768 no longer fits and becomes
// single, and an eighth significant digit makes a double. An E exponent or a point turns an
// integer into a single, but leaves an eight-digit number double, and D forces double. A "%" is
// consumed without narrowing 1.5 to an integer.
TEST(NumericReader, SmallestTypeFollowsTheDigits) {
  // Overflow rows expect the largest magnitude with the number's sign and the fault set, while
  // underflow gives zero with no fault. The keyword rows end before the E: "1ELSE" is the integer
  // 1 with length 1, whereas a bare "1E" consumes the E and becomes single.
  const ReadCase cases[] = {
      {"32767", I, "FF 7F", 5, kNone},
      {"32768", S, "00 00 00 90", 5, kNone},
      {"-32768", I, "00 80", 6, kNone},
      {"-32767", I, "01 80", 6, kNone},
      {"1234567", S, "38 B4 16 95", 7, kNone},
      {"12345678", D, "00 00 00 00 4E 61 3C 98", 8, kNone},
      {"1.2345678", D, "E8 EA D8 52 51 06 1E 81", 9, kNone},
      {"0001234567", S, "38 B4 16 95", 10, kNone},  // leading zeros are not significant
      {"1E3", S, "00 00 7A 8A", 3, kNone},
      {"1D3", D, "00 00 00 00 00 00 7A 8A", 3, kNone},
      {"3!", S, "00 00 40 82", 2, kNone},
      {"3#", D, "00 00 00 00 00 00 40 82", 2, kNone},
      {"1.5%", S, "00 00 40 81", 4, kNone},
      {"12%", I, "0C 00", 3, kNone},
      {"1 000", I, "E8 03", 5, kNone},
      {"1 . 5", S, "00 00 40 81", 5, kNone},
      {"  12  ", I, "0C 00", 4, kNone},  // blanks after the number are not counted
      {"1..2", S, "00 00 00 81", 2, kNone},
      {"1E", S, "00 00 00 81", 2, kNone},
      {"1E+", S, "00 00 00 81", 3, kNone},
      {"2.5e-1", S, "00 00 00 7F", 6, kNone},
      {"1ELSE", I, "01 00", 1, kNone},
      {"1 ELSE", I, "01 00", 1, kNone},
      {"1EQV", I, "01 00", 1, kNone},
      {"1elseif", I, "01 00", 1, kNone},
      {"1DLSE", D, "00 00 00 00 00 00 00 81", 2, kNone},  // no such test after D
      {"1E5#", S, "00 50 43 91", 3, kNone},              // the number ends after the exponent
      {".1", S, "CD CC 4C 7D", 2, kNone},
      {"0.1#", D, "CD CC CC CC CC CC 4C 7D", 4, kNone},
      {".", S, "00 00 00 00", 1, kNone},
      {"-", I, "00 00", 1, kNone},
      {"+7", I, "07 00", 2, kNone},
      {"--7", I, "00 00", 1, kNone},  // a sign only in first place
      {"ABC", I, "00 00", 0, kNone},
      {"", I, "00 00", 0, kNone},
      {"1E+99", S, "FF FF 7F FF", 5, kOver},
      {"-1E+99", S, "FF FF FF FF", 6, kOver},
      {"1E39", S, "FF FF 7F FF", 4, kOver},
      {".01E40", S, "99 76 16 FF", 6, kNone},  // 10^38: the exponent less the decimals
      {"1E-99", S, "00 00 00 00", 5, kNone},
      {"0E99999", S, "00 00 00 00", 7, kNone},  // zero stays zero, the exponent saturates
      {"1E-3277000", S, "00 00 00 00", 10, kNone},
      {"1D-39", D, "00 00 00 00 00 00 00 00", 5, kNone},
      {"1D-38", D, "22 C7 53 ED DC C7 59 02", 5, kNone},
      {"3D-39", D, "15 11 FF 27 1E AB 02 01", 5, kNone},  // two divisions past 10^-38
      {"1E-38", S, "DD C7 59 02", 5, kNone},
      {"1.7014118D38", D, "E2 3D A5 A8 FF FF 7F FF", 12, kNone},
      {"1.7014118E38!", D, "E2 3D A5 A8 FF FF 7F FF", 12, kNone},
      {"170141183460469231731687303715884105728", D, "FF FF FF FF FF FF 7F FF", 39, kOver},
  };
  CheckReads(std::begin(cases), std::end(cases), ReadMode::Smallest);
}

// Here a plain "12" is already a double, and an E exponent does not bring it down to single. Only
// the "!" row does that; "%" is consumed and changes nothing.
TEST(NumericReader, DoubleModeStartsInDouble) {
  const ReadCase cases[] = {
      {"12", D, "00 00 00 00 00 00 40 84", 2, kNone},
      {"-32768", D, "00 00 00 00 00 00 80 90", 6, kNone},
      {"3!", S, "00 00 40 82", 2, kNone},
      {"1E3", D, "00 00 00 00 00 00 7A 8A", 3, kNone},
      {".1", D, "CD CC CC CC CC CC 4C 7D", 2, kNone},
      {"1.5%", D, "00 00 00 00 00 00 40 81", 4, kNone},
      {"1E+99", D, "FF FF FF FF FF FF 7F FF", 5, kOver},
  };
  CheckReads(std::begin(cases), std::end(cases), ReadMode::Double);
}

TEST(NumericReader, SingleScalingRoundsBackFromDouble) {
  // 0.1 is 1 / 10 in double rounded to single: half up in magnitude.
  EXPECT_EQ(ReadExact("0.1").value.s.bits, DoubleToSingle(DivDouble(IntToDouble(1), IntToDouble(10)).value).value.bits);
  // 3.14159 and 1.5E-8 as typed.
  EXPECT_EQ(ImageHex(ReadExact("3.14159").value), "D0 0F 49 82");
  // The digits 15 with one decimal place and exponent -8 mean 15 / 10^9, so this exercises a
  // larger divisor than the .1 case.
  EXPECT_EQ(ImageHex(ReadExact("1.5E-8").value), "59 D9 00 67");
}

struct RadixCase {
  const char* text;
  // Signed 16-bit view of the pattern read: &HFFFF and &177777 both set all sixteen bits and are
  // therefore -1.
  int16_t value;
  size_t length;
  int error;
};

// The hex limit is on digits, not on the value: "&H00001" overflows at its fifth digit although it
// equals 1. Octal is limited by value, with &177777 the last that fits. Blanks are skipped between
// "&" and the letter and among octal digits, but a blank right after H ends the constant. A
// non-hex character just ends a hex constant, while 8 or 9 in an octal one is a syntax error.
TEST(NumericReader, HexAndOctalConstants) {
  const RadixCase cases[] = {
      {"&H7FFF", 32767, 6, 0},   {"&HFFFF", -1, 6, 0},         {"&H10", 16, 4, 0},
      {"&h1f", 31, 4, 0},        {"& H1F", 31, 5, 0},           {"&H 1F", 0, 2, 0},
      {"&H", 0, 2, 0},           {"&HG", 0, 2, 0},              {"&H10000", 0, 0, kOverflowError},
      {"&H00001", 0, 0, kOverflowError},                        {"&777", 511, 4, 0},
      {"&O17", 15, 4, 0},        {"&17", 15, 3, 0},             {"&o 1 7", 15, 6, 0},
      {"&177777", -1, 7, 0},     {"&O200000", 0, 0, kOverflowError},
      {"&O8", 0, 0, kSyntaxError},                              {"&19", 0, 0, kSyntaxError},
      {"&", 0, 1, 0},            {"&Z", 0, 1, 0},               {"  &H1", 1, 5, 0},
  };
  for (const RadixCase& c : cases) {
    ReadResult r = ReadExact(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    // The value and length in the error rows are only fillers, so nothing beyond the error code is
    // compared for them.
    if (c.error) continue;
    EXPECT_EQ(r.value, Number(c.value)) << c.text;
    EXPECT_EQ(r.length, c.length) << c.text;
    EXPECT_EQ(r.flaw, InputFlaw::None) << c.text;
  }
  // Calls the radix reader directly, with the text starting at "&". The comma ends the constant
  // and stays unread, hence 4 of the 5 characters.
  ReadResult r = ReadRadixConstant(reinterpret_cast<const uint8_t*>("&HFF,"), 5);
  EXPECT_EQ(r.value, Number(int16_t(255)));
  EXPECT_EQ(r.length, 4u);
}

// With input_mode set, the same bad constants leave error at 0 and describe the problem in flaw.
// The digit that was refused is not counted: "&H12345" stops after "&H1234", length 6. Overflow
// also sets fault, but a bad octal digit does not.
TEST(NumericReader, InputModeReportsInsteadOfRaising) {
  ReadResult r = ReadExact("&H12345", ReadMode::Smallest, true);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.flaw, InputFlaw::Overflow);
  EXPECT_EQ(r.fault, Fault::Overflow);
  EXPECT_EQ(r.value, Number(int16_t(0x1234)));  // the value read so far
  EXPECT_EQ(r.length, 6u);

  r = ReadExact("&O78", ReadMode::Double, true);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.flaw, InputFlaw::BadOctalDigit);
  EXPECT_EQ(r.fault, Fault::None);
  EXPECT_EQ(r.value, Number(int16_t(7)));
  EXPECT_EQ(r.length, 3u);
}

// The prefixes cut the text in awkward places: after a sign, after "E" or "E+", after "&H", and
// inside ELSE, where telling a keyword from an exponent needs a look ahead.
TEST(NumericReader, StopsAtTheEndOfTheText) {
  // Every prefix of these texts ends where the block ends; the sanitizer
  // build fails on any read past it.
  for (const char* text : {"-12.5E+17#", "&H1F", "&O 17", "1 2 3 . 4 5 D - 2", "1ELSE"}) {
    std::string s = text;
    // The bound is inclusive, so both the empty prefix and the whole text are tried.
    for (size_t n = 0; n <= s.size(); ++n) {
      ReadResult r = ReadExact(s.substr(0, n));
      EXPECT_LE(r.length, n) << '"' << s.substr(0, n) << '"';
    }
  }
  // A 0 byte ends the text as its end does.
  const uint8_t with_zero[] = {'1', '2', 0, '3', '4'};
  ReadResult r = ReadNumber(with_zero, sizeof with_zero, ReadMode::Smallest);
  EXPECT_EQ(r.value, Number(int16_t(12)));
  EXPECT_EQ(r.length, 2u);
  const uint8_t exponent_zero[] = {'1', 'E', 0, 'L'};
  // The E counts as an exponent mark without digits, just as in the text "1E". The L behind the 0
  // byte is there to expose a keyword check that looks past the terminator.
  r = ReadNumber(exponent_zero, sizeof exponent_zero, ReadMode::Smallest);
  EXPECT_EQ(r.length, 2u);
  EXPECT_TRUE(r.value.IsSingle());
}

// An empty text gives an integer zero, but blanks or letters alone give a double zero. Otherwise
// decimal text is double unless a "!" makes it single, and "&H" constants stay integers.
TEST(NumericReader, ValCore) {
  struct Case {
    const char* text;
    const char* printed;
    ValueType type;
  } cases[] = {
      {"", " 0", I},         {"  12AB", " 12", D},      {"-1.5E2", "-150", D}, {"&HFF", " 255", I},
      {"ABC", " 0", D},      {"1.5!", " 1.5", S},       {"  ", " 0", D},
  };
  for (const Case& c : cases) {
    ReadResult r = Val(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
    EXPECT_EQ(FormatNumber(r.value), c.printed) << '"' << c.text << '"';
    EXPECT_EQ(TypeName(r.value.type), TypeName(c.type)) << '"' << c.text << '"';
  }
}

// A value and its exact printed form. The first character is the sign position: a blank for zero
// and positive values, "-" for negative ones.
struct WriteCase {
  Number value;
  const char* text;
};

// Supplies values whose digits do not end, to test the writer's rounding. Both arguments must fit
// 16 bits because of the casts, and b must not be 0, since only the quotient is kept and any fault
// is dropped.
Number SingleQuotient(int a, int b) {
  return Number(DivSingle(IntToSingle(int16_t(a)), IntToSingle(int16_t(b))).value);
}
Number DoubleQuotient(int a, int b) {
  return Number(DivDouble(IntToDouble(int16_t(a)), IntToDouble(int16_t(b))).value);
}

// Fixed form is used while the digits fit: seven for single, sixteen for double. So 9999999 prints
// in full but 1E7 as 1E+07, and .0123456 stays fixed while .01234567 needs eight places and turns
// to 1.234567E-02. The exponent letter, E or D, shows the type.
TEST(NumericWriter, FreeFormat) {
  using testing::Lit;
  const WriteCase cases[] = {
      {Number(int16_t(7)), " 7"},
      {Number(int16_t(-123)), "-123"},
      {Number(int16_t(-32768)), "-32768"},
      {Number(int16_t(0)), " 0"},
      {Number(Single{0x00800000}), " 0"},  // a zero with its sign bit set
      {Lit(".5"), " .5"},
      {SingleQuotient(1, 3), " .3333333"},
      {SingleQuotient(2, 3), " .6666667"},
      {SingleQuotient(10, 3), " 3.333333"},
      {DoubleQuotient(1, 3), " .3333333333333333"},
      {DoubleQuotient(2, 3), " .6666666666666667"},
      {Lit("100000000!"), " 1E+08"},
      {Lit("1E7"), " 1E+07"},
      {Lit("9999999!"), " 9999999"},
      {Lit("1000000!"), " 1000000"},
      {Lit("12345678!"), " 1.234568E+07"},
      {Lit(".0001"), " .0001"},
      {Lit("1.5E-8"), " 1.5E-08"},
      {Lit(".0123456"), " .0123456"},
      {Lit(".01234567!"), " 1.234567E-02"},
      {Lit("1E-7"), " .0000001"},  // exactly 7 decimal places: still fixed
      {Lit("1.1E-7"), " 1.1E-07"},
      {Lit("-1E+20"), "-1E+20"},
      {Lit("1D16"), " 1D+16"},
      {Lit("123.456"), " 123.456"},
      {Lit("-1.5"), "-1.5"},
      {Lit("12"), " 12"},
      {Lit("1.5D-8"), " .000000015"},  // sixteen places before exponential form
      {Lit("123456789012345#"), " 123456789012345"},
      {Lit("1234567890123456789#"), " 1.234567890123457D+18"},
      {Number(kSingleMax), " 1.701412E+38"},
      {Number(NegateSingle(kSingleMax)), "-1.701412E+38"},
      {Number(kDoubleMax), " 1.701411834604692D+38"},
      {Number(Single{0x01000000}), " 2.938736E-39"},
      {Number(Double{0x0100000000000000}), " 2.938735877055719D-39"},
      // Rounding to 16 digits carries into a 17th: one digit less, exponent up.
      {Number(Double{0x7D4CCCCCCCCCCCCC}), " .1"},
      {Number(Double{0x807FFFFFFFFFFFFF}), " 1"},
      {Number(Double{0x9818967FFFFFFFFF}), " 10000000"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.text) << ImageHex(c.value);
  }
}

TEST(NumericWriter, EveryExponentScalesToSevenOrSixteenDigits) {
  // Scaling terminates for every exponent byte and the text reads back as a
  // value within the printed precision.
  for (uint32_t e = 1; e < 256; ++e) {
    for (uint32_t m : {0x000000u, 0x7FFFFFu, 0x3A5C17u}) {
      Number s(Single{(e << 24) | m});
      std::string text = FormatNumber(s);
      // The longest single form has 13 characters: sign position, digit, point, six digits, E,
      // exponent sign and two digits.
      ASSERT_LE(text.size(), 13u) << text;
      // The text carries no type suffix, so Val returns a double and reading back.d below is
      // valid. The top value prints as 1.701412E+38, slightly above the maximum, so only the
      // resulting value is used here and an overflow fault is ignored.
      Number back = Val(reinterpret_cast<const uint8_t*>(text.c_str()), text.size()).value;
      SingleResult back_single = DoubleToSingle(back.d);
      // Packs the exponent directly above the 23 mantissa bits and drops the sign, so neighbouring
      // singles differ by 1 even across a power of two: bits 807FFFFF give 407FFFFF and 81000000
      // gives 40800000.
      auto key = [](Single x) { return int64_t(((x.bits >> 1) & 0x7F800000u) | (x.bits & 0x7FFFFFu)); };
      int64_t diff = key(back_single.value) - key(s.s);
      // Seven decimal digits are coarser than the 24-bit mantissa, so the value read back may be
      // several steps away; 8 is the allowed distance.
      EXPECT_LE(diff < 0 ? -diff : diff, 8) << text << ' ' << ImageHex(s);
      // The low bits are filled so that the double has more digits than can be printed. Only the
      // text length is checked for doubles, not the value read back.
      Number d(Double{(uint64_t(e) << 56) | (uint64_t(m) << 32) | 0x9ABCDEFu});
      ASSERT_LE(FormatNumber(d).size(), 23u);
    }
  }
}

TEST(NumericWriter, WriteNumberMatchesFormatNumber) {
  char buf[40];
  Number n = testing::Lit("-1.234567E-12");
  // The string is built from the returned length, so the test does not rely on a terminator in
  // buf.
  size_t len = WriteNumber(n, buf);
  EXPECT_EQ(std::string(buf, len), "-1.234567E-12");
}

// These forms have no leading zeros and, unlike FormatNumber, no blank in front; zero is a single
// "0".
TEST(NumericText, HexOctAndUnsigned) {
  EXPECT_EQ(HexText(0xFFFF), "FFFF");
  EXPECT_EQ(HexText(255), "FF");
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(0xA0B), "A0B");
  EXPECT_EQ(OctText(8), "10");
  EXPECT_EQ(OctText(0xFFFF), "177777");
  EXPECT_EQ(OctText(0), "0");
  EXPECT_EQ(UnsignedText(65535), "65535");
  EXPECT_EQ(UnsignedText(0), "0");
  EXPECT_EQ(UnsignedText(65529), "65529");
}

// Accepts -32768 to 65535 and maps the upper half onto the same 16 bits as the negatives: 32768
// and -32768 both give 8000 hex. Fractions round first, so 65535.4 passes but 65535.5 becomes
// 65536 and overflows. The 32767.5 row expects an overflow even though 32768 itself is accepted.
TEST(NumericText, BitPatternOfHexArguments) {
  using testing::Lit;
  struct Case {
    Number value;
    uint16_t pattern;
    int error;
  } cases[] = {
      {Number(int16_t(-1)), 0xFFFF, 0},   {Lit("65535"), 0xFFFF, 0},   {Lit("32768"), 0x8000, 0},
      {Lit("65535.4"), 0xFFFF, 0},        {Lit("65535.5"), 0, kOverflowError},
      {Lit("65536"), 0, kOverflowError},  {Lit("-32769"), 0, kOverflowError},
      {Lit("40000#"), 0x9C40, 0},         {Lit("255.5"), 0x100, 0},
      {Lit("-32768.4"), 0x8000, 0},       {Lit("32767.5"), 0, kOverflowError},
  };
  for (const Case& c : cases) {
    PatternResult r = BitPattern(c.value);
    EXPECT_EQ(r.error, c.error) << FormatNumber(c.value);
    // The pattern is compared only on success; the zeros in the error rows are fillers.
    if (!c.error) {
      EXPECT_EQ(r.value, c.pattern) << FormatNumber(c.value);
    }
  }
}

}  // namespace
}  // namespace zz::num
