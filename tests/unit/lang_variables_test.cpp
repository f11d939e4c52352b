// The variable tables as a program sees them through memory: record
// layouts, element addresses, what moves when, and that remembered lookups
// never outlive the records or types they were made for.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/evaluator.h"
#include "vars/variables.h"

namespace zz::testing {
namespace {

using num::ValueType;

class VariablesTest : public CoreFixture {
 protected:
  // Input counts as the console, so that an error returns to direct mode
  // instead of ending the run.
  void SetUp() override {
    host = std::make_unique<platform::MemoryHostIo>("", true, false);
    in = std::make_unique<Interpreter>(*host);
    core::Startup(*in, {});
  }
  // Looks up the reference written in `text` (tokenised into the
  // CrunchBuffer), as a statement would.
  vars::VariableRef Find(const std::string& text, vars::LookupMode mode = vars::LookupMode::Normal) {
    core::Crunch(*in, text);
    in->exec.text_pointer = core::layout::kCrunchBuffer;
    return vars::FindVariable(*in, mode);
  }
  // Runs a direct statement; it must not fail.
  void Run(const std::string& line) { ASSERT_EQ(Enter(line), 0) << line; }
  uint16_t VariableStart() { return in->VariableStart(); }
};

TEST_F(VariablesTest, SimpleRecordsArePackedInCreationOrder) {
  Run("A%=258:BC$=\"XY\":LONGER=1");
  uint16_t v = VariableStart();
  // type, first, second, count, value
  Bytes a = {2, 'A', 0, 0, 2, 1};
  EXPECT_EQ(Memory(v, v + 6), a);
  uint16_t b = v + 6;
  EXPECT_EQ(Memory(b, b + 5), (Bytes{3, 'B', 'C', 0, 2}));  // then the descriptor's address
  uint16_t c = b + 7;
  // Characters after the second carry bit 7.
  Bytes longer = {4, 'L', 'O', 4, 'N' | 0x80, 'G' | 0x80, 'E' | 0x80, 'R' | 0x80, 0, 0, 0, 0x81};
  EXPECT_EQ(Memory(c, c + 12), longer);
  EXPECT_EQ(in->ArrayStart(), c + 12);
  EXPECT_EQ(in->ArrayEnd(), c + 12);
}

TEST_F(VariablesTest, AnArrayRecordHoldsItsSizesLastDimensionFirst) {
  Run("DIM B%(2,3)");
  uint16_t r = in->ArrayStart();
  // type, name, length = 1 + 2*2 + 12*2, k, sizes d2 d1
  Bytes header = {2, 'B', 0, 0, 29, 0, 2, 4, 0, 3, 0};
  EXPECT_EQ(Memory(r, r + 11), header);
  EXPECT_EQ(in->ArrayEnd(), r + 11 + 24);
}

TEST_F(VariablesTest, TheFirstSubscriptVariesFastest) {
  Run("DIM B(2,3)");
  uint16_t elements = in->ArrayStart() + 4 + 2 + 1 + 4;
  EXPECT_EQ(Find("B(0,0)").address, elements);
  EXPECT_EQ(Find("B(1,0)").address, elements + 4);
  EXPECT_EQ(Find("B(2,0)").address, elements + 8);
  EXPECT_EQ(Find("B(0,1)").address, elements + 12);
  EXPECT_EQ(Find("B[2,3]").address, elements + 11 * 4);
}

TEST_F(VariablesTest, BaseOneSubtractsOneFromEverySubscript) {
  Run("OPTION BASE 1:DIM C(5)");
  uint16_t elements = in->ArrayStart() + 4 + 2 + 1 + 2;
  EXPECT_EQ(in->ReadWord(elements - 2), 5);  // five elements
  EXPECT_EQ(Find("C(1)").address, elements);
  EXPECT_EQ(Find("C(5)").address, elements + 16);
}

TEST_F(VariablesTest, ReadingAMissingVariableCreatesNothing) {
  uint16_t end = in->ArrayEnd();
  vars::VariableRef n = Find("NOTHERE$", vars::LookupMode::ExpressionRead);
  EXPECT_EQ(n.type, ValueType::String);
  EXPECT_EQ(in->data[n.address], 0);  // the shared empty string
  EXPECT_EQ(Find("NOTHERE", vars::LookupMode::AddressQuery).address, 0);
  EXPECT_EQ(in->ArrayEnd(), end);
  // A missing array is dimensioned even when only read.
  Find("ARR(3)", vars::LookupMode::ExpressionRead);
  EXPECT_GT(in->ArrayEnd(), end);
}

TEST_F(VariablesTest, ANewSimpleVariableMovesTheArraysUp) {
  Run("A(1)=7");
  uint16_t before = Find("A(1)").address;
  Run("NEWVAR=1");
  uint16_t after = Find("A(1)").address;
  EXPECT_EQ(after, before + 12);  // the new record: 4 + 4 further characters + 4
  EXPECT_EQ(in->data[after + 3], 0x83);  // 7 is 00 00 60 83
}

TEST_F(VariablesTest, EraseMovesLaterArraysDown) {
  Run("DIM A(1),B(1):B(1)=5");
  uint16_t b_before = Find("B(1)").address;
  Run("ERASE A");
  EXPECT_EQ(Find("B(1)").address, b_before - (4 + 2 + 1 + 2 + 8));
  EXPECT_EQ(in->data[Find("B(1)").address + 3], 0x83);  // 5 is 00 00 20 83
}

// The same text position looked up again after the tables or the default
// types changed must see the change.
TEST_F(VariablesTest, RememberedLookupsFollowChanges) {
  core::Crunch(*in, "K");
  auto find_k = [this] {
    in->exec.text_pointer = core::layout::kCrunchBuffer;
    return vars::FindVariable(*in, vars::LookupMode::Normal);
  };
  vars::VariableRef single = find_k();
  EXPECT_EQ(single.type, ValueType::Single);
  EXPECT_EQ(find_k().address, single.address);
  // DEFINT in between: the same text now names K%, a new record.
  in->data[core::layout::kDefTypeTable + ('K' - 'A')] = 2;
  vars::InvalidateLookups(*in);
  vars::VariableRef integer = find_k();
  EXPECT_EQ(integer.type, ValueType::Integer);
  EXPECT_NE(integer.address, single.address);
}

TEST_F(VariablesTest, ARememberedArrayIsSearchedAgainWhenItsSubscriptMovesIt) {
  // Subscripts are evaluated after the array was found. On the second pass
  // the redefined function's new parameter is created while the subscript
  // is computed, which moves every array.
  Run("10 DEF FNI(P1)=P1");
  Run("20 DIM A(5):A(3)=33:X=0:Y=0:Z%=0:P1=0");
  Run("30 X=A(FNI(3)):PRINT X;:Y=Y+1:Z%=Y*20000");
  Run("40 DEF FNI(P2)=P2:GOTO 30");
  Run("RUN");
  EXPECT_NE(host->output().find(" 33  33 \r\nOverflow in 30"), std::string::npos) << host->output();
}

TEST_F(VariablesTest, AnAssignedElementFollowsArraysThatMovedWhileTheValueWasComputed) {
  Run("10 DEF FNI(NEWPARAM)=NEWPARAM*2");
  Run("20 DIM A(5):A(1)=FNI(21):PRINT A(1);");
  Run("RUN");
  EXPECT_NE(host->output().find(" 42 "), std::string::npos);
  // The array table is intact: A(1) holds 42 and nothing else was written.
  EXPECT_EQ(Enter("PRINT A(0);A(2);NEWPARAM"), 0);
  EXPECT_NE(host->output().find(" 0  0  0 "), std::string::npos);
}

TEST_F(VariablesTest, ClearSetsTheLayoutItIsGiven) {
  Run("CLEAR ,&HE000,1000");
  EXPECT_EQ(in->StackTop(), 0xE000);
  EXPECT_EQ(in->StackLimit(), 0xE000 - 1000);
  EXPECT_EQ(in->StringTop(), 0xE000 - 1002);
  EXPECT_EQ(in->StringBottom(), in->StringTop());
  EXPECT_EQ(in->data[0xE000 - 1001], 0);
}

}  // namespace
}  // namespace zz::testing
