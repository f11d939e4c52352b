#include "platform/host_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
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

}  // namespace

ProcessHostIo::ProcessHostIo()
    : input_terminal_(isatty(0) == 1), output_terminal_(isatty(1) == 1) {
  if (input_terminal_) {
    // No SA_RESTART: a blocked terminal read returns with EINTR so that the
    // interrupt key ends the line being typed.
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
      ssize_t got = read(0, in_buffer_, sizeof in_buffer_);
      if (got > 0) {
        in_pos_ = 0;
        in_len_ = static_cast<size_t>(got);
        break;
      }
      if (got < 0 && errno == EINTR) continue;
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
