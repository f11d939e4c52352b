// What a library prints on standard error while a device opens goes
// nowhere, and standard error is the same stream again afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/quiet_stderr.h"

namespace zz::testing {
namespace {

TEST(QuietStandardError, SwallowsWhileAliveAndRestoresAfter) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int original = dup(STDERR_FILENO);
  ASSERT_GE(original, 0);
  ASSERT_GE(dup2(ends[1], STDERR_FILENO), 0);
  {
    platform::QuietStandardError quiet;
    ASSERT_EQ(write(STDERR_FILENO, "lost", 4), 4);
  }
  ASSERT_EQ(write(STDERR_FILENO, "kept", 4), 4);
  dup2(original, STDERR_FILENO);
  close(original);
  close(ends[1]);
  std::string got;
  char buffer[16];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  EXPECT_EQ(got, "kept");
}

}  // namespace
}  // namespace zz::testing
