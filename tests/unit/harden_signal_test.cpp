// Signals reaching a whole batch run (standard input and output are pipes,
// the interpreter runs in a child process with the real host layer):
// SIGINT is Break, also while the run waits for redirected input, and the
// run goes on reading its input afterwards; SIGTERM and SIGHUP in the
// middle of a stream of writes leave the file with every byte written
// before the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "child_session.h"
#include "dos_scratch.h"

namespace zz::testing {
namespace {

// A batch run of the interpreter in a child process, fed and read through
// pipes. The scratch drive X: is the child's current drive. A run that
// keeps writing is alive: only a minute of silence counts as hung.
class BatchRun : public DosScratch {
 protected:
  void Start() { session_.Start(HostSetup{}); }
  void TearDown() override {
    session_.Stop();
    DosScratch::TearDown();
  }
  void Type(const std::string& text) { session_.Type(text); }
  bool ReadUntil(const std::string& text, size_t from = 0) { return session_.ReadUntil(text, from); }
  const std::string& transcript() const { return session_.transcript(); }

  ChildSession session_{HangGuard::kMinuteOfSilence};
};

TEST_F(BatchRun, InterruptIsBreakAndTheRunGoesOnWithItsInput) {
  Start();
  // An endless loop that keeps writing: seeing its output (past the host's
  // 8 KB buffer) means the program runs, and the loop being one line, the
  // Break can only name that line.
  std::string stars(250, '*');
  Type("20 J=J+1: PRINT STRING$(250,\"*\"): GOTO 20\nRUN\n");
  ASSERT_TRUE(ReadUntil(stars));
  ASSERT_EQ(kill(session_.pid(), SIGINT), 0);
  ASSERT_TRUE(ReadUntil("Break in 20\r\nOk\xff\r\n"));
  // Stopped, not ended: the variables are there, CONT goes on, and the
  // run reads the rest of its input.
  Type("PRINT J>0\nCONT\n");
  ASSERT_TRUE(ReadUntil("CONT\r\n" + stars));
  ASSERT_EQ(kill(session_.pid(), SIGINT), 0);
  ASSERT_TRUE(ReadUntil("Break in 20\r\nOk\xff\r\n", transcript().find("CONT\r\n")));
  Type("PRINT \"AFTER\"\n");
  session_.EndInput();
  session_.ReadToEnd();
  int status = session_.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Whole lines of stars before each Break, then the stop as STOP shows it.
  std::string line = stars + "\r\n";
  size_t first = transcript().find("Break");
  ASSERT_NE(first, std::string::npos);
  ASSERT_GE(first, line.size());
  EXPECT_EQ(transcript().substr(first - line.size(), line.size()), line);
  size_t cont = transcript().find("CONT\r\n");
  ASSERT_NE(cont, std::string::npos);
  EXPECT_EQ(transcript().substr(first, cont + 6 - first),
            "Break in 20\r\nOk\xff\r\nPRINT J>0\r\n-1 \r\nOk\xff\r\nCONT\r\n");
  size_t last = transcript().rfind(line);
  ASSERT_GT(last, cont);
  EXPECT_EQ(transcript().substr(last + line.size()),
            "Break in 20\r\nOk\xff\r\nPRINT \"AFTER\"\r\nAFTER\r\nOk\xff\r\n");
}

TEST_F(BatchRun, InterruptEndsAWaitForRedirectedInput) {
  Start();
  // The pipe stays open and silent: INPUT waits in a blocking read.
  Type("10 PRINT \"ASK\": INPUT A: PRINT \"NOT HERE\"\nRUN\n");
  ASSERT_TRUE(ReadUntil("ASK\r\n? "));
  ASSERT_EQ(kill(session_.pid(), SIGINT), 0);
  ASSERT_TRUE(ReadUntil("Break in 10\r\nOk\xff\r\n"));
  Type("PRINT 7\n");
  session_.EndInput();
  session_.ReadToEnd();
  int status = session_.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  size_t ask = transcript().find("ASK\r\n? ");
  ASSERT_NE(ask, std::string::npos);
  EXPECT_EQ(transcript().substr(ask), "ASK\r\n? \r\nBreak in 10\r\nOk\xff\r\nPRINT 7\r\n 7 \r\nOk\xff\r\n");
}

class KilledMidWrite : public BatchRun, public ::testing::WithParamInterface<int> {};

// The records " 1 \r\n", " 2 \r\n", ... as PRINT # writes them.
std::string Records(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += " " + std::to_string(i) + " \r\n";
  return s;
}

TEST_P(KilledMidWrite, TheFileHoldsEverythingWrittenBeforeTheSignal) {
  int sig = GetParam();
  Start();
  // Each record reaches the file before its number is shown on the
  // console, so every number seen here was written before the signal.
  // A second file fills its buffers in another rhythm.
  Type(
      "10 OPEN \"O\",1,\"LOG.TXT\": OPEN \"O\",2,\"ODD.TXT\"\n"
      "20 I=I+1: PRINT #1, I: IF I/7 = INT(I/7) THEN PRINT #2, I;\n"
      "30 IF I/50 = INT(I/50) THEN PRINT \"#\";I\n"
      "40 GOTO 20\nRUN\n");
  int seen = 0;
  auto counted_far_enough = [&seen](const std::string& t) {
    size_t end = t.rfind(" \r\n");
    size_t mark = end == std::string::npos ? end : t.rfind("# ", end);
    if (mark != std::string::npos) seen = std::atoi(t.c_str() + mark + 2);
    return seen >= 5000;
  };
  ASSERT_TRUE(session_.ReadUntil(counted_far_enough)) << transcript().substr(0, 400);
  ASSERT_EQ(kill(session_.pid(), sig), 0);
  int status = session_.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);

  std::string log = Read("LOG.TXT");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\x1a');
  log.pop_back();
  // Everything up to the last record shown, then records in order up to
  // the moment of the signal (the last one perhaps cut short).
  std::string expected = Records(1, seen);
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  int last = seen + static_cast<int>(log.size() - expected.size()) / 5 + 2;
  expected = Records(1, last);
  ASSERT_LE(log.size(), expected.size());
  EXPECT_EQ(log, expected.substr(0, log.size()));

  std::string odd = Read("ODD.TXT");
  ASSERT_FALSE(odd.empty());
  EXPECT_EQ(odd.back(), '\x1a');
  odd.pop_back();
  std::string multiples;
  for (int i = 7; multiples.size() < odd.size() + 16; i += 7) multiples += " " + std::to_string(i) + " ";
  EXPECT_EQ(odd, multiples.substr(0, odd.size()));
  std::string shown = " " + std::to_string(seen / 7 * 7) + " ";
  EXPECT_GE(odd.size(), multiples.find(shown) + shown.size());
}

INSTANTIATE_TEST_SUITE_P(Harden, KilledMidWrite, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace zz::testing
