// A started interpreter whose current drive is a fresh scratch directory
// (X:), for the file layer's unit tests: files are opened, written and read
// through the layer's own entries, the way the statements will use them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/startup.h"
#include "dos_scratch.h"
#include "io/fcb.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "platform/host_io.h"

namespace zz::testing {

using io::kModeAppend;
using io::kModeInput;
using io::kModeOutput;
using io::kModeRandom;

// An error code as the number Try() returns.
inline int Code(ErrorCode c) { return static_cast<int>(c); }

class FilesFixture : public DosScratch {
 protected:
  void SetUp() override {
    DosScratch::SetUp();
    Start({});
  }

  void Start(const std::vector<std::string>& tail) {
    in.reset();
    host = std::make_unique<platform::MemoryHostIo>("", true, false);
    in = std::make_unique<Interpreter>(*host);
    core::Startup(*in, tail);
  }

  // Runs `f` as a statement would run: an error goes through the error
  // routine (which cleans up as after any statement). Returns the error
  // code, 0 if none.
  template <typename F>
  int Try(F f) {
    try {
      f();
      io::EndOfStatementReset(*in);
    } catch (const BasicError& e) {
      core::HandleError(*in, e.code());
      return e.code();
    } catch (const ReturnToDirectMode&) {
      io::EndOfStatementReset(*in);
    }
    return 0;
  }

  int Open(int number, uint8_t mode, const std::string& name, uint16_t record_length = 0) {
    return Try([&] { io::OpenFile(*in, static_cast<uint8_t>(number), mode, name, record_length); });
  }
  int Close(int number) {
    return Try([&] { io::CloseFile(*in, static_cast<uint8_t>(number)); });
  }

  uint16_t Block(int number) { return io::FindFile(*in, static_cast<uint8_t>(number)); }
  io::Fcb File(int number) { return io::Fcb(*in, Block(number)); }

  // PRINT #n without the formatting: the bytes go to the file as they are.
  int Put(int number, const std::string& text) {
    return Try([&] {
      in->streams.current_file = io::RequireOpenFile(*in, number);
      io::PutText(*in, text);
    });
  }

  // Reads up to `count` characters of file n (fewer at its end).
  std::string Get(int number, size_t count) {
    std::string out;
    Try([&] {
      in->streams.current_file = io::RequireOpenFile(*in, number);
      for (size_t i = 0; i < count; ++i) {
        int c = io::GetChar(*in);
        if (c == io::kEndOfData) break;
        out.push_back(static_cast<char>(c));
      }
    });
    return out;
  }

  bool Eof(int number) { return io::FileEndOfFile(*in, io::RequireOpenFile(*in, number)); }
  uint16_t Loc(int number) { return io::DevicePosition(*in, io::RequireOpenFile(*in, number)); }
  uint32_t Lof(int number) { return io::DeviceLength(*in, io::RequireOpenFile(*in, number)); }

  uint16_t BytesFree() { return core::BytesFree(*in); }

  void EnterLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) core::EnterLine(*in, line);
  }

  // The program as listed lines ("10 REM A").
  std::vector<std::string> Listing() {
    std::vector<std::string> out;
    uint16_t line = in->TextStart();
    for (int guard = 0; in->ReadWord(line) != 0 && guard < 0x4000; ++guard) {
      out.push_back(std::to_string(core::LineNumberOf(*in, line)) + " " +
                    core::ExpandLineText(*in, static_cast<uint16_t>(line + core::kLineTextOffset)));
      line = in->ReadWord(line);
    }
    return out;
  }

  std::unique_ptr<platform::MemoryHostIo> host;
  std::unique_ptr<Interpreter> in;
};

}  // namespace zz::testing
