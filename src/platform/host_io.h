// The host's standard input and output as the interpreter's console sees
// them. The real one wraps file descriptors 0 and 1 (and turns the terminal's
// interrupt key into Break); the in-memory one lets tests and fuzzers run a
// whole session without a process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zz::platform {

inline constexpr int kInputInterrupted = -2;

class HostIo {
 public:
  virtual ~HostIo() = default;

  // Whether standard input / output are an interactive terminal. The
  // interpreter's "redirected" flags are the negations (with --keys, input
  // counts as the console whatever stdin is).
  virtual bool InputIsTerminal() const = 0;
  virtual bool OutputIsTerminal() const = 0;

  // One byte of standard input, -1 at its end, or kInputInterrupted when
  // the interrupt key (SIGINT) arrived while it waited: the interrupt is
  // still to be taken (TakeInterrupt), and the caller polls for Break
  // before reading again.
  virtual int ReadInputByte() = 0;
  // One line typed at an interactive terminal (the terminal echoes and edits
  // it), without its line end. Returns false at the end of input. Sets
  // `interrupted` instead when the interrupt key ended the read.
  virtual bool ReadTerminalLine(std::string& line, bool& interrupted) = 0;

  virtual void WriteOutput(const uint8_t* bytes, size_t size) = 0;
  virtual void Flush() = 0;

  // True once after the terminal's interrupt key (Ctrl-C) was pressed.
  virtual bool TakeInterrupt() = 0;
  // The flag the interrupt key also raises, so that a running program
  // polls the keyboard and sees the Break (nullptr: none).
  virtual void SetInterruptFlag(std::atomic<uint8_t>*) {}
};

// Standard input and output of this process.
class ProcessHostIo final : public HostIo {
 public:
  ProcessHostIo();
  ~ProcessHostIo() override;
  ProcessHostIo(const ProcessHostIo&) = delete;
  ProcessHostIo& operator=(const ProcessHostIo&) = delete;

  bool InputIsTerminal() const override { return input_terminal_; }
  bool OutputIsTerminal() const override { return output_terminal_; }
  int ReadInputByte() override;
  bool ReadTerminalLine(std::string& line, bool& interrupted) override;
  void WriteOutput(const uint8_t* bytes, size_t size) override;
  void Flush() override;
  bool TakeInterrupt() override;
  void SetInterruptFlag(std::atomic<uint8_t>* flag) override;

 private:
  bool input_terminal_;
  bool output_terminal_;
  std::string out_;
  uint8_t in_buffer_[4096];
  size_t in_pos_ = 0;
  size_t in_len_ = 0;
  bool in_end_ = false;
};

// Input from a string, output collected into a string.
class MemoryHostIo final : public HostIo {
 public:
  explicit MemoryHostIo(std::string_view input = {}, bool input_terminal = false,
                        bool output_terminal = false)
      : input_(input), input_terminal_(input_terminal), output_terminal_(output_terminal) {}

  bool InputIsTerminal() const override { return input_terminal_; }
  bool OutputIsTerminal() const override { return output_terminal_; }
  int ReadInputByte() override;
  bool ReadTerminalLine(std::string& line, bool& interrupted) override;
  void WriteOutput(const uint8_t* bytes, size_t size) override;
  void Flush() override {}
  bool TakeInterrupt() override { return interrupt_.exchange(false); }
  void SetInterruptFlag(std::atomic<uint8_t>* flag) override { flag_.store(flag); }
  // The interrupt key, pressed from any thread (a test's or fuzzer's
  // watchdog ending a program that runs too long).
  void PressInterrupt() {
    interrupt_.store(true);
    if (std::atomic<uint8_t>* flag = flag_.load()) flag->store(1, std::memory_order_relaxed);
  }

  const std::string& output() const { return output_; }

 private:
  std::atomic<bool> interrupt_{false};
  std::atomic<std::atomic<uint8_t>*> flag_{nullptr};
  std::string input_;
  size_t pos_ = 0;
  bool input_terminal_;
  bool output_terminal_;
  std::string output_;
};

}  // namespace zz::platform
