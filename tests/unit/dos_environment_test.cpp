// The fixed-size environment block.
#include <gtest/gtest.h>

#include "platform/dos_environment.h"

namespace {

// Checks an environment block that gets its size once, at reset, and is then edited inside that
// size. Each fixture test starts from the same three strings, of which the one without an equals
// sign is dropped. The tests then read the block back as raw bytes, by name, by index and as a
// list of entries. The block is shared state behind free functions, so every test begins with a
// reset or a reload from the host.
class DosEnvironment : public ::testing::Test {
 protected:
  // 10 + 11 + 1 bytes used, so 32 bytes of room and 10 to spare.
  void SetUp() override { DosEnvironmentReset({"PATH=/bin", "HOME=/root", "NOEQUALS"}); }
};

TEST_F(DosEnvironment, SizeIsTheUsedLengthRoundedToAParagraph) {
  EXPECT_EQ(DosEnvironmentUsed(), 22u);
  EXPECT_EQ(DosEnvironmentSize(), 32u);
  // The explicit length of 22 keeps the embedded NULs; a plain C string would stop after
  // PATH=/bin.
  EXPECT_EQ(DosEnvironmentBlock(), std::string("PATH=/bin\0HOME=/root\0\0", 22));
  DosEnvironmentReset({"ABCDEFGHIJKLM=1"});  // 17 bytes
  EXPECT_EQ(DosEnvironmentSize(), 32u);
  DosEnvironmentReset({"ABCDEFGHIJKL=1"});  // exactly 16: no slack at all
  EXPECT_EQ(DosEnvironmentSize(), 16u);
  // A=B needs 4 bytes with its NUL, and the 16-byte block is already full.
  EXPECT_EQ(DosEnvironmentSet("A", "B"), DosError::InsufficientMemory);
  DosEnvironmentReset({});
  EXPECT_EQ(DosEnvironmentBlock(), std::string(1, '\0'));
  EXPECT_EQ(DosEnvironmentSize(), 16u);
}

TEST_F(DosEnvironment, LookupByNameAndByIndex) {
  EXPECT_EQ(DosEnvironmentGet("PATH"), "/bin");
  EXPECT_EQ(DosEnvironmentGet("HOME"), "/root");
  EXPECT_EQ(DosEnvironmentGet("path"), std::nullopt);  // names compare exactly
  EXPECT_EQ(DosEnvironmentGet("PAT"), std::nullopt);
  EXPECT_EQ(DosEnvironmentGet("NOEQUALS"), std::nullopt);
  // Indexes start at 1, so 0 and the one past the last entry both give nothing.
  EXPECT_EQ(DosEnvironmentEntry(1), "PATH=/bin");
  EXPECT_EQ(DosEnvironmentEntry(2), "HOME=/root");
  EXPECT_EQ(DosEnvironmentEntry(3), std::nullopt);
  EXPECT_EQ(DosEnvironmentEntry(0), std::nullopt);
}

TEST_F(DosEnvironment, EditsStayWithinTheFixedSize) {
  struct Case {
    const char* name;
    const char* value;
    DosError error;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"X", "1234567", DosError::None, {"PATH=/bin", "HOME=/root", "X=1234567"}},  // fills it: 32
      {"Y", "1", DosError::InsufficientMemory, {"PATH=/bin", "HOME=/root", "X=1234567"}},
      // A replacement that does not fit leaves the old entry in place.
      {"X", "12345678", DosError::InsufficientMemory, {"PATH=/bin", "HOME=/root", "X=1234567"}},
      {"X", "abcdefg", DosError::None, {"PATH=/bin", "HOME=/root", "X=abcdefg"}},  // same length fits
      {"HOME", "", DosError::None, {"PATH=/bin", "X=abcdefg"}},                     // removal
      {"HOME", "/root", DosError::None, {"PATH=/bin", "X=abcdefg", "HOME=/root"}},  // back at the end
      {"NEW", "", DosError::None, {"PATH=/bin", "X=abcdefg", "HOME=/root"}},
      {"", "x", DosError::InvalidData, {"PATH=/bin", "X=abcdefg", "HOME=/root"}},
      {"A=B", "x", DosError::InvalidData, {"PATH=/bin", "X=abcdefg", "HOME=/root"}},
  };
  // The cases build on each other, so their order matters: removing HOME frees 11 of the 32 bytes,
  // which is just what putting it back takes.
  for (const Case& c : cases) {
    EXPECT_EQ(DosEnvironmentSet(c.name, c.value), c.error) << c.name << "=" << c.value;
    EXPECT_EQ(DosEnvironmentEntries(), c.after) << c.name << "=" << c.value;
    EXPECT_EQ(DosEnvironmentSize(), 32u);
    EXPECT_LE(DosEnvironmentUsed(), 32u);
  }
  // The length of 3 carries the NUL into the value, where it would end the entry early.
  EXPECT_EQ(DosEnvironmentSet("Z", std::string_view("a\0b", 3)), DosError::InvalidData);
}

TEST_F(DosEnvironment, OnlyTheFirstOfTwoEqualNamesIsReplaced) {
  DosEnvironmentReset({"A=1", "A=2", "PAD=xxxxxxxxxx"});
  EXPECT_EQ(DosEnvironmentSet("A", "3"), DosError::None);
  EXPECT_EQ(DosEnvironmentEntries(), (std::vector<std::string>{"A=2", "PAD=xxxxxxxxxx", "A=3"}));
  // The new A=3 went to the end, so a lookup now meets the surviving A=2 first.
  EXPECT_EQ(DosEnvironmentGet("A"), "2");
}

TEST(DosEnvironmentHost, StartsFromTheHostEnvironment) {
  setenv("ZZ_DOS_ENV_TEST", "value 1", 1);
  DosEnvironmentFromHost();
  EXPECT_EQ(DosEnvironmentGet("ZZ_DOS_ENV_TEST"), "value 1");
  EXPECT_EQ(DosEnvironmentSize() % 16, 0u);
  EXPECT_LT(DosEnvironmentSize() - DosEnvironmentUsed(), 16u);
  unsetenv("ZZ_DOS_ENV_TEST");
}

}  // namespace
