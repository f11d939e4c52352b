// Whatever a program has written into its own DataArea (BLOAD can put any
// bytes anywhere in it), the interpreter's own walks end and its output
// stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"
#include "platform/address_space.h"

namespace zz::testing {
namespace {

class DamagedMemory : public FilesFixture {
 protected:
  // Three lines whose first link points back at the first line itself.
  void LoopTheChain() {
    EnterLines({"10 PRINT \"A\"", "20 PRINT \"B\"", "30 END"});
    in->WriteWord(in->TextStart(), in->TextStart());
  }
  size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(DamagedMemory, ListingALoopingChainEnds) {
  LoopTheChain();
  size_t before = host->output().size();
  EXPECT_EQ(Try([&] { core::EnterLine(*in, "LIST"); }), 0);
  std::string listed = host->output().substr(before);
  // As many lines as the area could hold, then the prompt.
  EXPECT_EQ(Count(listed, "10 PRINT \"A\"\r\n"), 0x4000u);
  EXPECT_EQ(Count(listed, "20 PRINT"), 0u);
}

TEST_F(DamagedMemory, SavingALoopingChainAsTextWritesABoundedFile) {
  LoopTheChain();
  EXPECT_EQ(Try([&] { core::EnterLine(*in, "SAVE \"P\",A"); }), 0);
  std::string saved = Read("P.BAS");
  EXPECT_EQ(saved.size(), 0x4000u * 14 + 1);
  EXPECT_EQ(saved.substr(0, 28), "10 PRINT \"A\"\r\n10 PRINT \"A\"\r\n");
}

// Bytes written over the table pointers can put them in any order;
// growing a table they no longer bound is "Out of memory", not a move of
// a negative size.
TEST_F(DamagedMemory, GrowingATableTheDamagedPointersNoLongerBoundIsOutOfMemory) {
  struct Case {
    const char* what;
    uint16_t pointer;
    int offset;  // from the pointer's own value
    const char* grow;
  } cases[] = {
      {"ArrayStart above ArrayEnd, then a new simple variable", core::layout::kArrayStart, 0x100, "NEWVAR=1"},
      {"VariableStart below the last line, then a line after it", core::layout::kVariableStart, -12,
       "40 PRINT \"D\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({});
    EnterLines({"10 PRINT \"A\"", "20 PRINT \"B\"", "30 END"});
    in->WriteWord(c.pointer, static_cast<uint16_t>(in->ReadWord(c.pointer) + c.offset));
    size_t before = host->output().size();
    // A statement reports its error itself; a stored line leaves it to the
    // caller.
    int code = Try([&] { core::EnterLine(*in, c.grow); });
    bool reported = host->output().find("Out of memory", before) != std::string::npos;
    EXPECT_TRUE(code == 7 || (code == 0 && reported)) << code << host->output().substr(before);
  }
}

TEST_F(DamagedMemory, OpeningAFileBelowADamagedStringSpaceIsOutOfMemory) {
  // StringBottom above StringTop, or at the very top (where one more is
  // 0): no string space to move down for the block.
  for (int above_top : {100, -1}) {
    SCOPED_TRACE(above_top);
    Start({});
    in->StringBottom() = above_top < 0 ? 0xFFFF : static_cast<uint16_t>(in->StringTop() + above_top);
    EXPECT_EQ(Open(1, io::kModeOutput, "X.TXT"), 7);
    EXPECT_EQ(Block(1), 0);
  }
}

TEST_F(DamagedMemory, ChainingWithAVariableStartNearTheTopStaysInsideTheArea) {
  Write("NEXT.BAS", "10 PRINT \"NEXT\"\r\n");
  EnterLines({"10 DIM A(20): FOR I=0 TO 20: A(I)=1: NEXT"});
  EXPECT_EQ(Try([&] { core::EnterLine(*in, "RUN"); }), 0);
  // The array record is kept by ALL; copied to a VariableStart this high
  // it would run past the end of the area.
  in->WriteWord(core::layout::kVariableStart, 0xFFF0);
  size_t before = host->output().size();
  Try([&] { core::EnterLine(*in, "CHAIN \"NEXT\",,ALL"); });
  EXPECT_NE(host->output().find("Out of memory", before), std::string::npos) << host->output().substr(before);
  const uint8_t* after = in->memory.Window(0) + platform::AddressSpace::Linear(platform::kDataSegment, 0) + 0x10000;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(after[i], 0) << i;
}

}  // namespace
}  // namespace zz::testing
