// Whatever a program has written into its own DataArea (BLOAD can put any
// bytes anywhere in it), the interpreter's own walks end and its output
// stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"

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

}  // namespace
}  // namespace zz::testing
