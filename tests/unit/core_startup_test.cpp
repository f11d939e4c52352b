// Start-up: the memory layout with and without options, the command tail,
// and the banner.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zz::testing {
namespace {

// An empty interpreter is checked from the top of memory down: the stack top sits at 0xFFFE, its
// limit 512 bytes lower, and string space begins 2 bytes under that. Equal string top and bottom
// mean no string is stored yet.
TEST_F(CoreFixture, DefaultLayoutUsesTheWhole64K) {
  EXPECT_EQ(in->TextStart(), core::layout::kInitialTextStart);
  EXPECT_EQ(in->StackTop(), 0xFFFE);
  EXPECT_EQ(in->StackLimit(), 0xFFFE - 512);
  EXPECT_EQ(in->StringTop(), 0xFFFE - 514);
  EXPECT_EQ(in->StringBottom(), in->StringTop());
  EXPECT_EQ(in->MemoryTop(), 0xFFFE);
  EXPECT_EQ(in->data[in->StackLimit() - 1], 0);
  // The 2 bytes taken off are the zero link that even an empty program occupies.
  EXPECT_EQ(core::BytesFree(*in), in->StringTop() - in->TextStart() - 2);
  EXPECT_EQ(in->CurrentLine(), 0xFFFF);
  // The stack holds only its zero bottom word.
  EXPECT_EQ(in->exec.stack_pointer, 0xFFFC);
  EXPECT_EQ(in->ReadWord(0xFFFC), 0);
}

// An interpreter started with a tail, stdin counting as the console.
struct Started {
  // The host is declared before the interpreter built on it, so destruction in reverse order ends
  // the interpreter first.
  std::unique_ptr<platform::MemoryHostIo> host;
  std::unique_ptr<Interpreter> in;
  std::string output;
  int status = -1;  // -1: start-up went on to direct mode
};

// Only ExitInterpreter is caught, so another exception fails the calling test. The output is
// copied after either outcome, which lets one helper serve both the banner and the error cases.
Started StartWith(const std::vector<std::string>& tail) {
  Started s;
  s.host = std::make_unique<platform::MemoryHostIo>("", true, false);
  s.in = std::make_unique<Interpreter>(*s.host);
  try {
    core::Startup(*s.in, tail);
  } catch (const ExitInterpreter& e) {
    s.status = e.status;
  }
  s.output = s.host->output();
  return s;
}

TEST(StartupOptions, RecordSizeFilesAndValueForms) {
  // The colon after the option letter may be left out, the letter may be in either case, and
  // values may be decimal, &H or &O: -s&H100 gives 256.
  Started a = StartWith({"-S:256", "-F:5"});
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.in->options.record_size, 256);
  EXPECT_EQ(a.in->options.files, 5);
  Started b = StartWith({"-s&H100", "-f:&O7", "-c:512", "-d"});
  EXPECT_EQ(b.in->options.record_size, 256);
  EXPECT_EQ(b.in->options.files, 7);
  EXPECT_EQ(b.in->options.com_buffer_size, 512);
  EXPECT_TRUE(b.in->options.double_math);
  // Only the low byte of the file count is kept.
  EXPECT_EQ(StartWith({"-F:260"}).in->options.files, 4);
}

TEST(StartupOptions, MemoryOptionSetsTheTop) {
  Started a = StartWith({"-M:&HF000"});
  EXPECT_EQ(a.in->StackTop(), 0xF000);
  EXPECT_EQ(a.in->StackLimit(), 0xF000 - 512);
  // The first value is left empty here. The second counts units of 16 bytes, so &H800 puts the top
  // at 0x800 * 16 = 0x8000.
  Started b = StartWith({"-M:,&H800"});
  EXPECT_EQ(b.in->StackTop(), 0x8000);
  EXPECT_EQ(b.in->MemoryTop(), 0x8000);
}

TEST(StartupOptions, StaticFileTableMovesTheText) {
  Started s = StartWith({"-I", "-S:64", "-F:2"});
  // Two files reserve three blocks, each the record size plus 194 bytes: (64 + 194) * 3 = 774
  // bytes ahead of the program text.
  EXPECT_EQ(s.in->TextStart(), core::layout::kInitialTextStart + (64 + 194) * 3);
  EXPECT_EQ(s.in->data[s.in->TextStart() - 1], 0);
}

struct BadTail {
  std::vector<std::string> tail;
  const char* output;
};

class BadTailTest : public ::testing::TestWithParam<BadTail> {};

// A bad tail still ends with status 0, so the message is what tells the failures apart. The exact
// match also proves that no banner came before it.
TEST_P(BadTailTest, PrintsTheErrorAndEnds) {
  Started o = StartWith(GetParam().tail);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.output, GetParam().output);
}

// 65536 does not fit 16 bits and gives Overflow rather than Syntax error. A top of 256 lies below
// the program text, and 201 blocks of 32961 bytes far exceed 64K.
INSTANTIATE_TEST_SUITE_P(
    StartupOptions, BadTailTest,
    ::testing::Values(BadTail{{"-X"}, "Syntax error\r\n"},
                      BadTail{{"-S:128", "junk"}, "Syntax error\r\n"},
                      BadTail{{"-I:3"}, "Syntax error\r\n"},
                      BadTail{{"-S"}, "Syntax error\r\n"},
                      BadTail{{"-S:&H10000"}, "Overflow\r\n"},
                      BadTail{{"-M:&H100"}, "Out of memory\r\n"},
                      BadTail{{"-I", "-S:32767", "-F:200"}, "Out of memory\r\n"}));

// The dash and the blank inside the name start no option and do not split it, since the tail
// arrives as separate arguments.
TEST(StartupOptions, ProgramNameIsTakenWhole) {
  Started s = StartWith({"dir-x/my prog.bas", "-S:256", "-F:5"});
  EXPECT_EQ(s.in->options.program_name, "dir-x/my prog.bas");
  EXPECT_EQ(s.in->options.record_size, 256);
  EXPECT_EQ(s.in->options.files, 5);
}

TEST(StartupBanner, ShownOnlyWhenInputIsTheConsole) {
  Started o = StartWith({});
  EXPECT_EQ(o.status, -1);
  // The free count follows from the default layout: string top 65020, less the text start 3326,
  // less the 2-byte zero link, is 61692.
  EXPECT_EQ(o.output,
            "ZE-ZIZAV 2.00\r\n" + std::string(33, ' ') +
                "\r\n\r\nZEZizav-Quick Vector Basic ver 2.00\r\n"
                "Free software, written anew for today's machines\r\n\r\n61692 Bytes free\r\n");

  platform::MemoryHostIo batch("", false, false);
  Interpreter in(batch);
  core::Startup(in, {});
  EXPECT_EQ(batch.output(), "");
}

}  // namespace
}  // namespace zz::testing
