// Program and memory-image files: SAVE and LOAD in both formats with the
// files' bytes checked, MERGE, text files with CR, CR LF and bare LF line
// ends, damaged binary files, BSAVE and BLOAD.
#include <gtest/gtest.h>

#include "core/program_store.h"
#include "files_fixture.h"
#include "io/program_files.h"

namespace zz::testing {
namespace {

using ProgramFiles = FilesFixture;

const std::vector<std::string> kProgram = {"10 REM first", "20 GOTO 10", "30 END"};

TEST_F(ProgramFiles, BinarySaveIsTheImageBetween0xFFAnd26) {
  EnterLines(kProgram);
  uint16_t start = in->TextStart();
  std::string image(reinterpret_cast<const char*>(in->data + start), in->VariableStart() - start);
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "p", false); }), 0);
  EXPECT_EQ(Read("P.BAS"), "\xff" + image + "\x1a");
  EXPECT_EQ(Block(0), 0);

  Start({});
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "P", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM first", "20 GOTO 10", "30 END"}));
  EXPECT_EQ(Block(0), 0);
}

TEST_F(ProgramFiles, BinarySaveTurnsFollowedLinePointersBackIntoNumbers) {
  EnterLines(kProgram);
  // Following the GOTO rewrote its target as a pointer.
  in->exec.text_pointer = in->TextStart() - 1;
  in->CurrentLine() = 20;
  uint16_t line20 = core::FindLine(*in, 20, in->TextStart()).address;
  uint16_t constant = static_cast<uint16_t>(line20 + core::kLineTextOffset);
  while (in->data[constant] != token::kLineNumber) ++constant;
  in->data[constant] = token::kLinePointer;
  in->WriteWord(constant + 1, static_cast<uint16_t>(in->TextStart() - 1));
  in->program.pointers_present = true;
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "P.BAS", false); }), 0);
  std::string file = Read("P.BAS");
  size_t at = constant - in->TextStart() + 1;
  EXPECT_EQ(static_cast<uint8_t>(file[at]), token::kLineNumber);
  EXPECT_EQ(static_cast<uint8_t>(file[at + 1]), 10);
}

TEST_F(ProgramFiles, AsciiSaveIsTheListingWithCrLf) {
  EnterLines({"10 REM first", "20 REM a\nb"});
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "T", true); }), 0);
  EXPECT_EQ(Read("T.BAS"), "10 REM first\r\n20 REM a\n\rb\r\n\x1a");
  // Loading it back gives the same program, the line feed kept inside.
  Start({});
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "T", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM first", "20 REM a\nb"}));
}

struct TextCase {
  const char* what;
  std::string file;
  std::vector<std::string> listing;
};

class TextLoad : public FilesFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextLoad, LinesEndAsTheFileEndsThem) {
  Write("T.BAS", GetParam().file);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "T", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), GetParam().listing) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextLoad,
    ::testing::Values(
        TextCase{"CR LF", "10 REM A\r\n20 REM B\r\n\x1a", {"10 REM A", "20 REM B"}},
        TextCase{"CR", "10 REM A\r20 REM B\r", {"10 REM A", "20 REM B"}},
        TextCase{"host text", "10 REM A\n20 REM B\n", {"10 REM A", "20 REM B"}},
        // Any carriage return makes line feeds part of their lines again.
        TextCase{"LF lines, CR LF later", "10 REM A\n20 REM B\r\n30 REM C", {"10 REM A\n20 REM B", "30 REM C"}},
        TextCase{"LF lines, CR at the very end", "10 REM A\n20 REM B\r", {"10 REM A\n20 REM B"}},
        TextCase{"LF inside a CR line", "10 REM A\r\n20 REM B\nC\r\n", {"10 REM A", "20 REM B\nC"}},
        TextCase{"LF CR inside a line", "10 REM A\r\n20 REM B\n\rC\r\n", {"10 REM A", "20 REM B\nC"}},
        TextCase{"no line end at the end", "10 REM A\r\n20 REM B", {"10 REM A", "20 REM B"}},
        TextCase{"byte 26 ends the file", "10 REM A\r\n\x1a" "20 REM B\r\n", {"10 REM A"}},
        TextCase{"empty file", "", {}},
        TextCase{"blank lines", "\r\n\r\n10 REM A\r\n   \r\n", {"10 REM A"}}));

TEST_F(ProgramFiles, LoneLineFeedBeforeTheFirstCarriageReturnStaysInItsLine) {
  Write("T.BAS", "10 A=1:\nB=2\r20 PRINT A;B\r\n");
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "T", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 A=1:\nB=2", "20 PRINT A;B"}));
  // With no carriage return at all, the same line feed ends its line.
  Write("H.BAS", "10 A=1:\nB=2\n20 PRINT A;B\n");
  EXPECT_EQ(Try([&] { io::LoadProgram(*in, "H", io::kLoadOnly); }), Code(ErrorCode::DirectStatementInFile));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 A=1:"}));
}

TEST_F(ProgramFiles, NoCarriageReturnInTheFirstMegabyteMakesAHostTextFile) {
  // The look-ahead for a carriage return stops there, so a stream without
  // any is never held whole; a CR further on then ends its line only.
  Write("T.BAS", std::string(1 << 20, '\n') + "10 REM A\n20 REM B\r\n");
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "T", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM A", "20 REM B"}));
  Write("S.BAS", std::string(1000, '\n') + "10 REM A\n20 REM B\r\n");
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "S", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM A\n20 REM B"}));
}

TEST_F(ProgramFiles, TextLoadErrorsKeepTheLinesStoredSoFar) {
  Write("D.BAS", "10 REM A\r\nREM direct\r\n30 REM C\r\n");
  EXPECT_EQ(Try([&] { io::LoadProgram(*in, "D", io::kLoadOnly); }), Code(ErrorCode::DirectStatementInFile));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM A"}));
  EXPECT_FALSE(in->program.ascii_load_active);
  EXPECT_EQ(Block(0), 0);

  Write("L.BAS", "10 REM A\r\n20 REM " + std::string(250, 'x') + "\r\n");
  EXPECT_EQ(Try([&] { io::LoadProgram(*in, "L", io::kLoadOnly); }), Code(ErrorCode::LineBufferOverflow));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM A"}));
  EXPECT_EQ(Block(0), 0);
}

TEST_F(ProgramFiles, LoadClosesNumberedFilesUnlessItKeepsThem) {
  EnterLines({"10 END"});
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "P", false); }), 0);
  ASSERT_EQ(Open(1, io::kModeOutput, "KEEP.TXT"), 0);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "P", io::kLoadRunKeepFiles); }), 0);
  EXPECT_NE(Block(1), 0);
  EXPECT_EQ(in->exec.text_pointer, in->TextStart() - 1);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "P", io::kLoadRun); }), 0);
  EXPECT_EQ(Block(1), 0);
  EXPECT_EQ(Read("KEEP.TXT"), "\x1a");
  // The same for a text program.
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "A", true); }), 0);
  ASSERT_EQ(Open(2, io::kModeOutput, "KEEP2.TXT"), 0);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "A", io::kLoadRunKeepFiles); }), 0);
  EXPECT_NE(Block(2), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 END"}));
}

TEST_F(ProgramFiles, MergeJoinsTextAndRefusesBinary) {
  Write("M.BAS", "15 REM merged\r\n20 REM replaced\r\n");
  EnterLines({"10 REM one", "20 REM two"});
  ASSERT_EQ(Try([&] { io::MergeProgram(*in, "M"); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM one", "15 REM merged", "20 REM replaced"}));
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "B", false); }), 0);
  EXPECT_EQ(Try([&] { io::MergeProgram(*in, "B"); }), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Block(0), 0);
  EXPECT_EQ(Listing().size(), 3u);
  EXPECT_EQ(Try([&] { io::MergeProgram(*in, "NONE"); }), Code(ErrorCode::FileNotFound));
}

// A binary file's link words mean nothing; the lines are found from their
// texts. Memory past the file reads as zeros, so a cut-off last line ends
// there; a line that does not end within the room is dropped.
TEST_F(ProgramFiles, DamagedBinaryFilesLoadOnlyWholeLines) {
  auto line = [](uint16_t link, uint16_t number, const std::string& text) {
    std::string s;
    s += static_cast<char>(link & 0xFF);
    s += static_cast<char>(link >> 8);
    s += static_cast<char>(number & 0xFF);
    s += static_cast<char>(number >> 8);
    return s + text + std::string(1, '\0');
  };
  std::string rem = "\x8f";  // REM
  struct Case {
    const char* what;
    std::string file;
    size_t lines;
  } cases[] = {
      {"links pointing anywhere", "\xff" + line(0xFFFF, 10, rem + "A") + line(3, 20, rem + "B") + std::string(2, '\0'), 2},
      {"no end marker", "\xff" + line(1, 10, rem + "A") + line(1, 20, rem + "B"), 2},
      {"truncated text", "\xff" + line(1, 10, rem + "A") + std::string("\x01\x01\x14\x00\x8f" "BBB", 8), 2},
      {"constant over the end", "\xff" + line(1, 10, rem + "A") + std::string("\x01\x01\x1e\x00\x1f\x00", 6), 2},
      {"only the mark", "\xff", 0},
      {"bytes after the end marker", "\xff" + line(7, 10, rem + "A") + std::string("\0\0", 2) + "garbage", 1},
  };
  for (const Case& c : cases) {
    Write("BAD.BAS", c.file);
    ASSERT_EQ(Try([&] { io::LoadProgram(*in, "BAD", io::kLoadOnly); }), 0) << c.what;
    std::vector<std::string> listing = Listing();
    EXPECT_EQ(listing.size(), c.lines) << c.what;
    // The chain is whole: every link points past its line's zero byte and
    // the program ends at VariableStart.
    uint16_t p = in->TextStart();
    while (in->ReadWord(p) != 0) {
      uint16_t next = in->ReadWord(p);
      ASSERT_GT(next, p) << c.what;
      EXPECT_EQ(in->data[next - 1], 0) << c.what;
      p = next;
    }
    EXPECT_EQ(p + 2, in->VariableStart()) << c.what;
  }
}

TEST_F(ProgramFiles, LinePointersInABinaryFileBecomeNumbers) {
  std::string file = std::string("\xff\x01\x01\x0a\x00\x89\x0d\x34\x12\x00\x00\x00", 12);  // 10 GOTO <pointer>
  Write("PTR.BAS", file);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "PTR", io::kLoadOnly); }), 0);
  EXPECT_EQ(in->data[in->TextStart() + 5], token::kLineNumber);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 GOTO 4660"}));
}

TEST_F(ProgramFiles, BinaryLargerThanTheRoomIsOutOfMemory) {
  Start({"-M:&H3000"});
  // A file that fills the room exactly (the program file's own block takes
  // its place below string space first): its last line never ends, so it
  // is dropped.
  size_t room = in->StringBottom() - 194 - 86 - in->TextStart();
  std::string first("\x01\x01\x0a\x00\x8f" "A", 6);
  first.push_back('\0');
  std::string second("\x01\x01\x14\x00\x8f", 5);
  std::string exact = "\xff" + first + second + std::string(room - first.size() - second.size(), 'B');
  Write("EXACT.BAS", exact);
  ASSERT_EQ(Try([&] { io::LoadProgram(*in, "EXACT", io::kLoadOnly); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 REM A"}));
  Write("FULL.BAS", exact + "B");
  EXPECT_EQ(Try([&] { io::LoadProgram(*in, "FULL", io::kLoadOnly); }), Code(ErrorCode::OutOfMemory));
  EnterLines({"10 REM keep"});
  std::string file = "\xff" + std::string(0x3000, '\x01');
  Write("BIG.BAS", file);
  EXPECT_EQ(Try([&] { io::LoadProgram(*in, "BIG", io::kLoadOnly); }), Code(ErrorCode::OutOfMemory));
  EXPECT_TRUE(Listing().empty());
  EXPECT_EQ(in->VariableStart(), in->TextStart() + 2);
}

TEST_F(ProgramFiles, MemoryImagesRoundTrip) {
  for (int i = 0; i < 100; ++i) in->memory.Write(0xB800, static_cast<uint16_t>(i), static_cast<uint8_t>(i * 3));
  ASSERT_EQ(Try([&] { io::SaveMemoryImage(*in, "S", 0xB800, 0, 100); }), 0);
  std::string file = Read("S.BAS");
  ASSERT_EQ(file.size(), 108u);
  EXPECT_EQ(file.substr(0, 7), std::string("\xfd\x00\xb8\x00\x00\x64\x00", 7));
  EXPECT_EQ(file.back(), '\x1a');
  for (int i = 0; i < 100; ++i) in->memory.Write(0xB800, static_cast<uint16_t>(i), 0);
  ASSERT_EQ(Try([&] { io::LoadMemoryImage(*in, "S", false, 0, 0); }), 0);
  EXPECT_EQ(in->memory.Read(0xB800, 99), static_cast<uint8_t>(99 * 3));
  // To another place; the byte after the image is left alone.
  in->memory.Write(0x2000, 150, 0xEE);
  ASSERT_EQ(Try([&] { io::LoadMemoryImage(*in, "S", true, 0x2000, 50); }), 0);
  EXPECT_EQ(in->memory.Read(0x2000, 50), 0);
  EXPECT_EQ(in->memory.Read(0x2000, 149), static_cast<uint8_t>(99 * 3));
  EXPECT_EQ(in->memory.Read(0x2000, 150), 0xEE);
  // An image that wraps at the segment's end stays in the segment.
  ASSERT_EQ(Try([&] { io::LoadMemoryImage(*in, "S", true, 0x3000, 0xFFF0); }), 0);
  EXPECT_EQ(in->memory.Read(0x3000, 0x53), static_cast<uint8_t>(99 * 3));

  EnterLines({"10 END"});
  ASSERT_EQ(Try([&] { io::SaveProgram(*in, "P", false); }), 0);
  EXPECT_EQ(Try([&] { io::LoadMemoryImage(*in, "P", false, 0, 0); }), Code(ErrorCode::BadFileMode));
  Write("SHORT.BAS", std::string("\xfd\x00", 2));
  EXPECT_EQ(Try([&] { io::LoadMemoryImage(*in, "SHORT", false, 0, 0); }), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Block(0), 0);
}

TEST_F(ProgramFiles, ListToAFile) {
  EnterLines({"10 REM a", "20 REM b", "30 REM c"});
  EXPECT_EQ(Try([&] { io::ListToFile(*in, "L.TXT", 20, 65530); }), 0);
  EXPECT_EQ(Read("L.TXT"), "20 REM b\r\n30 REM c\r\n\x1a");
}

}  // namespace
}  // namespace zz::testing
