// A fresh interpreter after start-up, with helpers to tokenise, list and
// enter lines directly, for the core's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "platform/host_io.h"

namespace zz::testing {

using Bytes = std::vector<uint8_t>;

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }

  void Start(const std::vector<std::string>& tail) {
    host = std::make_unique<platform::MemoryHostIo>();
    in = std::make_unique<Interpreter>(*host);
    core::Startup(*in, tail);
  }

  // The tokenised form of a line, without its terminator.
  Bytes Crunch(const std::string& text) {
    uint16_t n = core::Crunch(*in, text);
    const uint8_t* p = in->data + core::layout::kCrunchBuffer;
    return Bytes(p, p + n);
  }

  // Lists tokenised bytes (placed in the crunch buffer).
  std::string List(const Bytes& bytes) {
    uint8_t* p = in->data + core::layout::kCrunchBuffer;
    std::copy(bytes.begin(), bytes.end(), p);
    p[bytes.size()] = 0;
    return core::ExpandLineText(*in, core::layout::kCrunchBuffer);
  }

  // Enters a line as if typed at the prompt. Returns the error code it
  // raised, 0 if none.
  int Enter(const std::string& line) {
    try {
      core::EnterLine(*in, line);
    } catch (const BasicError& e) {
      return e.code();
    } catch (const ReturnToDirectMode&) {
    }
    return 0;
  }

  // The program as (number, listed text) pairs.
  std::vector<std::pair<int, std::string>> Program() {
    std::vector<std::pair<int, std::string>> lines;
    uint16_t line = in->TextStart();
    while (in->ReadWord(line) != 0) {
      lines.emplace_back(core::LineNumberOf(*in, line),
                         core::ExpandLineText(*in, static_cast<uint16_t>(line + core::kLineTextOffset)));
      line = in->ReadWord(line);
    }
    return lines;
  }

  Bytes Memory(uint16_t from, uint16_t to) { return Bytes(in->data + from, in->data + to); }

  std::unique_ptr<platform::MemoryHostIo> host;
  std::unique_ptr<Interpreter> in;
};

}  // namespace zz::testing
