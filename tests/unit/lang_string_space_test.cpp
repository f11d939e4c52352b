// String space: allocation downward, the temporaries, and compaction with
// every kind of root a running program can hold a string through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core_fixture.h"
#include "core/user_functions.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::testing {
namespace {

namespace layout = core::layout;

// Drives the string allocator, the temporaries and the compactor directly on a freshly started
// interpreter, then checks the interpreter's memory. Strings are reached through three-byte
// descriptors, a length followed by an address, so tests keep the descriptor's address and read
// the text again after anything that may move it. BASIC statements set up variables, while helpers
// add unreferenced bytes or hand-built records. Those unreferenced bytes use up the free room or
// give compaction something to discard.
class StringSpaceTest : public CoreFixture {
 protected:
  void SetUp() override {
    // The `true` makes input count as the console, so an error in a statement returns to direct
    // mode instead of ending the run.
    host = std::make_unique<platform::MemoryHostIo>("", true, false);
    in = std::make_unique<Interpreter>(*host);
    core::Startup(*in, {});
  }

  // The assertion leaves only this helper when it fails; the calling test carries on with its next
  // line.
  void Run(const std::string& line) { ASSERT_EQ(Enter(line), 0) << line; }

  // A string of string space (at most 255 bytes), not referenced by anything.
  vars::StringDescriptor Garbage(const std::string& text) {
    // A descriptor keeps the length in one byte, so a longer text would be cut by the casts below.
    EXPECT_LE(text.size(), 255u);
    uint16_t a = vars::AllocateString(*in, static_cast<uint8_t>(text.size()));
    std::memcpy(in->data + a, text.data(), text.size());
    // The descriptor is returned as a C++ value and stored in no variable or temporary, which
    // leaves the bytes free for compaction to discard.
    return {static_cast<uint8_t>(text.size()), a};
  }
  // Fills the rest of string space with unreferenced bytes.
  void FillWithGarbage() {
    while (uint16_t n = vars::StringFreeBytes(*in)) Garbage(std::string(std::min<uint16_t>(n, 255), 'G'));
  }

  std::string Text(uint16_t descriptor) {
    vars::StringDescriptor s = vars::ReadDescriptor(*in, descriptor);
    return std::string(reinterpret_cast<const char*>(in->data + s.address), s.length);
  }

  // Writes a string record (name `letter`) holding `text` at `at`; returns
  // the size of the record.
  uint16_t StringRecord(uint16_t at, char letter, const std::string& text) {
    vars::StringDescriptor s = Garbage(text);
    // Type 3 is a string. Two name characters and a count of zero further characters follow, so
    // the descriptor starts at offset 4 and the record takes 4 + 3 = 7 bytes.
    in->data[at] = 3;
    in->data[at + 1] = static_cast<uint8_t>(letter);
    in->data[at + 2] = 0;
    in->data[at + 3] = 0;
    vars::WriteDescriptor(*in, at + 4, s);
    return 7;
  }

  uint16_t VariableDescriptor(const std::string& name) {
    core::Crunch(*in, name);
    in->exec.text_pointer = layout::kCrunchBuffer;
    // Looking up in read mode creates no missing simple variable, so the lookup itself does not
    // shift the tables under test.
    return vars::FindVariable(*in, vars::LookupMode::ExpressionRead).address;
  }
};

TEST_F(StringSpaceTest, AllocationTakesBytesFromTheBottomDownward) {
  uint16_t top = in->StringTop();
  // StringBottom is the free byte just below the lowest string. Five bytes from top occupy top - 4
  // to top, and three more start at top - 7, leaving the bottom at top - 8.
  EXPECT_EQ(vars::AllocateString(*in, 5), top - 4);
  EXPECT_EQ(vars::AllocateString(*in, 3), top - 7);
  EXPECT_EQ(in->StringBottom(), top - 8);
  vars::StringDescriptor result = vars::ReadDescriptor(*in, layout::kResultDescriptor);
  EXPECT_EQ(result.length, 3);
  EXPECT_EQ(result.address, top - 7);
}

TEST_F(StringSpaceTest, ReleasingTheTopTemporaryFreesItsBytesOnlyWhenLowest) {
  uint16_t t1 = vars::MakeTempString(*in, "AAAA", 4);
  uint16_t t2 = vars::MakeTempString(*in, "BB", 2);
  uint16_t bottom = in->StringBottom();
  vars::ReleaseTemp(*in, t1);  // not the top: nothing happens
  EXPECT_EQ(in->ReadWord(layout::kTempNextFree), t2 + 3);
  EXPECT_EQ(in->StringBottom(), bottom);
  vars::ReleaseTemp(*in, t2);  // top and lowest: slot and bytes go
  EXPECT_EQ(in->ReadWord(layout::kTempNextFree), t1 + 3);
  EXPECT_EQ(in->StringBottom(), bottom + 2);
  Garbage("C");                // now t1's bytes are not the lowest
  vars::ReleaseTemp(*in, t1);
  EXPECT_EQ(in->ReadWord(layout::kTempNextFree), layout::kTempDescriptors);
  // Releasing t2 gave back two bytes and "C" took one, hence bottom + 1. The four bytes of t1 stay
  // in use until a compaction, although its slot is free.
  EXPECT_EQ(in->StringBottom(), bottom + 1);
}

TEST_F(StringSpaceTest, TheEleventhTemporaryIsTooComplex) {
  // None of the ten is released, so every slot is taken when the next one is requested.
  for (int i = 0; i < 10; ++i) vars::MakeTempString(*in, "X", 1);
  try {
    vars::MakeTempString(*in, "X", 1);
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), static_cast<uint8_t>(ErrorCode::StringFormulaTooComplex));
  }
}

TEST_F(StringSpaceTest, AllocationCompactsOnceThenReportsOutOfStringSpace) {
  Run("CLEAR ,4096,256");
  Run("A$=STRING$(200,\"A\"):B$=STRING$(200,\"B\")");
  uint16_t room = vars::StringFreeBytes(*in);  // what live strings leave
  // Keeps room + 1 within the one-byte length that AllocateString takes.
  ASSERT_LT(room, 255);
  FillWithGarbage();
  uint16_t a = vars::AllocateString(*in, static_cast<uint8_t>(room));  // fits after compaction
  EXPECT_GE(a, in->ArrayEnd());
  EXPECT_EQ(Text(VariableDescriptor("A$")), std::string(200, 'A'));
  EXPECT_EQ(Text(VariableDescriptor("B$")), std::string(200, 'B'));
  FillWithGarbage();
  try {
    // The earlier block of `room` bytes is unreferenced, so compaction can recover it, but the
    // request is still one byte too large.
    vars::AllocateString(*in, static_cast<uint8_t>(room + 1));
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), static_cast<uint8_t>(ErrorCode::OutOfStringSpace));
  }
}

TEST_F(StringSpaceTest, CompactionKeepsEveryRootAndPacksThemAtTheTop) {
  Run("V$=\"VAR\"+\"IABLE\":W$=\"WASTE\"+\"\":DIM E$(2):E$(1)=\"ELE\"+\"MENT\":DEFSTR F");
  Run("V$=V$+\"\":W$=\"\"");  // V$ copied once more, old copies are garbage
  Garbage("GARBAGE1");
  uint16_t temp = vars::MakeTempString(*in, "TEMP", 4);
  Garbage("GARBAGE2");
  // A user function in progress: its active block, a block saved on the
  // stack by an outer call, and one being collected for the next call.
  StringRecord(layout::kActiveParameters, 'P', "ACTIVE");
  in->WriteWord(layout::kActiveParametersSize, 7);
  StringRecord(layout::kCollectedParameters, 'Q', "COLLECTED");
  in->WriteWord(layout::kCollectedParametersSize, 7);
  // The link word, the size word and the seven-byte record need 2 + 2 + 7 = 11 bytes, so 12 are
  // taken from the stack.
  uint16_t frame = static_cast<uint16_t>(in->exec.stack_pointer - 12);
  in->exec.stack_pointer = frame;
  in->WriteWord(frame + vars::kSavedBlockLink, 0);
  in->WriteWord(frame + vars::kSavedBlockSize, 7);
  StringRecord(frame + vars::kSavedBlockBytes, 'R', "SAVED");
  in->eval.function_depth = 1;
  // Compaction gets to the saved block from here; its link of 0 means there is no older block to
  // follow.
  in->eval.saved_parameters = frame;
  Garbage("GARBAGE3");

  vars::CompactStrings(*in);

  EXPECT_EQ(Text(temp), "TEMP");
  EXPECT_EQ(Text(VariableDescriptor("V$")), "VARIABLE");
  EXPECT_EQ(Text(VariableDescriptor("E$(1)")), "ELEMENT");
  EXPECT_EQ(Text(layout::kActiveParameters + 4), "ACTIVE");
  EXPECT_EQ(Text(layout::kCollectedParameters + 4), "COLLECTED");
  EXPECT_EQ(Text(frame + vars::kSavedBlockBytes + 4), "SAVED");
  // 8 + 7 + 4 + 6 + 9 + 5 live bytes, nothing else.
  EXPECT_EQ(in->StringTop() - in->StringBottom(), 39);
  core::ClearUserFunctionState(*in);
}

TEST_F(StringSpaceTest, AUserFunctionsRecordIsNoDescriptor) {
  // FNA$'s value is the text position of its definition; compaction must
  // not take it for a string.
  Run("10 DEF FNA$(X$)=X$+\"!\"");
  Run("20 B$=\"B\"+\"\"");
  Run("RUN");
  uint16_t record = in->VariableStart();
  ASSERT_EQ(in->data[record + 1], 'A' | vars::kFunctionFlag);
  uint16_t position = in->ReadWord(record + 4);
  // Read as a descriptor, the position's low byte would be a length, and its high byte with this
  // third byte an address. Both are compared afterwards, since a compactor that misread them could
  // rewrite the address part.
  uint8_t third = in->data[record + 6];
  Garbage("GARBAGE");
  vars::CompactStrings(*in);
  EXPECT_EQ(in->ReadWord(record + 4), position);
  EXPECT_EQ(in->data[record + 6], third);
  EXPECT_EQ(Text(VariableDescriptor("B$")), "B");
}

TEST_F(StringSpaceTest, ConcatenationRereadsItsOperandsAfterCompaction) {
  Run("CLEAR ,4096,256");
  Run("A$=STRING$(100,\"A\"):B$=STRING$(100,\"B\")");
  FillWithGarbage();
  uint16_t a = VariableDescriptor("A$");
  uint16_t b = VariableDescriptor("B$");
  // No byte is free, so making room for the 200-byte sum forces a compaction, which may move both
  // operands. The descriptors stay where they are, but text addresses read beforehand could be
  // stale.
  uint16_t sum = vars::Concatenate(*in, a, b);
  EXPECT_EQ(Text(sum), std::string(100, 'A') + std::string(100, 'B'));
  EXPECT_EQ(Text(a), std::string(100, 'A'));
  EXPECT_EQ(Text(b), std::string(100, 'B'));
}

TEST_F(StringSpaceTest, StringSpaceMovesWithItsStrings) {
  Run("A$=\"FIRST\"+\"\":DIM B$(2):B$(1)=\"SECOND\"+\"\"");
  Garbage("GARBAGE");
  uint16_t temp = vars::MakeTempString(*in, "TEMP", 4);
  uint16_t top = in->StringTop();
  vars::MoveStringSpace(*in, static_cast<uint16_t>(top - 300));
  EXPECT_EQ(in->StringTop(), top - 300);
  EXPECT_EQ(in->StringTop() - in->StringBottom(), 15);  // 5 + 6 + 4 live bytes
  EXPECT_EQ(Text(VariableDescriptor("A$")), "FIRST");
  EXPECT_EQ(Text(VariableDescriptor("B$(1)")), "SECOND");
  EXPECT_EQ(Text(temp), "TEMP");
  vars::MoveStringSpace(*in, top);
  EXPECT_EQ(in->StringTop(), top);
  EXPECT_EQ(Text(VariableDescriptor("A$")), "FIRST");
  EXPECT_EQ(Text(temp), "TEMP");
  try {
    // About ten bytes above the arrays cannot hold the 15 live ones. The checks after the error
    // require the old top and the strings to be unchanged.
    vars::MoveStringSpace(*in, static_cast<uint16_t>(in->ArrayEnd() + 10));
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), static_cast<uint8_t>(ErrorCode::OutOfMemory));
  }
  EXPECT_EQ(in->StringTop(), top);
  EXPECT_EQ(Text(VariableDescriptor("B$(1)")), "SECOND");
}

TEST_F(StringSpaceTest, AnUnquotedItemEndsAtItsTerminatorWithoutTrailingBlanks) {
  const char text[] = "AB CD  ,EF";
  std::memcpy(in->data + layout::kLineBuffer, text, sizeof text);
  uint16_t end;
  uint16_t d = vars::MakeLiteral(*in, layout::kLineBuffer, ',', ':', end);
  EXPECT_EQ(Text(d), "AB CD");
  // The end is the comma itself, at offset 7. The two blanks before it are dropped from the item,
  // while the inner blank stays.
  EXPECT_EQ(end, layout::kLineBuffer + 7);
  const char quoted[] = "\"Q \" X";
  std::memcpy(in->data + layout::kLineBuffer, quoted, sizeof quoted);
  d = vars::MakeLiteral(*in, layout::kLineBuffer, '"', '"', end);
  EXPECT_EQ(Text(d), "Q ");
  // With a quote the end lies past the closing quote at offset 3, and the blank before that quote
  // is kept.
  EXPECT_EQ(end, layout::kLineBuffer + 4);
}

}  // namespace
}  // namespace zz::testing
