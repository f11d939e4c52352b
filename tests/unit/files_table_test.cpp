// The file table: device and drive prefixes, disk paths, the two block
// arrangements, and the errors of opening and closing.
#include <gtest/gtest.h>

#include <cstring>

#include "files_fixture.h"
#include "io/file_names.h"

namespace zz::testing {
namespace {

// Checks how the interpreter's file layer reads a name, opens a file number and lays its control
// block out in interpreter memory. The prefix cases go straight to io::ParseDeviceName and the
// path cases feed its result into io::BuildPath, while the later tests go through Open, Put and
// Close and then look at the block, the free bytes and the host directory. Without switches,
// blocks are chained below the stack and move when an older one closes; FixedBlocks starts the
// interpreter with -I and finds them in preset slots instead.
struct PrefixCase {
  const char* name;
  // Zero means no device or the current drive, 1 and up are drive letters counted from A, and
  // negative numbers are character devices.
  int device_number;  // 1000: "Bad file name"
  // Index of the first character after the colon, or 0 without a prefix: "lpt1:BIN" gives 5, where
  // BIN starts. It is not compared when the name is refused.
  size_t rest;
};

class DevicePrefix : public ::testing::TestWithParam<PrefixCase> {};

// Neither outcome can pass for the other: a bad name that parses fails the comparison with 1000,
// and a good name that throws fails the check in the handler.
TEST_P(DevicePrefix, IsRecognised) {
  const PrefixCase& c = GetParam();
  try {
    io::DeviceName d = io::ParseDeviceName(c.name);
    EXPECT_EQ(d.device_number, c.device_number) << c.name;
    EXPECT_EQ(d.rest, c.rest) << c.name;
  } catch (const BasicError& e) {
    EXPECT_EQ(c.device_number, 1000) << c.name;
    EXPECT_EQ(e.code(), Code(ErrorCode::BadFileName)) << c.name;
  }
}

// Letters count in either case, so "y" is 25. "@" is the character just before "A" and gives 0,
// yet its two characters are still skipped, unlike a name with no prefix.
INSTANTIATE_TEST_SUITE_P(
    Files, DevicePrefix,
    ::testing::Values(PrefixCase{"DATA.TXT", 0, 0}, PrefixCase{"", 0, 0}, PrefixCase{"A:X", 1, 2},
                      PrefixCase{"y:X", 25, 2}, PrefixCase{"@:X", 0, 2}, PrefixCase{"Z:X", 1000, 0},
                      PrefixCase{":X", 1000, 0}, PrefixCase{"FOO:X", 1000, 0},
                      PrefixCase{"1:X", 1000, 0}, PrefixCase{"KYBD:", -1, 5},
                      PrefixCase{"scrn:", -2, 5}, PrefixCase{"lpt1:BIN", -4, 5},
                      PrefixCase{"COM4:1200,N,8", -10, 5}, PrefixCase{"LPT:", 1000, 0},
                      PrefixCase{"LPT12:", 1000, 0},
                      // The scan for the colon stops at a zero byte.
                      PrefixCase{"AB\0:X", 0, 0}));

using FilePaths = FilesFixture;

// Only the last component is upper-cased and cut to eight and three characters; directories before
// either kind of slash keep their spelling. In "a.b.c" the extension ends at the second dot, and a
// star becomes question marks up to the end of its field.
TEST_F(FilePaths, LastComponentBecomesEightDotThree) {
  struct Case {
    const char* name;
    // A program name without a dot gains .BAS; the bare dot in "prog." is enough to prevent that.
    bool program;
    const char* path;
    const char* name11;
    bool wildcard;
  } cases[] = {
      {"longfilename.text", false, "X:LONGFILE.TEX", "LONGFILETEX", false},
      {"a.b.c", false, "X:A.B", "A       B  ", false},
      {"sub/dir\\prog", true, "X:sub/dir\\PROG.BAS", "PROG    BAS", false},
      {"prog.", true, "X:PROG.", "PROG       ", false},
      {"b:*.TXT", false, "B:????????.TXT", "????????TXT", true},
      {"da?a", false, "X:DA?A", "DA?A       ", true},
  };
  for (const Case& c : cases) {
    io::DiskPath p = io::BuildPath(*in, c.name, io::ParseDeviceName(c.name), c.program);
    EXPECT_EQ(p.path, c.path) << c.name;
    // Eleven characters are taken by count, so the blanks that pad name and extension must match
    // too.
    EXPECT_EQ(std::string(p.name11, 11), c.name11) << c.name;
    EXPECT_EQ(p.wildcard, c.wildcard) << c.name;
  }
  // Drives count from A as 1, so "b:" gives 2, and a name without a prefix gets the current drive
  // X, which is 24.
  EXPECT_EQ(io::BuildPath(*in, "b:x", io::ParseDeviceName("b:x"), false).drive, 2);
  EXPECT_EQ(io::BuildPath(*in, "x", io::ParseDeviceName("x"), false).drive, 'X' - 'A' + 1);
}

// A directory without a last component and an extension without a base name count as empty names.
// Output mode does not mind a missing file, so the error must come from the name itself.
TEST_F(FilePaths, ControlCharacterOrEmptyNameIsBad) {
  for (const char* name : {"A\x01.TXT", "X.T\tT", "", "sub/", ".TXT"}) {
    EXPECT_EQ(Open(1, kModeOutput, name), Code(ErrorCode::BadFileName)) << name;
  }
}

using FileOpen = FilesFixture;

// Each attempt reuses number 1, which works only while the failed ones leave it free; otherwise
// the next would report FileAlreadyOpen.
TEST_F(FileOpen, ErrorsOfTheNameAndTheMode) {
  EXPECT_EQ(Open(1, kModeOutput, "FOO:X"), Code(ErrorCode::BadFileName));
  EXPECT_EQ(Open(1, kModeOutput, "Z:X"), Code(ErrorCode::BadFileName));
  // BuildPath accepts wildcards and merely flags them; it is opening that refuses them.
  EXPECT_EQ(Open(1, kModeOutput, "*.TXT"), Code(ErrorCode::BadFileName));
  EXPECT_EQ(Open(1, kModeInput, "MISSING.DAT"), Code(ErrorCode::FileNotFound));
  // D is accepted as a drive letter and fails later for want of a path, whereas Z is already
  // refused as a prefix.
  EXPECT_EQ(Open(1, kModeOutput, "D:X"), Code(ErrorCode::PathNotFound));
  EXPECT_EQ(Open(1, 3, "X"), Code(ErrorCode::BadFileMode));
  // The console devices refuse the modes they do not do.
  EXPECT_EQ(Open(1, kModeOutput, "KYBD:"), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Open(1, kModeInput, "SCRN:"), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Open(1, kModeRandom, "CONS:"), Code(ErrorCode::BadFileMode));
  // Devices whose drivers are not built, and DOS devices the DOS layer
  // leaves to the interpreter.
  for (const char* name : {"PRN", "CON.TXT"}) {
    EXPECT_EQ(Open(1, kModeOutput, name), Code(ErrorCode::DeviceUnavailable)) << name;
  }
  // The prefix parser accepts any text after "LPT1:", as its "lpt1:BIN" case shows, so this error
  // comes from opening the device.
  EXPECT_EQ(Open(1, kModeOutput, "LPT1:XYZ"), Code(ErrorCode::BadFileName));
  EXPECT_EQ(Open(1, kModeInput, "LPT2:"), Code(ErrorCode::BadFileMode));
  // A serial port with nothing behind it is not installed.
  EXPECT_EQ(Open(1, kModeOutput, "COM1:"), Code(ErrorCode::BadFileName));
  // Nothing was left half open, and no file was created.
  EXPECT_EQ(Block(1), 0);
  EXPECT_TRUE(List().empty());
}

TEST_F(FileOpen, FileAlreadyOpen) {
  ASSERT_EQ(Open(1, kModeOutput, "X.DAT"), 0);
  // Y.DAT does not exist, so this result also shows that the busy file number is noticed before
  // the missing file.
  EXPECT_EQ(Open(1, kModeInput, "Y.DAT"), Code(ErrorCode::FileAlreadyOpen));
  EXPECT_EQ(Open(2, kModeOutput, "x.dat"), Code(ErrorCode::FileAlreadyOpen));
  EXPECT_EQ(Open(2, kModeAppend, "X.DAT"), Code(ErrorCode::FileAlreadyOpen));
  ASSERT_EQ(Close(1), 0);
  // Two input opens of one file are allowed; an output open of it is not.
  ASSERT_EQ(Open(1, kModeInput, "X.DAT"), 0);
  EXPECT_EQ(Open(2, kModeInput, "X.DAT"), 0);
  EXPECT_EQ(Open(3, kModeOutput, "X.DAT"), Code(ErrorCode::FileAlreadyOpen));
  // Random mode is let through although two input opens of the same file are still active.
  EXPECT_EQ(Open(3, kModeRandom, "X.DAT"), 0);
}

// Both files are still open when the directory is listed, so they are created by the open and not
// by the close.
TEST_F(FileOpen, AppendAndRandomCreateAMissingFile) {
  EXPECT_EQ(Open(1, kModeAppend, "A.DAT"), 0);
  EXPECT_EQ(Open(2, kModeRandom, "R.DAT"), 0);
  EXPECT_EQ(List(), (std::vector<std::string>{"A.DAT", "R.DAT"}));
}

TEST_F(FileOpen, FindsHostFilesByCaseAndByTheirShortForm) {
  Write("readme.txt", "lower\r\n");
  Write("Quarterly Report.dat", "long\r\n");
  ASSERT_EQ(Open(1, kModeInput, "README.TXT"), 0);
  EXPECT_EQ(Get(1, 5), "lower");
  // "Quarterly Report" cut to eight characters is QUARTERL, which is how the short name finds the
  // long host file.
  ASSERT_EQ(Open(2, kModeInput, "quarterl.dat"), 0);
  EXPECT_EQ(Get(2, 4), "long");
  // A new file takes the interpreter's upper-case name; an existing one
  // keeps its host name when rewritten.
  ASSERT_EQ(Open(3, kModeOutput, "new.txt"), 0);
  // The input open of readme.txt has to end first, or the output open below would report
  // FileAlreadyOpen.
  ASSERT_EQ(Close(1), 0);
  ASSERT_EQ(Open(1, kModeOutput, "ReadMe.Txt"), 0);
  ASSERT_EQ(Close(0), 0);
  io::CloseAll(*in);
  EXPECT_EQ(List(), (std::vector<std::string>{"NEW.TXT", "Quarterly Report.dat", "readme.txt"}));
  // Nothing was put into the reopened file, so its old text is gone and just the end-of-file byte
  // 1Ah is left.
  EXPECT_EQ(Read("readme.txt"), "\x1a");
}

// Opening a directory fails after the name has been accepted. The table entry, the free memory and
// the opening field must then all be as they were before.
TEST_F(FileOpen, ABlockCutShortByAnErrorIsReleased) {
  MakeDir("SUB");
  uint16_t free_before = BytesFree();
  EXPECT_EQ(Open(1, kModeInput, "SUB"), Code(ErrorCode::PathFileAccessError));
  EXPECT_EQ(Block(1), 0);
  EXPECT_EQ(BytesFree(), free_before);
  EXPECT_EQ(in->streams.files.opening, 0);
}

using ChainedBlocks = FilesFixture;

// A sequential file takes 194 bytes and a random file adds its record length, here 194 + 40 = 234.
// The stack limit stays put while the string top drops by the size of the block.
TEST_F(ChainedBlocks, OpeningTakesRoomBelowTheStackAndClosingGivesItBack) {
  uint16_t free_before = BytesFree();
  uint16_t top = in->StringTop();
  ASSERT_EQ(Open(1, kModeOutput, "A.DAT"), 0);
  EXPECT_EQ(BytesFree(), free_before - 194);
  // The block fills the bytes from top - 193 to top, and the address in the table points 6 bytes
  // past its start.
  EXPECT_EQ(Block(1), top + 1 - 194 + 6);
  EXPECT_EQ(in->StringTop(), top - 194);
  EXPECT_EQ(in->StackLimit(), top + 2);
  ASSERT_EQ(Open(2, kModeRandom, "B.DAT", 40), 0);
  EXPECT_EQ(BytesFree(), free_before - 194 - 234);
  io::Fcb b = File(2);
  // Links run from the newest block to the oldest, and 0 ends the chain.
  EXPECT_EQ(b.Word(io::fcb::kNextBlock), Block(1));
  EXPECT_EQ(File(1).Word(io::fcb::kNextBlock), 0);
  EXPECT_EQ(b.Word(io::fcb::kRandomRecordLength), 40);
  EXPECT_EQ(b.file_number(), 2);
  ASSERT_EQ(Open(3, kModeOutput, "C.DAT"), 0);

  // Closing the oldest block moves the newer ones up; they keep working.
  ASSERT_EQ(Put(2, "R"), 0);
  ASSERT_EQ(Put(3, "third"), 0);
  ASSERT_EQ(Close(1), 0);
  // Block 2 has moved up by the 194 bytes of block 1. Addresses taken before a close are therefore
  // stale, and the checks below fetch the blocks again.
  EXPECT_EQ(Block(2), top + 1 - 234 + 6);
  EXPECT_EQ(File(3).Word(io::fcb::kNextBlock), Block(2));
  EXPECT_EQ(File(2).Word(io::fcb::kNextBlock), 0);
  EXPECT_EQ(File(2).Byte(io::fcb::kRecordBuffer), 'R');
  ASSERT_EQ(Put(3, " file"), 0);
  io::CloseAll(*in);
  EXPECT_EQ(BytesFree(), free_before);
  EXPECT_EQ(in->StringTop(), top);
  EXPECT_EQ(Read("C.DAT"), "third file\x1a");
}

// Opening for input already reads the first 128 of the 300 bytes, so the counts and the buffer are
// filled before the program asks for anything.
TEST_F(ChainedBlocks, BlockImageAfterOpening) {
  Write("IN.DAT", std::string(300, 'x'));
  ASSERT_EQ(Open(7, kModeInput, "in.dat"), 0);
  io::Fcb f = File(7);
  EXPECT_EQ(f.mode(), kModeInput);
  // The file number sits in the 6 bytes ahead of the address that Block returns, hence the
  // negative offset.
  EXPECT_EQ(f.Byte(-5), 7);
  EXPECT_EQ(f.Byte(io::fcb::kDrive), 'X' - 'A' + 1);
  EXPECT_EQ(std::memcmp(&f.Byte(io::fcb::kName), "IN      DAT", 11), 0);
  EXPECT_EQ(f.Word(io::fcb::kRecordLength), 128);
  EXPECT_EQ(f.Long(io::fcb::kFileSize), 300u);
  // DOS keeps handles 0 to 4 for the standard devices.
  EXPECT_GE(f.Word(io::fcb::kHandle), 5);
  EXPECT_EQ(f.Word(io::fcb::kValidCount), 128);
  EXPECT_EQ(f.Byte(io::fcb::kCharDevice), 0);
  EXPECT_EQ(f.Word(io::fcb::kBufferCount), 1);
  EXPECT_EQ(f.Byte(io::fcb::kPending), 128);
  EXPECT_EQ(f.Byte(io::fcb::kDeviceNumber), 0);
  EXPECT_EQ(f.Byte(io::fcb::kWidth), 255);
  EXPECT_EQ(f.Byte(io::fcb::kColumn), 0);
  EXPECT_EQ(f.Byte(io::fcb::kBuffer), 'x');
  EXPECT_EQ(io::FileVarptr(*in, 7), Block(7));
  EXPECT_THROW(io::FileVarptr(*in, 6), BasicError);
}

// Three refusals are told apart: 7 is a usable number with no file open, 0 is no file number, and
// 256 does not fit a byte.
TEST_F(ChainedBlocks, CloseOfAFileNotOpenDoesNothing) {
  EXPECT_EQ(Close(7), 0);
  EXPECT_EQ(Try([&] { io::RequireOpenFile(*in, 7); }), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Try([&] { io::RequireOpenFile(*in, 0); }), Code(ErrorCode::BadFileNumber));
  EXPECT_EQ(Try([&] { io::RequireOpenFile(*in, 256); }), Code(ErrorCode::IllegalFunctionCall));
}

class FixedBlocks : public FilesFixture {
 protected:
  // Calls DosScratch::SetUp directly, passing over FilesFixture, so that the interpreter is
  // started here with its own switches.
  void SetUp() override {
    DosScratch::SetUp();
    Start({"-I", "-F:2", "-S:64"});
  }
};

TEST_F(FixedBlocks, SlotsLieBelowTheProgramText) {
  // Each slot has room for the largest record allowed by -S:64, so it takes 194 + 64 = 258 bytes
  // whatever the mode of the file.
  uint16_t slot = 194 + 64;
  uint16_t free_before = BytesFree();
  ASSERT_EQ(Open(2, kModeOutput, "A.DAT"), 0);
  EXPECT_EQ(BytesFree(), free_before);
  // -F:2 gives three slots, numbered 0 to 2. They end just before the zero byte ahead of the
  // program, which accounts for the extra 1.
  uint16_t base = static_cast<uint16_t>(in->TextStart() - 3 * slot - 1);
  EXPECT_EQ(Block(2), base + 2 * slot + 6);
  EXPECT_EQ(Open(3, kModeOutput, "B.DAT"), Code(ErrorCode::BadFileNumber));
  // One byte more than the 64 that the slot can hold.
  EXPECT_EQ(Open(1, kModeRandom, "R.DAT", 65), Code(ErrorCode::IllegalFunctionCall));
  ASSERT_EQ(Close(2), 0);
  EXPECT_EQ(Block(2), 0);
}

// The last slot's record buffer ends just before the zero byte that
// precedes the program: filling the record must not touch that byte.
TEST_F(FixedBlocks, AFullRecordInTheLastSlotLeavesTheProgramWhole) {
  ASSERT_EQ(Open(2, kModeRandom, "R.DAT", 64), 0);
  ASSERT_EQ(Put(2, std::string(64, 'r')), 0);
  EXPECT_EQ(in->data[in->TextStart() - 1], 0);
  // Offset 63 is the last byte of the record, directly below the zero byte checked above; one more
  // character has to be refused.
  EXPECT_EQ(File(2).Byte(io::fcb::kRecordBuffer + 63), 'r');
  EXPECT_EQ(Put(2, "r"), Code(ErrorCode::FieldOverflow));
}

}  // namespace
}  // namespace zz::testing
