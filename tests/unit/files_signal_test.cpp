// Termination signals: a program killed while it runs leaves every open
// output file with all it wrote and its byte 26; a signal that arrives while
// a buffer is being written waits for the write to finish.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/statement_loop.h"
#include "files_fixture.h"
#include "io/file_safety.h"

namespace zz::testing {
namespace {

using FileSafety = FilesFixture;

class KilledWhileRunning : public FilesFixture, public ::testing::WithParamInterface<int> {};

TEST_P(KilledWhileRunning, FlushesAndClosesEveryOutputFile) {
  int sig = GetParam();
  // The child writes one byte here once every file is open, just before
  // the program starts.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    // A shell may start tests with the interrupt key ignored.
    signal(sig, SIG_DFL);
    io::InstallFileSafety(*in);
    if (Open(1, io::kModeOutput, "ONE.TXT") != 0 || Put(1, std::string(200, '1')) != 0) _exit(10);
    if (Open(2, io::kModeOutput, "TWO.TXT") != 0 || Put(2, "two") != 0) _exit(11);
    if (Open(3, io::kModeInput, "ONE.TXT") != 0) _exit(12);
    if (Open(4, io::kModeRandom, "R.DAT") != 0) _exit(13);
    core::EnterLine(*in, "10 GOTO 10");
    in->exec.text_pointer = static_cast<uint16_t>(in->TextStart() - 1);
    if (write(ready[1], "r", 1) != 1) _exit(15);
    try {
      core::RunStatements(*in);
    } catch (...) {
    }
    _exit(14);
  }
  close(ready[1]);
  // Whether the signal finds the GOTO loop running or just about to, every
  // file is open and holds what was written to it.
  char byte = 0;
  ssize_t got = read(ready[0], &byte, 1);
  close(ready[0]);
  int status;
  if (got != 1) {
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    FAIL() << "the child ended before it was ready, status " << status;
  }
  ASSERT_EQ(kill(pid, sig), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(Read("ONE.TXT"), std::string(200, '1') + "\x1a");
  EXPECT_EQ(Read("TWO.TXT"), "two\x1a");
  EXPECT_EQ(Read("R.DAT"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, KilledWhileRunning, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

TEST_F(FileSafety, ASignalDuringABufferChangeWaitsForIt) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    io::InstallFileSafety(*in);
    if (Open(1, io::kModeOutput, "LATE.TXT") != 0 || Put(1, "before") != 0) _exit(10);
    {
      io::FileSafetyGuard busy;
      raise(SIGTERM);
      // Still here: the signal waits for the change to end.
      if (Put(1, " during") != 0) _exit(11);
    }
    _exit(12);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Read("LATE.TXT"), "before during\x1a");
}

}  // namespace
}  // namespace zz::testing
