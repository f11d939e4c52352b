// One printer of our PC as the host provides it: a file the output is
// appended to, or a host command (such as lpr) whose standard input takes
// one print job. The printer layer (io/printers.cpp) sends it bytes and
// says where a job ends; the signal path finishes the job in progress.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zz::platform {

// What PrinterSend reports: 0 success, 1 unavailable, 2 time-out, 3 out of paper.
enum class PrinterStatus : uint8_t { Ok = 0, Unavailable = 1, Timeout = 2, OutOfPaper = 3, Failed = 4 };

class HostPrinter {
 public:
  HostPrinter() = default;
  ~HostPrinter();
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  // "FILE" appends to FILE; "|command" pipes each job to `/bin/sh -c command`.
  // A relative FILE is taken from the working directory at the time of this
  // call, so a later CHDIR does not move the printout.
  void Configure(const std::string& target);
  const std::string& target() const { return target_; }

  // One byte of the current job; the job starts (the file is opened or the
  // command started) with its first byte.
  PrinterStatus Send(uint8_t c);
  // The job is complete: every byte is written and the file closed, or the
  // command's input closed and the command waited for, so that it prints.
  // Returns a message for the user when the command failed, else "".
  std::string EndJob();
  bool job_open() const { return fd_ >= 0; }

  // Signal path: write what is buffered, close and wait for the command,
  // with async-signal-safe calls only.
  void EmergencyEndJob() const;

 private:
  PrinterStatus Start();
  PrinterStatus Flush();

  std::string target_;
  bool pipe_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
  // Bytes not yet written: lines go out as they end, so a file mapping can
  // be watched while it grows, without a system call per byte.
  static constexpr size_t kBufferSize = 4096;
  uint8_t buffer_[kBufferSize];
  size_t buffered_ = 0;
};

}  // namespace zz::platform
