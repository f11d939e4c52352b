// Line input with a frontend attached: keys arrive in batches from the
// frontend, the screen is the only output, and nothing typed is lost when a
// batch is larger than the BIOS key buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/frontend.h"
#include "platform/host_io.h"
#include "screen/video_driver.h"

namespace zz::testing {
namespace {

// Hands over one batch of keys a poll; after many more polls than keys it
// reports the window closed, which ends the interpreter.
class BatchFrontend final : public platform::Frontend {
 public:
  explicit BatchFrontend(std::vector<platform::HostKey> keys) : batches_{std::move(keys)} {}
  explicit BatchFrontend(std::vector<std::vector<platform::HostKey>> batches) : batches_(std::move(batches)) {}
  bool Open(std::string&) override { return true; }
  void Close() override {}
  void Suspend() override {}
  void Resume() override {}
  void Refresh(const platform::AddressSpace&, bool) override {}
  void TakeKeys(std::vector<platform::HostKey>& keys) override {
    if (given_ == batches_.size()) {
      if (++polls_after_ > 1000) drained_ = true;
      return;
    }
    keys.insert(keys.end(), batches_[given_].begin(), batches_[given_].end());
    ++given_;
  }
  size_t batches_given() const { return given_; }
  void WaitForInput(int) override {}
  bool CloseRequested() const override { return drained_; }
  void SetWakeFlag(std::atomic<uint8_t>*) override {}

 private:
  std::vector<std::vector<platform::HostKey>> batches_;
  size_t given_ = 0;
  bool drained_ = false;
  int polls_after_ = 0;
};

std::vector<platform::HostKey> Typed(const std::string& text) {
  std::vector<platform::HostKey> keys;
  for (char c : text) keys.push_back(platform::HostKey{static_cast<uint8_t>(c), 0, 0});
  return keys;
}

struct Session {
  template <typename Keys>
  explicit Session(Keys keys) : host(std::string_view{}, true, true), frontend(std::move(keys)), in(host) {
    in.frontend = &frontend;
    core::Startup(in, {});
  }
  // One line at the prompt; empty when the interpreter ended instead.
  std::string ReadLine() {
    std::string line;
    try {
      console::LineInput(in, console::LineInputMode::Direct, line);
    } catch (const ExitInterpreter&) {
      return "<ended>";
    }
    return line;
  }
  platform::MemoryHostIo host;
  BatchFrontend frontend;
  Interpreter in;
};

TEST(FrontendLineInput, KeysBeyondTheBufferAreKept) {
  std::string text = "10 REM A PASTED LINE LONGER THAN THE KEY BUFFER HOLDS";
  Session s(Typed(text + "\r"));
  EXPECT_EQ(s.ReadLine(), text);
  // The frontend shows the screen: nothing goes to standard output.
  EXPECT_EQ(s.host.output(), "");
  // The line stands on the screen, read back from video memory.
  std::string row;
  for (int c = 1; c <= static_cast<int>(text.size()); ++c) {
    row.push_back(static_cast<char>(screen::ScreenReadChar(s.in, s.in.console.cursor_row - 1, c)));
  }
  EXPECT_EQ(row, text);
}

TEST(FrontendLineInput, BreakDiscardsWhatWasTypedAhead) {
  std::vector<platform::HostKey> keys = Typed("PRINT 1");
  platform::HostKey brk;
  brk.ctrl_break = true;
  keys.push_back(brk);
  for (const platform::HostKey& k : Typed("REM AFTER\r")) keys.push_back(k);
  Session s(keys);
  // The Break abandons the line; what followed it in the batch arrives.
  EXPECT_EQ(s.ReadLine(), "");
  EXPECT_EQ(s.ReadLine(), "REM AFTER");
}

TEST(FrontendLineInput, PauseNeedsNoRoomInAFullBuffer) {
  // A program that reads no keys has filled the buffer (15 keys); Pause
  // still pauses at once, and the next key ends the pause without taking a
  // place.
  platform::HostKey pause;
  pause.pause = true;
  std::vector<std::vector<platform::HostKey>> batches = {Typed(std::string(15, 'k')), {pause}, Typed("x")};
  Session s(batches);
  console::KeyboardPoll(s.in);
  ASSERT_TRUE(s.in.keyboard.host_keys.empty());
  console::KeyboardPoll(s.in);
  EXPECT_EQ(s.frontend.batches_given(), 3u);
  EXPECT_TRUE(s.in.keyboard.host_keys.empty());
  EXPECT_FALSE(s.in.keyboard.paused);
  std::string taken;
  while (std::optional<console::Key> k = console::PollKey(s.in)) taken.push_back(static_cast<char>(k->code));
  EXPECT_EQ(taken, std::string(15, 'k'));
}

}  // namespace
}  // namespace zz::testing
