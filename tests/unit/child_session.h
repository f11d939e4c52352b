// A whole interpreter session in a child process with the real host layer
// and the signal handlers installed, typed through a pipe and read back
// through another, for the tests of what reaches a printer or a serial
// peer when the process is ended or the peer acts, and of signals reaching
// a batch run. Synchronisation is on the transcript: ReadUntil waits for
// text, never for a time.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/interpreter.h"
#include "io/file_safety.h"
#include "platform/host_io.h"

namespace zz::testing {

// What counts as a hung child, for the reads that wait on it: a guard
// against a test that never ends, far beyond any wait on a loaded machine.
enum class HangGuard {
  kMinuteOfWaiting,  // a minute in one read, however much the child says
  kMinuteOfSilence,  // a minute with no output (long streams of output)
};

class ChildSession {
 public:
  explicit ChildSession(HangGuard guard = HangGuard::kMinuteOfWaiting) : guard_(guard) {}
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;
  ~ChildSession() { Stop(); }

  // Ends the child, if it still runs, and the pipes.
  void Stop() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    input_ = output_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // `prepare` runs in the child before the interpreter starts (to change
  // directory, or to fill in the host setup).
  // `tail` is the interpreter's command tail (options such as -C:64).
  void Start(HostSetup setup, const std::function<void()>& prepare = {}, std::string tail = {}) {
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      // What the host layer says on standard error (a pty's name, the
      // listening port) is read with the console's output.
      dup2(from_child[1], 2);
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
      if (prepare) prepare();
      int status;
      {
        platform::ProcessHostIo host;
        Interpreter in(host, std::move(setup));
        io::InstallFileSafety(in);
        status = in.Run(std::string_view(tail));
        io::RemoveFileSafety();
      }
      _exit(status);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }

  void Type(const std::string& text) {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void EndInput() {
    close(input_);
    input_ = -1;
  }

  // Reads until `text` has appeared after `from` (true) or the output
  // ended or the child counts as hung.
  bool ReadUntil(const std::string& text, size_t from = 0) {
    return ReadUntil([&](const std::string& t) { return t.find(text, from) != std::string::npos; });
  }
  // Reads until `done(transcript)` holds (true) or the output ended or the
  // child counts as hung.
  bool ReadUntil(const std::function<bool(const std::string&)>& done) {
    int waited = 0;
    while (!done(transcript_) && waited < kHungPolls) {
      size_t before = transcript_.size();
      if (!ReadSome(kPollMs)) break;
      bool quiet = transcript_.size() == before;
      waited = quiet || guard_ == HangGuard::kMinuteOfWaiting ? waited + 1 : 0;
    }
    return done(transcript_);
  }
  // Reads what arrives within `ms` milliseconds; false at the end of output.
  bool ReadSome(int ms) {
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return true;
    char buffer[4096];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    transcript_.append(buffer, static_cast<size_t>(got));
    return true;
  }
  // Reads until the output ends (or the child counts as hung).
  void ReadToEnd() {
    ReadUntil([](const std::string&) { return false; });
  }
  // Waits for the child to end; its wait status.
  int Wait() {
    int status = 0;
    if (pid_ > 0) {
      EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
      pid_ = -1;
    }
    return status;
  }

  pid_t pid() const { return pid_; }
  const std::string& transcript() const { return transcript_; }

 private:
  static constexpr int kPollMs = 100;
  static constexpr int kHungPolls = 600;  // a minute

  HangGuard guard_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string transcript_;
};

}  // namespace zz::testing
