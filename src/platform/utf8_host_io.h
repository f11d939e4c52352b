// --utf8: a host layer around another that speaks UTF-8 where standard input
// or output is redirected. Console bytes written to a redirected output are
// turned from code page 437 into UTF-8 (control bytes stay as they are);
// a redirected input is read as UTF-8, each character becoming its
// code-page byte ("?" when it has none). A terminal is left alone: the
// console already writes it UTF-8. main wraps the process's host in it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/host_io.h"

namespace zz::platform {

// Code-page text as UTF-8 for a host stream: the control bytes below 7Fh
// stay as they are, every other byte becomes its glyph.
std::string Cp437TextToUtf8(std::string_view text);

class Utf8HostIo final : public HostIo {
 public:
  explicit Utf8HostIo(HostIo& inner) : inner_(inner) {}

  bool InputIsTerminal() const override { return inner_.InputIsTerminal(); }
  bool OutputIsTerminal() const override { return inner_.OutputIsTerminal(); }
  int ReadInputByte() override;
  bool ReadTerminalLine(std::string& line, bool& interrupted) override {
    return inner_.ReadTerminalLine(line, interrupted);
  }
  void WriteOutput(const uint8_t* bytes, size_t size) override;
  void Flush() override { inner_.Flush(); }
  bool TakeInterrupt() override { return inner_.TakeInterrupt(); }
  void SetInterruptFlag(std::atomic<uint8_t>* flag) override { inner_.SetInterruptFlag(flag); }

 private:
  int NextRaw();

  HostIo& inner_;
  // Bytes read ahead while a sequence turned out not to be UTF-8.
  std::deque<int> ahead_;
  std::string converted_;
};

}  // namespace zz::platform
