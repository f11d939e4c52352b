// A print job interrupted by SIGTERM or SIGHUP is still printed whole: the
// bytes the printer layer holds reach the file, and a print command gets
// its input closed and is waited for before the process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child_session.h"

namespace zz::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class PrintJobSignal : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zz_lpt_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs a program that prints, says READY on the console and waits for
  // input (which shows the console's output); the signal comes once READY
  // is seen.
  void PrintAndSignal(HostSetup setup, const std::string& program) {
    session_.Start(std::move(setup));
    session_.Type(program + "RUN\n");
    ASSERT_TRUE(session_.ReadUntil("READY")) << session_.transcript();
    ASSERT_EQ(kill(session_.pid(), GetParam()), 0);
    int status = session_.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
  }

  std::string dir_;
  ChildSession session_;
};

std::string Lines(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + " \r\n";
  return s;
}

TEST_P(PrintJobSignal, ACommandGetsTheWholeJob) {
  HostSetup setup;
  setup.printer_targets[0] = "|cat > " + dir_ + "/job.txt";
  PrintAndSignal(std::move(setup),
                 "10 FOR I=1 TO 300:LPRINT \"line\";I:NEXT\n"
                 "20 LPRINT \"no line end yet\";\n"
                 "30 INPUT \"READY\";A$\n");
  // The command has ended: the interpreter waited for it.
  EXPECT_EQ(ReadFile(dir_ + "/job.txt"), Lines(300) + "no line end yet");
}

TEST_P(PrintJobSignal, AFileGetsWhatWasHeldBack) {
  HostSetup setup;
  setup.printer_targets[1] = dir_ + "/lpt2.txt";
  PrintAndSignal(std::move(setup),
                 "10 OPEN \"O\",#1,\"LPT2:\"\n"
                 "20 PRINT #1,\"held\";\n"
                 "30 INPUT \"READY\";A$\n");
  EXPECT_EQ(ReadFile(dir_ + "/lpt2.txt"), "held");
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintJobSignal, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace zz::testing
