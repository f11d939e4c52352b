// The character fetch: blank skipping, constants decoded into the cache and
// the marker that stands for them, and Expect.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zz::testing {
namespace {

class FetchTest : public CoreFixture {
 protected:
  // Places text in the crunch buffer and points before it.
  void Text(const Bytes& bytes) {
    uint8_t* p = in->data + core::layout::kCrunchBuffer;
    std::copy(bytes.begin(), bytes.end(), p);
    p[bytes.size()] = 0;
    in->exec.text_pointer = core::layout::kCrunchColon;
  }
};

TEST_F(FetchTest, SkipsBlanksTabsAndLineFeeds) {
  Text({'A', ' ', '\t', '\n', ' ', 'B', ' ', ':'});
  EXPECT_EQ(in->NextChar(), 'A');
  EXPECT_EQ(in->NextChar(), 'B');
  EXPECT_EQ(in->NextChar(), ':');
  EXPECT_TRUE(Interpreter::IsEndOfStatement(in->CurrentChar()));
  EXPECT_EQ(in->NextChar(), 0);  // the terminator is never skipped
  EXPECT_EQ(in->NextChar(), 0);
}

TEST_F(FetchTest, ConstantsAreDecodedAndStandInForThemselves) {
  Text({0x0F, 200, ' ', 0x1C, 0x34, 0x12, 0x1D, 1, 2, 3, 4, 0x16, 'X'});
  EXPECT_EQ(in->NextChar(), 0x0F);
  EXPECT_TRUE(in->OnConstant());
  EXPECT_EQ(in->exec.constant.type, 2);
  EXPECT_EQ(in->exec.constant.Word(), 200);
  EXPECT_EQ(in->CurrentChar(), 0x0F);  // the marker repeats the token
  EXPECT_EQ(in->NextChar(), 0x1C);
  EXPECT_EQ(in->exec.constant.Word(), 0x1234);
  EXPECT_EQ(in->NextChar(), 0x1D);
  EXPECT_EQ(in->exec.constant.type, 4);
  EXPECT_EQ(in->exec.constant.value[3], 4);
  EXPECT_EQ(in->NextChar(), 0x16);
  EXPECT_EQ(in->exec.constant.Word(), 5);
  EXPECT_EQ(in->NextChar(), 'X');
  EXPECT_FALSE(in->OnConstant());
}

TEST_F(FetchTest, DoubleAndLineNumberConstants) {
  Text({0x1F, 1, 2, 3, 4, 5, 6, 7, 8, 0x0E, 0, 0, ':'});
  EXPECT_EQ(in->NextChar(), 0x1F);
  EXPECT_EQ(in->exec.constant.type, 8);
  EXPECT_EQ(in->exec.constant.value[7], 8);
  EXPECT_EQ(in->NextChar(), 0x0E);
  EXPECT_EQ(in->exec.constant.Word(), 0);  // zero bytes inside a constant
  EXPECT_EQ(in->exec.constant.position, core::layout::kCrunchBuffer + 9);
  EXPECT_EQ(in->NextChar(), ':');
}

TEST_F(FetchTest, MarkerBytesElsewhereAreOrdinary) {
  Text({0x10, 0x1E});
  EXPECT_EQ(in->NextChar(), 0x10);
  EXPECT_EQ(in->NextChar(), 0x1E);
  EXPECT_FALSE(in->OnConstant());
}

TEST_F(FetchTest, ExpectChecksTheCurrentByte) {
  Text({'(', ' ', 'A', ')'});
  in->NextChar();
  EXPECT_EQ(in->Expect('('), 'A');
  EXPECT_THROW(in->Expect(')'), BasicError);
  in->NextChar();
  EXPECT_EQ(in->Expect(')'), 0);
}

}  // namespace
}  // namespace zz::testing
