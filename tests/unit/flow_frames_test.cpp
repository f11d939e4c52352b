// The ControlStack records as a program sees them in memory: a FOR, a
// GOSUB and a WHILE open at a STOP, byte for byte, and the PRINT USING
// field descriptions the format scan hands to the numeric formatter.
#include <gtest/gtest.h>

#include <cstring>

#include "core/control_frames.h"
#include "core_fixture.h"
#include "io/print_using.h"

namespace zz::testing {
namespace {

class FlowFrames : public CoreFixture {
 protected:
  uint16_t Line(uint16_t number) {
    core::LineSearch found = core::FindLine(*in, number, in->TextStart());
    EXPECT_TRUE(found.found);
    return found.address;
  }
  uint16_t At(uint16_t a) { return in->ReadWord(a); }
};

TEST_F(FlowFrames, RecordsOfOpenLoopsAndCalls) {
  ASSERT_EQ(Enter("10 FOR I%=1 TO 5 STEP 2"), 0);
  ASSERT_EQ(Enter("20 GOSUB 100"), 0);
  ASSERT_EQ(Enter("30 NEXT"), 0);
  ASSERT_EQ(Enter("100 WHILE 1: STOP: WEND"), 0);
  ASSERT_EQ(Enter("RUN"), 0);

  uint16_t sp = in->exec.stack_pointer;
  uint16_t l10 = Line(10), l20 = Line(20), l30 = Line(30), l100 = Line(100);

  // WhileFrame: marker, just after WEND, the 0xE9 after WHILE, line.
  EXPECT_EQ(At(sp), 0xB1B1);
  EXPECT_EQ(At(sp + 2), At(l100) - 1);  // WEND ends the line
  EXPECT_EQ(in->data[l100 + 4], 0xB1);
  EXPECT_EQ(At(sp + 4), l100 + 5);
  EXPECT_EQ(in->data[l100 + 5], 0xE9);
  EXPECT_EQ(At(sp + 6), 100);

  // GosubFrame: marker, no trap, line 20, after its line-number constant.
  uint16_t g = sp + 8;
  EXPECT_EQ(in->data[g + 1], 0x8D);
  EXPECT_EQ(At(g + 2), 0);
  EXPECT_EQ(At(g + 4), 20);
  EXPECT_EQ(At(g + 6), At(l20) - 1);

  // ForFrame of an integer loop.
  uint16_t f = g + 8;
  EXPECT_EQ(in->data[f + 1], 0x82);
  uint16_t variable = At(f + 2);
  EXPECT_EQ(At(variable), 1);  // the first pass
  EXPECT_EQ(At(f + 4), l30 + 5);  // NEXT alone: the line end after it
  EXPECT_EQ(in->data[f + 6], 0x01);
  EXPECT_EQ(in->data[f + 7], 0xFF);
  EXPECT_EQ(At(f + 12), 2);
  EXPECT_EQ(At(f + 14), 5);
  EXPECT_EQ(At(f + 16), 10);
  EXPECT_EQ(At(f + 18), At(l10) - 1);

  // Nothing else: the bottom word follows.
  EXPECT_EQ(At(f + 20), 0);
  EXPECT_EQ(f + 20, in->StackTop() - 2);
}

TEST_F(FlowFrames, SingleLoopHoldsStepAndLimitAsSingles) {
  ASSERT_EQ(Enter("10 FOR X=2 TO -1 STEP -.5: STOP: NEXT"), 0);
  ASSERT_EQ(Enter("RUN"), 0);
  uint16_t f = in->exec.stack_pointer;
  EXPECT_EQ(in->data[f + 1], 0x82);
  EXPECT_EQ(in->data[f + 6], 0xFF);  // negative step
  EXPECT_EQ(in->data[f + 7], 0x01);  // single loop
  uint32_t step, limit;
  std::memcpy(&step, in->data + f + 8, 4);
  std::memcpy(&limit, in->data + f + 12, 4);
  EXPECT_EQ(step, 0x80800000u);   // -0.5
  EXPECT_EQ(limit, 0x81800000u);  // -1
}

TEST_F(FlowFrames, ZeroStepIsMarked) {
  ASSERT_EQ(Enter("10 FOR I=1 TO 2 STEP 0: STOP: NEXT"), 0);
  ASSERT_EQ(Enter("RUN"), 0);
  EXPECT_EQ(in->data[in->exec.stack_pointer + 6], 0x02);
}

struct FieldCase {
  const char* format;
  uint8_t flags, before, after;
};

TEST(FlowUsingScan, NumericFieldDescriptions) {
  const FieldCase cases[] = {
      {"##.##", 0x80, 2, 3},  {"+#", 0x88, 2, 0},      {"#-", 0x84, 1, 0},
      {"#+", 0x8C, 1, 0},     {"**$##", 0xB0, 5, 0},   {"$$#,###.##^^^^", 0xD1, 7, 3},
      {".#", 0x80, 0, 2},     {"**", 0xA0, 2, 0},      {"##.", 0x80, 2, 1},
      {"#^^^", 0x80, 1, 0},   {"+##.#-", 0x88, 3, 2},  {"#,", 0xC0, 2, 0},
  };
  for (const FieldCase& c : cases) {
    bool plus = false;
    const uint8_t* f = reinterpret_cast<const uint8_t*>(c.format);
    size_t n = std::strlen(c.format);
    io::UsingElement e = io::ScanUsingElement(f, n, 0, plus);
    if (e.kind == io::UsingElement::Kind::Sign) e = io::ScanUsingElement(f, n, e.next, plus);
    ASSERT_EQ(e.kind, io::UsingElement::Kind::NumericField) << c.format;
    EXPECT_EQ(e.field.flags, c.flags) << c.format;
    EXPECT_EQ(e.field.before, c.before) << c.format;
    EXPECT_EQ(e.field.after, c.after) << c.format;
  }
}

TEST(FlowUsingScan, LastCharacterStartsNoTwoCharacterField) {
  const char* formats[] = {"$", "*", ".", "+", "\\", "_"};
  for (const char* format : formats) {
    bool plus = false;
    io::UsingElement e = io::ScanUsingElement(reinterpret_cast<const uint8_t*>(format), 1, 0, plus);
    EXPECT_EQ(e.kind, io::UsingElement::Kind::Literal) << format;
    EXPECT_EQ(e.literal, format[0]);
    EXPECT_FALSE(plus);
  }
}

TEST(FlowUsingScan, TooManyPositionsIsIllegalFunctionCall) {
  const char* format = "#############.###########";  // 13 + 12 positions
  bool plus = false;
  try {
    io::ScanUsingElement(reinterpret_cast<const uint8_t*>(format), std::strlen(format), 0, plus);
    FAIL();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), static_cast<uint8_t>(ErrorCode::IllegalFunctionCall));
  }
}

}  // namespace
}  // namespace zz::testing
