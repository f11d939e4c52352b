// The character fetch over text that damaged links or pointers have moved
// into the fixed area: it must still end.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zz::testing {
namespace {

using HardenFetch = CoreFixture;

TEST_F(HardenFetch, AConstantEndingOnTheResumeMarkerDoesNotTrapTheFetch) {
  namespace layout = core::layout;
  // An integer constant just below the two marker bytes ends on the resume
  // marker; its high byte is the cached marker's own value.
  uint16_t at = layout::kConstantMarker - 2;
  ASSERT_EQ(in->data[layout::kConstantMarker], token::kCachedMarker);
  ASSERT_EQ(in->data[layout::kConstantMarker + 1], token::kResumeMarker);
  in->data[at] = token::kInteger;
  in->data[at + 1] = 0x05;
  in->exec.text_pointer = static_cast<uint16_t>(at - 1);
  in->data[at - 1] = ':';
  EXPECT_EQ(in->NextChar(), token::kInteger);
  EXPECT_EQ(in->exec.constant.after, layout::kConstantMarker + 1);
  // Resuming after it meets the resume marker again: an ordinary byte now.
  EXPECT_EQ(in->NextChar(), token::kResumeMarker);
  EXPECT_EQ(in->exec.text_pointer, layout::kConstantMarker + 1);
}

}  // namespace
}  // namespace zz::testing
