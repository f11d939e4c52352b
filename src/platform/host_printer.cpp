/*
 * Carries one printer's output to a file or to a shell command that takes each job on its standard
 * input. A job opens with the first byte sent, and an open fd_ is the mark of a job in progress.
 * Bytes gather in buffer_ and go out at a line feed, a form feed or a full buffer. Ending a job
 * flushes, closes the descriptor and, for a command, waits for it to finish; changing the target
 * ends the current job first.
 */
#include "platform/host_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>

extern char** environ;

namespace zz::platform {

namespace {

// Writes all of it; a command that has gone away gives EPIPE rather than
// ending the interpreter by SIGPIPE.
int WriteAll(int fd, const uint8_t* bytes, size_t size) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGPIPE);
  // The mask is changed before the first write, so a SIGPIPE raised here stays pending for this
  // thread instead of being delivered.
  pthread_sigmask(SIG_BLOCK, &block, &old);
  int error = 0;
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  if (error == EPIPE) {
    // Take the SIGPIPE this write raised, if it is still pending, before
    // the mask is restored.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
      timespec zero{};
      // The zero time-out makes this a poll: it removes the pending signal and cannot block.
      sigtimedwait(&block, nullptr, &zero);
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return error;
}

// A full disk, an exhausted quota and the file size limit all count as paper running out; a
// command that stopped reading counts as an unavailable printer.
PrinterStatus StatusOfError(int error) {
  if (error == 0) return PrinterStatus::Ok;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return PrinterStatus::OutOfPaper;
  if (error == EPIPE) return PrinterStatus::Unavailable;
  return PrinterStatus::Failed;
}

}  // namespace

HostPrinter::~HostPrinter() { EndJob(); }

void HostPrinter::Configure(const std::string& target) {
  // This must come before target_ and pipe_ change, because the old job still needs its own
  // descriptor, child and command text. Its failure message is dropped here.
  EndJob();
  pipe_ = !target.empty() && target[0] == '|';
  target_ = target;
  if (!pipe_ && !target.empty() && target[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) target_ = std::string(cwd) + "/" + target;
  }
}

PrinterStatus HostPrinter::Start() {
  if (!pipe_) {
    fd_ = open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return fd_ >= 0 ? PrinterStatus::Ok : PrinterStatus::Unavailable;
  }
  int ends[2];
  // Close-on-exec keeps the write end out of the command; if the command held a copy, it would
  // never see the end of its input. The dup2 onto descriptor 0 yields a copy that survives the
  // exec.
  if (pipe2(ends, O_CLOEXEC) != 0) return PrinterStatus::Unavailable;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  // The command's own output would land in the middle of the console.
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  std::string command = target_.substr(1);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The job is printed even when the interpreter is ended by a signal.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  // A signal mask is inherited through exec, so the command is given an empty one whatever this
  // thread blocks.
  posix_spawnattr_setsigmask(&attributes, &none);
  // Its own process group: the terminal's interrupt key is Break for the
  // program, not an end for the printout.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETPGROUP);
  pid_t pid;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // With the read end held only by the command, a write after it has exited fails with EPIPE
  // instead of filling the pipe.
  close(ends[0]);
  if (rc != 0) {
    close(ends[1]);
    return PrinterStatus::Unavailable;
  }
  fd_ = ends[1];
  child_ = pid;
  return PrinterStatus::Ok;
}

PrinterStatus HostPrinter::Flush() {
  if (buffered_ == 0) return PrinterStatus::Ok;
  int error = WriteAll(fd_, buffer_, buffered_);
  // Emptied even after a failed write: those bytes are lost, but the index stays within the buffer
  // for the next Send.
  buffered_ = 0;
  return StatusOfError(error);
}

// Ok for a byte that is merely buffered says nothing about the write, whose error comes with the
// byte that triggers the flush. For "AB\n" the first two calls only store, and the third writes
// three bytes.
PrinterStatus HostPrinter::Send(uint8_t c) {
  if (target_.empty()) return PrinterStatus::Unavailable;
  if (fd_ < 0) {
    PrinterStatus s = Start();
    if (s != PrinterStatus::Ok) return s;
  }
  buffer_[buffered_++] = c;
  if (c == '\n' || c == '\f' || buffered_ == kBufferSize) return Flush();
  return PrinterStatus::Ok;
}

std::string HostPrinter::EndJob() {
  if (fd_ < 0) return {};
  Flush();
  // Closing comes before the wait, since a command reading to the end of its input would otherwise
  // not exit and waitpid would hang.
  close(fd_);
  fd_ = -1;
  if (child_ < 0) return {};
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child_, &status, 0);
  } while (r < 0 && errno == EINTR);
  child_ = -1;
  if (r < 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) {
    return "printer command \"" + target_.substr(1) + "\" failed with exit status " +
           std::to_string(WEXITSTATUS(status));
  }
  return "printer command \"" + target_.substr(1) + "\" ended by signal " +
         std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void HostPrinter::EmergencyEndJob() const {
  if (fd_ < 0) return;
  const uint8_t* p = buffer_;
  // The count is clamped so that the read stays inside the buffer whatever state the interrupted
  // code left it in.
  size_t left = buffered_ <= kBufferSize ? buffered_ : kBufferSize;
  while (left > 0) {
    ssize_t n = write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd_);
  if (child_ > 0) {
    int status;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace zz::platform
