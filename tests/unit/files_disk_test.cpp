// Disk files: buffers, LOC/LOF/EOF, the byte 26 at the end, append,
// host character devices, and a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "files_fixture.h"
#include "io/file_safety.h"

namespace zz::testing {
namespace {

using DiskFiles = FilesFixture;

TEST_F(DiskFiles, OutputEndsWithOneByte26) {
  ASSERT_EQ(Open(1, kModeOutput, "OUT.TXT"), 0);
  ASSERT_EQ(Put(1, "HELLO\r\n"), 0);
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(Read("OUT.TXT"), "HELLO\r\n\x1a");
  // An empty output file holds only the byte 26.
  ASSERT_EQ(Open(1, kModeOutput, "EMPTY.TXT"), 0);
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(Read("EMPTY.TXT"), "\x1a");
}

TEST_F(DiskFiles, AppendOverwritesTheOldEndByte) {
  ASSERT_EQ(Open(1, kModeOutput, "LOG.TXT"), 0);
  ASSERT_EQ(Put(1, "ONE\r\n"), 0);
  ASSERT_EQ(Close(1), 0);
  ASSERT_EQ(Open(1, kModeAppend, "LOG.TXT"), 0);
  EXPECT_EQ(File(1).mode(), kModeOutput);
  EXPECT_EQ(Lof(1), 6u);
  ASSERT_EQ(Put(1, "TWO\r\n"), 0);
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(Read("LOG.TXT"), "ONE\r\nTWO\r\n\x1a");
  // A file without a byte 26 is continued at its end; the scan for it only
  // looks at the last 128 bytes.
  std::string long_text = "\x1a" + std::string(200, 'a');
  Write("RAW.TXT", long_text);
  ASSERT_EQ(Open(1, kModeAppend, "RAW.TXT"), 0);
  ASSERT_EQ(Put(1, "b"), 0);
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(Read("RAW.TXT"), long_text + "b\x1a");
}

TEST_F(DiskFiles, ReadingStopsAtAByte26) {
  Write("DATA.TXT", "AB\x1a" "CD");
  ASSERT_EQ(Open(1, kModeInput, "DATA.TXT"), 0);
  EXPECT_FALSE(Eof(1));
  EXPECT_EQ(Get(1, 10), "AB");
  EXPECT_TRUE(Eof(1));
  // Every later read reports the end too; a numbered file's end is an error.
  EXPECT_EQ(Get(1, 10), "");
  EXPECT_EQ(Try([&] {
              in->streams.current_file = Block(1);
              io::GetCharOrEnd(*in);
            }),
            Code(ErrorCode::InputPastEnd));
}

TEST_F(DiskFiles, EofAcrossBuffers) {
  Write("E.TXT", "");
  Write("F.TXT", std::string(128, 'f'));
  ASSERT_EQ(Open(1, kModeInput, "E.TXT"), 0);
  EXPECT_TRUE(Eof(1));
  ASSERT_EQ(Open(2, kModeInput, "F.TXT"), 0);
  EXPECT_EQ(Get(2, 127).size(), 127u);
  EXPECT_FALSE(Eof(2));
  EXPECT_EQ(Get(2, 1), "f");
  // The test reads the next (empty) buffer to decide.
  EXPECT_TRUE(Eof(2));
  EXPECT_EQ(Loc(2), 2);
  ASSERT_EQ(Open(3, kModeOutput, "G.TXT"), 0);
  EXPECT_EQ(Try([&] { Eof(3); }), Code(ErrorCode::BadFileMode));
}

TEST_F(DiskFiles, LocCountsBuffersAndLofGrowsWhileBuffering) {
  ASSERT_EQ(Open(1, kModeOutput, "L.TXT"), 0);
  EXPECT_EQ(Loc(1), 0);
  ASSERT_EQ(Put(1, "12345"), 0);
  EXPECT_EQ(Lof(1), 5u);
  EXPECT_EQ(Read("L.TXT"), "");
  ASSERT_EQ(Put(1, std::string(295, 'x')), 0);
  EXPECT_EQ(Loc(1), 2);
  EXPECT_EQ(Lof(1), 300u);
  EXPECT_EQ(Read("L.TXT").size(), 256u);
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(Read("L.TXT").size(), 301u);

  ASSERT_EQ(Open(1, kModeInput, "L.TXT"), 0);
  EXPECT_EQ(Loc(1), 1);
  EXPECT_EQ(Lof(1), 301u);
  EXPECT_EQ(Get(1, 300).size(), 300u);
  EXPECT_EQ(Loc(1), 3);
}

// Every character moves the block's fields, whichever path takes it: the
// buffer index, the pending and remaining counts, the position, the size
// and the column, and a buffer goes to the host exactly when it is full
// (at the record length when a program has POKEd it lower).
TEST_F(DiskFiles, EachCharacterStepsTheBlock) {
  ASSERT_EQ(Open(1, kModeOutput, "STEP.TXT"), 0);
  io::Fcb f = File(1);
  for (uint32_t n = 1; n <= 300; ++n) {
    ASSERT_EQ(Put(1, n % 50 == 0 ? "\r" : "w"), 0);
    uint32_t in_buffer = n % 128;
    EXPECT_EQ(f.Word(io::fcb::kBufferIndex), in_buffer) << n;
    // The open leaves the count at 1 until the first buffer is written.
    EXPECT_EQ(f.Byte(io::fcb::kPending), n < 128 ? n + 1 : in_buffer) << n;
    EXPECT_EQ(f.Long(io::fcb::kPosition), n) << n;
    EXPECT_EQ(f.Long(io::fcb::kFileSize), n) << n;
    EXPECT_EQ(f.Byte(io::fcb::kColumn), n % 50) << n;
    EXPECT_EQ(Read("STEP.TXT").size(), n - in_buffer) << n;
  }
  f.SetWord(io::fcb::kRecordLength, 50);
  ASSERT_EQ(Put(1, std::string(5, 'v')), 0);  // 44 + 5 in the buffer
  EXPECT_EQ(Read("STEP.TXT").size(), 256u);
  ASSERT_EQ(Put(1, "v"), 0);
  EXPECT_EQ(Read("STEP.TXT").size(), 306u);
  EXPECT_EQ(f.Word(io::fcb::kBufferIndex), 0);
  ASSERT_EQ(Close(1), 0);

  std::string text = std::string(200, 'r') + "\x1a" + "tail";
  Write("STEP.TXT", text);
  ASSERT_EQ(Open(1, kModeInput, "STEP.TXT"), 0);
  f = File(1);
  for (uint32_t n = 1; n <= 200; ++n) {
    ASSERT_EQ(Get(1, 1), "r");
    uint32_t in_buffer = (n - 1) % 128 + 1;
    uint32_t valid = n <= 128 ? 128 : uint32_t(text.size()) - 128;
    EXPECT_EQ(f.Word(io::fcb::kBufferIndex), in_buffer) << n;
    EXPECT_EQ(f.Byte(io::fcb::kBytesLeft), valid - in_buffer) << n;
    EXPECT_EQ(f.Long(io::fcb::kPosition), n) << n;
    EXPECT_EQ(Loc(1), n <= 128 ? 1 : 2) << n;
  }
  // The byte 26 ends the data for good, even with bytes after it.
  EXPECT_EQ(Get(1, 10), "");
  EXPECT_EQ(f.Byte(io::fcb::kPending), 0);
  EXPECT_EQ(f.Byte(io::fcb::kBytesLeft), 0);
  EXPECT_TRUE(Eof(1));
}

TEST_F(DiskFiles, ColumnFollowsPrintableCharacters) {
  ASSERT_EQ(Open(1, kModeOutput, "C.TXT"), 0);
  ASSERT_EQ(Put(1, "ABC\x07"), 0);
  EXPECT_EQ(File(1).Byte(io::fcb::kColumn), 3);
  in->streams.current_file = Block(1);
  EXPECT_EQ(io::OutputColumn(*in), 3);
  EXPECT_EQ(io::OutputWidth(*in), 255);
  ASSERT_EQ(Put(1, "\r\n"), 0);
  EXPECT_EQ(File(1).Byte(io::fcb::kColumn), 0);
}

TEST_F(DiskFiles, PushedBackCharacterComesFirst) {
  Write("P.TXT", "XY");
  ASSERT_EQ(Open(1, kModeInput, "P.TXT"), 0);
  in->streams.current_file = Block(1);
  EXPECT_EQ(io::GetChar(*in), 'X');
  io::UngetChar(*in, 'X');
  EXPECT_FALSE(Eof(1));
  EXPECT_EQ(Get(1, 5), "XY");
}

TEST_F(DiskFiles, WrongDirectionIsBadFileMode) {
  ASSERT_EQ(Open(1, kModeOutput, "O.TXT"), 0);
  EXPECT_EQ(Try([&] {
              in->streams.current_file = Block(1);
              io::GetChar(*in);
            }),
            Code(ErrorCode::BadFileMode));
  in->streams.current_file = io::kPrinterStream;
  EXPECT_THROW(io::GetChar(*in), BasicError);
  in->streams.current_file = io::kConsoleStream;
}

TEST_F(DiskFiles, NulIsACharacterDeviceThatSwallowsEverything) {
  ASSERT_EQ(Open(1, kModeOutput, "NUL"), 0);
  io::Fcb f = File(1);
  EXPECT_EQ(f.Byte(io::fcb::kCharDevice), 0x80);
  EXPECT_EQ(f.Word(io::fcb::kRecordLength), 1);
  ASSERT_EQ(Put(1, "discarded"), 0);
  EXPECT_EQ(Loc(1), 9);
  ASSERT_EQ(Close(1), 0);
  ASSERT_EQ(Open(1, kModeInput, "C:/dev/null"), 0);
  EXPECT_EQ(File(1).Word(io::fcb::kBufferIndex), 0xFFFF);
  EXPECT_TRUE(Eof(1));
  EXPECT_TRUE(List().empty());
}

TEST_F(DiskFiles, FullCharacterDeviceIsDeviceIoError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(Open(1, kModeOutput, "C:/dev/full"), 0);
  EXPECT_EQ(Put(1, "x"), Code(ErrorCode::DeviceIoError));
  // The block stays, closed: its number reads "Bad file mode" until CLOSE.
  EXPECT_EQ(File(1).mode(), 0);
  EXPECT_EQ(Put(1, "y"), Code(ErrorCode::BadFileMode));
  EXPECT_EQ(Open(1, kModeOutput, "OTHER"), Code(ErrorCode::FileAlreadyOpen));
  uint16_t before = BytesFree();
  ASSERT_EQ(Close(1), 0);
  EXPECT_EQ(BytesFree(), before + 194);
}

// A file-size limit runs a regular file out of room part-way through a
// buffer, as a full disk does. Run in a child, where the limit can be set.
TEST_F(DiskFiles, FullDiskIsReportedAndTheOtherFilesAreStillClosed) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    if (Open(2, kModeOutput, "KEPT.TXT") != 0 || Put(2, "kept") != 0) _exit(10);
    rlimit limit{200, 200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    if (Open(1, kModeOutput, "FULL.TXT") != 0) _exit(12);
    if (Put(1, std::string(128, 'a')) != 0) _exit(13);
    if (Put(1, std::string(128, 'b')) != Code(ErrorCode::DiskFull)) _exit(14);
    if (File(1).mode() != 0 || Put(1, "c") != Code(ErrorCode::BadFileMode)) _exit(15);
    int code = Try([&] { io::CloseAll(*in); });
    if (code != 0) _exit(16);
    if (Block(1) != 0 || Block(2) != 0) _exit(17);
    _exit(0);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read("FULL.TXT"), std::string(128, 'a') + std::string(72, 'b'));
  EXPECT_EQ(Read("KEPT.TXT"), "kept\x1a");
}

// A full disk while closing: the file's last buffer does not fit. CloseAll
// still closes every other file and then reports it.
TEST_F(DiskFiles, FullDiskAtCloseDoesNotStopCloseAll) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    if (Open(1, kModeOutput, "A.TXT") != 0 || Put(1, "first") != 0) _exit(12);
    if (Open(2, kModeOutput, "B.TXT") != 0 || Put(2, std::string(120, 'b')) != 0) _exit(13);
    if (Open(3, kModeOutput, "C.TXT") != 0 || Put(3, "third") != 0) _exit(14);
    int code = Try([&] { io::CloseAll(*in); });
    if (code != Code(ErrorCode::DiskFull)) _exit(15);
    if (Block(1) != 0 || Block(2) != 0 || Block(3) != 0) _exit(16);
    _exit(0);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read("A.TXT"), "first\x1a");
  EXPECT_EQ(Read("C.TXT"), "third\x1a");
  EXPECT_EQ(Read("B.TXT"), std::string(100, 'b'));
}

TEST_F(DiskFiles, EmergencyCloseWritesPendingBytesAndTheEndByte) {
  ASSERT_EQ(Open(1, kModeOutput, "SIG.TXT"), 0);
  ASSERT_EQ(Put(1, std::string(200, 's')), 0);
  ASSERT_EQ(Open(2, kModeInput, "SIG.TXT"), 0);
  ASSERT_EQ(Open(3, kModeOutput, "NUL"), 0);
  ASSERT_EQ(Put(3, "n"), 0);
  io::EmergencyCloseFiles(*in);
  EXPECT_EQ(Read("SIG.TXT"), std::string(200, 's') + "\x1a");
}

TEST_F(DiskFiles, RandomOpenKeepsTheRecordBuffer) {
  ASSERT_EQ(Open(1, kModeRandom, "R.DAT", 10), 0);
  io::Fcb f = File(1);
  EXPECT_EQ(f.Word(io::fcb::kRecordLength), 10);
  EXPECT_EQ(f.Word(io::fcb::kRandomRecordLength), 10);
  EXPECT_EQ(f.Word(io::fcb::kHeaderSize - 10), f.Word(-4));  // block size in the header
  EXPECT_EQ(f.Word(-4), 194 + 10);
  ASSERT_EQ(Put(1, "0123456789"), 0);
  EXPECT_EQ(f.Word(io::fcb::kRecordBytesWritten), 10);
  EXPECT_EQ(Lof(1), 10u);
  EXPECT_EQ(Put(1, "X"), Code(ErrorCode::FieldOverflow));
  EXPECT_EQ(Open(2, kModeRandom, "S.DAT", 0x8000), Code(ErrorCode::IllegalFunctionCall));
}

}  // namespace
}  // namespace zz::testing
