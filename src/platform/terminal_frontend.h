// The terminal frontend: the emulated display full screen on the alternate
// screen of any terminfo terminal (ncursesw), the keyboard from what the
// terminal sends. A helper thread only watches standard input and ticks the
// redraw, setting the wake flag; every ncurses call is made on the
// interpreter's thread. Created by main for --interface=terminal.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_screen.h"

struct screen;  // ncurses' SCREEN

namespace zz::platform {

class TerminalFrontend final : public Frontend {
 public:
  TerminalFrontend();
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  bool Open(std::string& error) override;
  void Close() override;
  void Suspend() override;
  void Resume() override;
  void Refresh(const AddressSpace& memory, bool now) override;
  void TakeKeys(std::vector<HostKey>& keys) override;
  void WaitForInput(int timeout_ms) override;
  bool CloseRequested() const override;
  void SetWakeFlag(std::atomic<uint8_t>* flag) override;

 private:
  void Watch();
  void Wake();
  void Nudge();
  bool TakeResize();
  void ShowTooSmall(int columns);
  void PlaceCursor(const TerminalCursor& cursor);
  void ArmRestore();

  bool open_ = false;
  bool suspended_ = false;
  ::screen* screen_ = nullptr;
  std::unique_ptr<TerminalScreen> drawing_;
  TerminalKeyDecoder keys_;
  termios user_modes_{};
  std::string cursor_style_;     // terminfo Ss, empty if the terminal has none
  std::string cursor_reset_;     // terminfo Se
  int shown_style_ = -1;         // the cursor style last set
  int shown_visibility_ = -1;    // curs_set's last value
  TerminalCursor shown_cursor_;
  bool redraw_all_ = true;
  bool too_small_shown_ = false;
  std::chrono::steady_clock::time_point last_draw_{};

  // Shared with the watcher thread.
  std::atomic<std::atomic<uint8_t>*> wake_flag_{nullptr};
  std::atomic<bool> input_pending_{false};
  std::atomic<bool> hung_up_{false};
  std::atomic<bool> watching_{false};   // false while suspended
  std::atomic<bool> idle_{false};       // the interpreter waits in WaitForInput
  std::atomic<bool> stop_{false};
  int control_pipe_[2] = {-1, -1};      // wakes the watcher
  std::thread watcher_;
};

}  // namespace zz::platform
