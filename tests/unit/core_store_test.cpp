// The program store: the exact bytes of stored lines, and how entering,
// replacing and deleting lines change the chain.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zz::testing {
namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// Lo and Hi split an address into the order it has in memory, low byte first. They return 16 bits,
// hence the casts where a braced byte list would refuse narrowing.
uint16_t Lo(uint16_t v) { return v & 0xFF; }
uint16_t Hi(uint16_t v) { return v >> 8; }

TEST_F(CoreFixture, StoredLineHasLinkNumberTextAndTerminator) {
  uint16_t start = in->TextStart();
  ASSERT_EQ(Enter("10 PRINT 100"), 0);
  // The line takes 9 bytes: link 2, number 2, tokens 4, terminator 1. Its link therefore points at
  // start + 9, where the zero link ending the program takes 2 more.
  uint16_t next = static_cast<uint16_t>(start + 9);
  EXPECT_EQ(Memory(start, static_cast<uint16_t>(start + 11)),
            (Bytes{static_cast<uint8_t>(Lo(next)), static_cast<uint8_t>(Hi(next)), 10, 0, 0x91, ' ',
                   0x0F, 100, 0, 0, 0}));
  EXPECT_EQ(in->data[start - 1], 0);
  // With no variables or arrays, all three boundaries meet right after the final zero link.
  EXPECT_EQ(in->VariableStart(), start + 11);
  EXPECT_EQ(in->ArrayStart(), start + 11);
  EXPECT_EQ(in->ArrayEnd(), start + 11);
}

TEST_F(CoreFixture, EmptyProgramIsOneZeroLink) {
  uint16_t start = in->TextStart();
  EXPECT_EQ(Memory(static_cast<uint16_t>(start - 1), static_cast<uint16_t>(start + 2)), (Bytes{0, 0, 0}));
  EXPECT_EQ(in->VariableStart(), start + 2);
}

TEST_F(CoreFixture, LinesAreKeptInNumberOrder) {
  // Out-of-order entry covers an insertion before the first line, one between two lines and one at
  // the end. 65529 is the highest number accepted.
  Enter("20 REM B");
  Enter("10 REM A");
  Enter("15 REM C");
  Enter("65529 END");
  EXPECT_EQ(Program(), (Lines{{10, "REM A"}, {15, "REM C"}, {20, "REM B"}, {65529, "END"}}));
}

TEST_F(CoreFixture, EnteringAnExistingNumberReplacesTheLine) {
  Enter("10 REM A");
  Enter("20 REM B");
  Enter("10 REM LONGER TEXT");
  Enter("20 X");
  EXPECT_EQ(Program(), (Lines{{10, "REM LONGER TEXT"}, {20, "X"}}));
}

TEST_F(CoreFixture, NumberAloneDeletesOrIsUndefined) {
  Enter("10 REM A");
  Enter("20 REM B");
  EXPECT_EQ(Enter("10"), 0);
  EXPECT_EQ(Program(), (Lines{{20, "REM B"}}));
  // Deleting a number that is not in the program is an error, unlike entering text for it.
  EXPECT_EQ(Enter("30"), static_cast<int>(ErrorCode::UndefinedLineNumber));
  EXPECT_EQ(Enter("  20"), 0);
  EXPECT_EQ(Program(), Lines{});
}

TEST_F(CoreFixture, OneBlankAfterTheNumberIsDropped) {
  Enter("10  PRINT");
  Enter("0 PRINT");
  Enter("20PRINT");
  uint16_t line0 = in->TextStart();
  EXPECT_EQ(Memory(static_cast<uint16_t>(line0 + 4), static_cast<uint16_t>(line0 + 7)),
            (Bytes{' ', 0x91, 0}));
  EXPECT_EQ(Program(), (Lines{{0, " PRINT"}, {10, " PRINT"}, {20, "PRINT"}}));
}

TEST_F(CoreFixture, LineNumberAbove65529IsASyntaxError) {
  EXPECT_EQ(Enter("65530 PRINT"), static_cast<int>(ErrorCode::SyntaxError));
  EXPECT_EQ(Program(), Lines{});
}

TEST_F(CoreFixture, LineTooLongAfterTokenisingStoresNothing) {
  Enter("10 REM KEEP");
  std::string text = "20 X=";
  // Each "1!+" grows from 3 typed characters to 6 bytes: a marker, a 4-byte single and the
  // operator. Eighty of them make 480 bytes, past the 314 the crunch buffer takes.
  for (int i = 0; i < 80; ++i) text += "1!+";
  EXPECT_EQ(Enter(text), static_cast<int>(ErrorCode::LineBufferOverflow));
  EXPECT_EQ(Program(), (Lines{{10, "REM KEEP"}}));
}

TEST_F(CoreFixture, ZeroBytesInsideConstantsDoNotEndALine) {
  // GOTO 0 stores two zero bytes after its marker and 256 stores 00 01, so a search for the first
  // zero would cut the line short. The later insertions on both sides force the chain to be walked
  // and relinked.
  Enter("10 GOTO 0:X=256:Y=0");
  Enter("20 REM B");
  Enter("5 REM A");
  EXPECT_EQ(Program(), (Lines{{5, "REM A"}, {10, "GOTO 0:X=256:Y=0"}, {20, "REM B"}}));
}

TEST_F(CoreFixture, ControlBytesInRemAndDataDoNotBreakTheChain) {
  // Typed from a redirected input these bytes are kept as they are; a byte
  // that looks like a constant must not swallow the line's terminator.
  Enter("10 REM \x1F");
  Enter("20 DATA \x1C");
  Enter("30 PRINT \"\x0E\"");
  Enter("40 REM \xFF");
  Enter("25 REM MIDDLE");
  EXPECT_EQ(Program(), (Lines{{10, "REM \x1F"},
                              {20, "DATA \x1C"},
                              {25, "REM MIDDLE"},
                              {30, "PRINT \"\x0E\""},
                              {40, "REM \xFF"}}));
}

TEST_F(CoreFixture, EditingDiscardsVariablesAndContinuation) {
  Enter("10 REM A");
  in->ArrayEnd() = static_cast<uint16_t>(in->VariableStart() + 40);
  in->exec.continue_position = 1234;
  in->ErrorTrapLine() = in->TextStart();
  Enter("20 REM B");
  EXPECT_EQ(in->ArrayEnd(), in->VariableStart());
  EXPECT_EQ(in->exec.continue_position, 0);
  EXPECT_EQ(in->ErrorTrapLine(), 0);
}

TEST_F(CoreFixture, FollowedJumpsBecomePointersAndEditsTurnThemBack) {
  Enter("10 GOTO 30");
  Enter("30 END");
  uint16_t line10 = in->TextStart();
  // RUN follows the jump, and the number after GOTO is overwritten in place: the marker at offset
  // 6 changes and the word at offset 7 becomes an address.
  Enter("RUN");
  EXPECT_EQ(in->data[line10 + 4], 0x89);
  EXPECT_EQ(in->data[line10 + 6], token::kLinePointer);
  uint16_t line30 = in->ReadWord(line10);
  EXPECT_EQ(in->ReadWord(static_cast<uint16_t>(line10 + 7)), line30 - 1);
  EXPECT_EQ(Program(), (Lines{{10, "GOTO 30"}, {30, "END"}}));  // listed by number
  Enter("20 REM");
  EXPECT_EQ(in->data[line10 + 6], token::kLineNumber);
  EXPECT_EQ(in->ReadWord(static_cast<uint16_t>(line10 + 7)), 30);
}

class SmallMemoryTest : public CoreFixture {
 protected:
  // With the top at 4096 only about 250 bytes are free. The first line takes 157, a second of that
  // size cannot fit, and the 257-byte replacement would not fit even with the old line gone, so
  // room must be checked before anything is removed.
  void SetUp() override { Start({"-M:&H1000"}); }
};

TEST_F(SmallMemoryTest, OutOfMemoryLeavesTheProgramAsItWas) {
  ASSERT_EQ(Enter("10 REM " + std::string(150, 'A')), 0);
  EXPECT_EQ(Enter("20 REM " + std::string(150, 'B')), static_cast<int>(ErrorCode::OutOfMemory));
  // A replacement that does not fit keeps the old line.
  EXPECT_EQ(Enter("10 REM " + std::string(250, 'C')), static_cast<int>(ErrorCode::OutOfMemory));
  EXPECT_EQ(Program(), (Lines{{10, "REM " + std::string(150, 'A')}}));
}

TEST_F(CoreFixture, PeekLocationsHoldTheInterpreterVariables) {
  Enter("10 REM");
  // Words are put together from raw bytes, low byte first, as a PEEK would see them.
  auto word = [&](uint16_t a) { return in->data[a] | (in->data[a + 1] << 8); };
  EXPECT_EQ(word(0x30), in->TextStart());
  EXPECT_EQ(word(0x358), in->VariableStart());
  EXPECT_EQ(word(0x2E), 0xFFFF);
  // Assigning through the accessor changes the bytes at 0x2E, so the accessor refers to
  // interpreter memory and not to a separate copy.
  in->CurrentLine() = 1234;
  EXPECT_EQ(word(0x2E), 1234);
  in->ErrorLineNumber() = 4321;
  EXPECT_EQ(word(0x347), 4321);
}

}  // namespace
}  // namespace zz::testing
