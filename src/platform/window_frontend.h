// The window frontend: the displayed page in an SDL2 window, drawn from
// video memory and the BIOS data area (text with the adapter's font and a
// blinking cursor, graphics with the palette), the keyboard as the PC's key
// codes, the mouse as the light pen and a game controller as the joystick.
// Every SDL call is made on the interpreter's thread; a ticker thread only
// sets the wake flag so that a running program polls. Created by main for
// --interface=window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;

namespace zz::platform {

struct WindowOptions {
  int scale = 2;             // the window is this many times 640 x 480
  bool square_pixels = false;  // the page's own pixels, scaled, not 4:3
};

class WindowFrontend final : public Frontend {
 public:
  explicit WindowFrontend(WindowOptions options);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  bool Open(std::string& error) override;
  void Close() override;
  void Suspend() override {}
  void Resume() override { redraw_ = true; }
  void Refresh(const AddressSpace& memory, bool now) override;
  void TakeKeys(std::vector<HostKey>& keys) override;
  void WaitForInput(int timeout_ms) override;
  bool CloseRequested() const override { return close_requested_; }
  void ReadPointers(PointerState& state) override;
  void SetWakeFlag(std::atomic<uint8_t>* flag) override;

 private:
  void Pump();
  void Handle(const SDL_Event& event);
  void Draw(const AddressSpace& memory);
  bool Changed(const AddressSpace& memory);
  void PlacePage(int width, int height);

  WindowOptions options_;
  bool open_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  _SDL_GameController* controller_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  // Where the page lies in the window, for the pen.
  int page_x_ = 0, page_y_ = 0, page_w_ = 1, page_h_ = 1;
  bool redraw_ = true;
  bool cursor_on_ = true;
  std::chrono::steady_clock::time_point next_draw_{};
  std::chrono::steady_clock::time_point blink_{};
  std::vector<uint8_t> shown_;  // video memory and BIOS bytes last drawn
  std::vector<HostKey> keys_;
  uint8_t text_scan_ = 0;       // scan code of the key whose text is awaited
  bool swallow_text_ = false;   // the key press gave its own code
  bool insert_ = false;
  bool text_page_ = true;      // the page shown is text
  bool close_requested_ = false;
  PointerState pointers_;

  std::atomic<std::atomic<uint8_t>*> wake_flag_{nullptr};
  std::atomic<bool> stop_{false};
  std::thread ticker_;
};

// Whether a window can be shown here: a display is named and SDL's video
// starts on it.
bool WindowAvailable();

}  // namespace zz::platform
