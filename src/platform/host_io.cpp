#include "platform/host_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace zz::platform {

namespace {

// A signal handler can reach nothing but a static; it only raises this flag,
// which the keyboard poll turns into Break.
std::atomic<bool> g_interrupt_pending{false};
std::atomic<std::atomic<uint8_t>*> g_event_flag{nullptr};

extern "C" void OnInterruptSignal(int) {
  g_interrupt_pending.store(true, std::memory_order_relaxed);
  if (std::atomic<uint8_t>* flag = g_event_flag.load(std::memory_order_relaxed)) {
    flag->store(1, std::memory_order_relaxed);
  }
}

constexpr size_t kFlushThreshold = 8192;

// Waits until standard input can be read (or is at its end or in error);
// false when the interrupt key came first. SIGINT stays blocked from the
// test of the flag until ppoll waits, so one arriving in between is not
// lost while the read blocks.
bool WaitForInput() {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  if (sigprocmask(SIG_BLOCK, &block, &previous) != 0) return true;
  bool ready = true;
  for (;;) {
    if (g_interrupt_pending.load(std::memory_order_relaxed)) {
      ready = false;
      break;
    }
    pollfd fd{0, POLLIN, 0};
    int n = ppoll(&fd, 1, nullptr, &previous);
    if (n >= 0 || errno != EINTR) break;  // readable, at its end, or not pollable: read tells
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

}  // namespace

ProcessHostIo::ProcessHostIo()
    : input_terminal_(isatty(0) == 1), output_terminal_(isatty(1) == 1) {
  // The interrupt key is Break whether or not standard input is redirected,
  // unless whoever started us chose to ignore it (a background job).
  // No SA_RESTART: a blocked read returns with EINTR so that the interrupt
  // ends the line being typed or the wait for redirected input.
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  if (current.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
  }
}

ProcessHostIo::~ProcessHostIo() {
  g_event_flag.store(nullptr, std::memory_order_relaxed);
  Flush();
}

int ProcessHostIo::ReadInputByte() {
  if (in_pos_ == in_len_) {
    if (in_end_) return -1;
    Flush();
    for (;;) {
      if (!WaitForInput()) return kInputInterrupted;
      ssize_t got = read(0, in_buffer_, sizeof in_buffer_);
      if (got > 0) {
        in_pos_ = 0;
        in_len_ = static_cast<size_t>(got);
        break;
      }
      if (got < 0 && errno == EINTR) {
        if (g_interrupt_pending.load(std::memory_order_relaxed)) return kInputInterrupted;
        continue;
      }
      in_end_ = true;
      return -1;
    }
  }
  return in_buffer_[in_pos_++];
}

bool ProcessHostIo::ReadTerminalLine(std::string& line, bool& interrupted) {
  Flush();
  line.clear();
  interrupted = false;
  for (;;) {
    char c;
    ssize_t got = read(0, &c, 1);
    if (got == 1) {
      if (c == '\n') return true;
      line.push_back(c);
      continue;
    }
    if (got < 0 && errno == EINTR) {
      if (g_interrupt_pending.exchange(false)) {
        interrupted = true;
        return true;
      }
      continue;
    }
    // End of input with a partial line still enters that line.
    return !line.empty();
  }
}

void ProcessHostIo::WriteOutput(const uint8_t* bytes, size_t size) {
  out_.append(reinterpret_cast<const char*>(bytes), size);
  if (out_.size() >= kFlushThreshold) Flush();
}

void ProcessHostIo::Flush() {
  size_t done = 0;
  while (done < out_.size()) {
    ssize_t put = write(1, out_.data() + done, out_.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      break;  // a closed pipe loses the rest; nothing else can be done with it
    }
    done += static_cast<size_t>(put);
  }
  out_.clear();
}

void ProcessHostIo::SetInterruptFlag(std::atomic<uint8_t>* flag) {
  g_event_flag.store(flag, std::memory_order_relaxed);
}

bool ProcessHostIo::TakeInterrupt() {
  return g_interrupt_pending.exchange(false, std::memory_order_relaxed);
}

int MemoryHostIo::ReadInputByte() {
  if (pos_ >= input_.size()) return -1;
  return static_cast<uint8_t>(input_[pos_++]);
}

bool MemoryHostIo::ReadTerminalLine(std::string& line, bool& interrupted) {
  interrupted = false;
  line.clear();
  if (pos_ >= input_.size()) return false;
  while (pos_ < input_.size() && input_[pos_] != '\n') line.push_back(input_[pos_++]);
  if (pos_ < input_.size()) ++pos_;
  return true;
}

void MemoryHostIo::WriteOutput(const uint8_t* bytes, size_t size) {
  output_.append(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace zz::platform
