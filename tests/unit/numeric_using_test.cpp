// The PRINT USING numeric field: every form (integer, fixed, exponential,
// abandoned), the fill, sign, "$" and comma flags, and the width rules.
#include <gtest/gtest.h>

#include "numeric/number_using.h"
#include "numeric_test_util.h"

namespace zz::num {
namespace {

using testing::Lit;

struct UsingCase {
  const char* format;  // the format characters that describe the field
  uint8_t flags;
  uint8_t before, after;
  const char* value;  // a literal: integer, single or double as typed
  const char* text;
};

TEST(NumericUsing, Fields) {
  const UsingCase cases[] = {
      {"##.##", 0x80, 2, 3, "3.14159", " 3.14"},
      {"##.##", 0x80, 2, 3, "-0.5", "-0.50"},
      {"#.##", 0x80, 1, 3, "-0.5", "-.50"},
      {"#.##", 0x80, 1, 3, "0.5", "0.50"},
      {".##", 0x80, 0, 3, "0.5", ".50"},
      {"##", 0x80, 2, 0, "123", "%123"},
      {"##", 0x80, 2, 0, "0", " 0"},
      {"##.##", 0x80, 2, 3, "0", " 0.00"},
      {"##.##", 0x80, 2, 3, "0!", " 0.00"},
      {"**##", 0xA0, 4, 0, "12", "**12"},
      {"**##", 0xA0, 4, 0, "-12", "*-12"},
      {"**$##", 0xB0, 5, 0, "12", "**$12"},
      {"$$##.##", 0x90, 4, 3, "1.5", "  $1.50"},
      {"$$##.##", 0x90, 4, 3, "-1.5", " -$1.50"},
      {"**#.##", 0xA0, 3, 3, "1.5", "**1.50"},
      {"##.##^^^^", 0x81, 2, 3, "123.456", " 1.23E+02"},
      {"##.##^^^^", 0x81, 2, 3, "9.999", " 1.00E+01"},  // rounding adds a digit
      {"##.##^^^^", 0x81, 2, 3, "0", " 0.00E+00"},
      {"##.##^^^^", 0x81, 2, 3, "12#", " 1.20D+01"},
      {"###.##^^^^", 0x81, 3, 3, "32767", " 32.77E+03"},  // an integer goes as single
      {"+##.##^^^^", 0x89, 3, 3, "-123.456", "-12.35E+01"},
      {"##.##^^^^-", 0x85, 2, 3, "-123.456", "12.35E+01-"},
      {".##^^^^", 0x81, 0, 3, "123", ".12E+03"},
      {"##^^^^", 0x81, 2, 0, "5", " 5E+00"},
      {"#^^^^", 0x81, 1, 0, "5", "5E+00"},
      {"###-", 0x84, 3, 0, "-5", "  5-"},
      {"###-", 0x84, 3, 0, "5", "  5 "},
      {"##.##+", 0x8C, 2, 3, "1.5", " 1.50+"},
      {"+#", 0x88, 2, 0, "1", "+1"},
      {"+#", 0x88, 2, 0, "-1", "-1"},
      {"#+", 0x8C, 1, 0, "-3", "3-"},
      {"#,###", 0xC0, 5, 0, "1234", "1,234"},
      {"#,###,###", 0xC0, 9, 0, "1234567", "1,234,567"},
      {"##,###.##", 0xC0, 6, 3, "1.5", "     1.50"},
      {"$$###,###.##", 0xD0, 9, 3, "12345.678", "  $12,345.68"},
      {"#.#", 0x80, 1, 2, "9.96", "%10.0"},
      {"###.##", 0x80, 3, 3, "-123.456", "%-123.46"},
      {"#.###########", 0x80, 1, 12, "0.1", "0.10000000000"},
      {"#####.##", 0x80, 5, 3, "12345.67", "12345.67"},
      {"###########", 0x80, 11, 0, "123456789!", "  123456800"},  // digits beyond 7 are zeros
      {"##.##", 0x80, 2, 3, "1E20", "% 1E+20"},  // 10^16 or more abandons the field
      {"##.##", 0x80, 2, 3, "-1D16", "%-1D+16"},
      {"##########.##", 0x80, 10, 3, "1234567890#", "1234567890.00"},
      {"#.##^^^^", 0x81, 1, 3, "1D100", "0.17D+39"},  // the overflowed largest double
      {"###", 0x80, 3, 0, "-32768", "%-32768"},
      {"##", 0x80, 2, 0, "12.5", "13"},  // no point: rounded to the units
      {"##", 0x80, 2, 0, "2.5", " 3"},
      {"##", 0x80, 2, 0, "-.4", "-0"},
      {"######.#", 0x80, 6, 2, "-32768", "-32768.0"},
  };
  for (const UsingCase& c : cases) {
    UsingField field{c.flags, c.before, c.after};
    EXPECT_EQ(FormatUsingText(Lit(c.value), field), c.text) << c.format << " with " << c.value;
  }
}

TEST(NumericUsing, OversizedDescriptionIsCutDown) {
  // The format scan never hands more than 24 positions; anything larger must
  // not overrun the field buffer.
  UsingField field{0xC1, 255, 255};
  std::string text = FormatUsingText(Lit("-1.5D300"), field);
  EXPECT_LE(text.size(), kUsingTextMax);
  field = UsingField{0xF0, 255, 0};
  EXPECT_LE(FormatUsingText(Lit("12345"), field).size(), kUsingTextMax);
}

}  // namespace
}  // namespace zz::num
