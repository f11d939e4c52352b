/*
 * Turns SDL events into queued keys, pen and joystick state, and video memory into frames in a
 * window. Open starts the window and a ticker thread; Refresh, TakeKeys and ReadPointers then each
 * pump the event queue through Handle, which only records state. Refresh draws when the copy kept
 * in shown_ differs from memory, when the blink phase turned or when an event asked for it. The
 * members have no lock, because the ticker touches nothing but the atomics stop_ and wake_flag_.
 * Close joins the ticker before it tears SDL down.
 */
#include "platform/window_frontend.h"

#include "platform/sdl_calls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "platform/bios.h"
#include "platform/font.h"
#include "platform/screen_dump.h"
#include "platform/wake_flags.h"
#include "platform/window_keys.h"

namespace zz::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFrame = std::chrono::milliseconds(16);      // about 60 a second
constexpr auto kBlink = std::chrono::milliseconds(266);     // the adapter's cursor rate
// Both ends belong to the range, so Changed compares kBiosLast - kBiosFirst + 1 bytes. A BIOS byte
// that influences the picture but lies outside it would not cause a redraw by itself.
constexpr uint16_t kBiosFirst = bda::kVideoMode;            // mode .. palette bytes
constexpr uint16_t kBiosLast = bda::kCrtPalette;
constexpr uint32_t kVideoBytes = 0x8000;

// Low byte first: bytes 07h, 06h read as 0607h. The cast keeps offset + 1 within the 16-bit
// segment.
uint16_t BdaWord(const AddressSpace& m, uint16_t offset) {
  return static_cast<uint16_t>(m.Read(kBiosDataSegment, offset) |
                               (m.Read(kBiosDataSegment, static_cast<uint16_t>(offset + 1)) << 8));
}

KeyModifiers ModifiersOf(uint16_t mod) {
  KeyModifiers m;
  m.left_shift = (mod & KMOD_LSHIFT) != 0;
  m.right_shift = (mod & KMOD_RSHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  m.caps_lock = (mod & KMOD_CAPS) != 0;
  return m;
}

// A text page with the 8x16 font, blinking characters and the cursor in
// the phase `on`.
ScreenImage TextImage(const AddressSpace& m, const VideoModeInfo& info, bool on) {
  // Cells are 8 by 16 pixels and there are always 25 rows, so 80 columns give 640 x 400 and 40
  // columns 320 x 400.
  ScreenImage image;
  int columns = info.columns;
  image.width = columns * 8;
  image.height = 25 * 16;
  image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
  const uint8_t* video = m.Window(kColourVideoSegment);
  uint16_t start = BdaWord(m, bda::kPageStart);
  uint8_t page = m.Read(kBiosDataSegment, bda::kDisplayedPage) & 7;
  // Each page has its own cursor word, two bytes apart, with the column in the low byte and the
  // row in the high byte.
  uint16_t cursor = BdaWord(m, static_cast<uint16_t>(bda::kCursorPositions + page * 2));
  int cursor_column = cursor & 0xFF, cursor_row = cursor >> 8;
  uint16_t shape = BdaWord(m, bda::kCursorShape);
  int first = (shape >> 8) & 0x1F, last = shape & 0x1F;
  // Bit 2000h of the shape word hides the cursor whatever its scan lines are.
  bool cursor_shown = on && (shape & 0x2000) == 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Cells are character and attribute pairs, and the offset wraps at 16 KB: a page starting
      // near 3FFEh continues at 0, which keeps the reads inside the window.
      uint16_t at = static_cast<uint16_t>((start + (row * columns + column) * 2) & 0x3FFF);
      uint8_t character = video[at], attribute = video[at + 1];
      const Rgb& fg = kCgaColours[attribute & 0x0F];
      // Only three bits choose the background, since bit 7 of the attribute means blinking and not
      // a bright colour.
      const Rgb& bg = kCgaColours[(attribute >> 4) & 0x07];
      bool hidden = (attribute & 0x80) && !on;
      const uint8_t* glyph = Glyph8x16(character);
      bool here = cursor_shown && row == cursor_row && column == cursor_column;
      for (int line = 0; line < 16; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        // The cursor's scan lines are given for an 8-line cell.
        int scan = line / 2;
        if (here && (first <= last ? scan >= first && scan <= last : scan >= first || scan <= last)) bits = 0xFF;
        uint8_t* p = &image.rgb[(static_cast<size_t>(row * 16 + line) * image.width + column * 8) * 3];
        for (int bit = 0; bit < 8; ++bit, p += 3) {
          const Rgb& c = (bits & (0x80 >> bit)) ? fg : bg;
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
      }
    }
  }
  return image;
}

}  // namespace

// Tries the video subsystem and shuts it down again, so that Open later starts from nothing. The
// environment is tested first, so without a display SDL is not even loaded.
bool WindowAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == 0) && (wayland == nullptr || *wayland == 0)) return false;
  if (LoadSdlLibrary(SdlUser::kWindow) == nullptr) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

WindowFrontend::WindowFrontend(WindowOptions options) : options_(options) {
  // A scale of zero or less would give a window without a size.
  if (options_.scale < 1) options_.scale = 1;
}

WindowFrontend::~WindowFrontend() { Close(); }

// Calling it while open changes nothing and succeeds. A failure leaves open_ false and the
// pointers null, so that it can be tried again.
bool WindowFrontend::Open(std::string& error) {
  if (open_) return true;
  if (LoadSdlLibrary(SdlUser::kWindow) == nullptr) {
    error = "cannot open a window: the SDL2 library (libSDL2-2.0.so.0) cannot be loaded";
    return false;
  }
  // The interpreter keeps SIGINT as Break and SIGTERM for closing files.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Nearest-pixel scaling; SDL reads the hint when a texture is created, so it has to be set
  // before the first Draw.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controller is no joystick
  int width = 640 * options_.scale;
  // At scale 2 this is 1280 x 960, or 1280 x 800 with square pixels.
  int height = (options_.square_pixels ? 400 : 480) * options_.scale;
  window_ = SDL_CreateWindow("ZE-ZIZAV", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // This catches both failures, since without a window no renderer is tried. The error text is
  // taken before the cleanup calls, which could replace it.
  if (renderer_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  // Printable keys reach Handle as SDL_TEXTINPUT events, which SDL sends only while text input is
  // on.
  SDL_StartTextInput();
  pointers_.pen_present = true;
  open_ = true;
  redraw_ = true;
  blink_ = Clock::now();
  // A former Close leaves stop_ true, so it must be cleared before the thread starts or the ticker
  // would end at once.
  stop_ = false;
  ticker_ = std::thread([this] {
    while (!stop_.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(kFrame);
      // The pointer is null until SetWakeFlag is called; the ticker then just keeps sleeping.
      if (std::atomic<uint8_t>* flag = wake_flag_.load()) flag->fetch_or(kWakeFrontend, std::memory_order_relaxed);
    }
  });
  return true;
}

void WindowFrontend::Close() {
  if (!open_) return;
  open_ = false;
  stop_ = true;
  // The join waits for the current sleep to end, about 16 ms at most. After it nothing touches the
  // wake flag from this object.
  if (ticker_.joinable()) ticker_.join();
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  // The texture belongs to the renderer and the renderer to the window, hence this order, with
  // SDL_Quit last.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

// The flag must outlive the ticker's use of it, that is, until Close has returned.
void WindowFrontend::SetWakeFlag(std::atomic<uint8_t>* flag) { wake_flag_.store(flag); }

void WindowFrontend::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void WindowFrontend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: close_requested_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      // Resizing or uncovering the window changes no video memory, so Changed would miss it.
      redraw_ = true;
      break;
    case SDL_KEYDOWN: {
      KeyModifiers m = ModifiersOf(e.key.keysym.mod);
      SDL_Scancode sc = e.key.keysym.scancode;
      // Alt+Enter switches full screen and is not passed on as a key.
      if (m.alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        swallow_text_ = true;
        redraw_ = true;
        break;
      }
      // Toggled before the key is mapped, so the Insert key itself already carries the new state.
      if (sc == SDL_SCANCODE_INSERT && !m.ctrl && !m.alt) insert_ = !insert_;
      HostKey key;
      uint8_t text_scan = 0;
      if (MapWindowKey(sc, m, key, text_scan)) {
        // MapWindowKey leaves the insert state out of the shift byte, so it is computed again
        // here.
        key.shift = ShiftByte(m, insert_);
        keys_.push_back(key);
        swallow_text_ = true;
      } else {
        text_scan_ = text_scan;
        swallow_text_ = false;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // The press already queued its own code, so text that follows it would count the key twice.
      // If no text comes, the next key press sets the flag anew.
      if (swallow_text_) {
        swallow_text_ = false;
        break;
      }
      uint8_t shift = ShiftByte(ModifiersOf(static_cast<uint16_t>(SDL_GetModState())), insert_);
      for (char c : console::Utf8ToCp437(e.text.text)) {
        HostKey key;
        key.ascii = static_cast<uint8_t>(c);
        key.scan = text_scan_;
        key.shift = shift;
        keys_.push_back(key);
        // Only the first character of a text belongs to the pressed key; further ones get scan
        // code 0.
        text_scan_ = 0;
      }
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
      int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
      int width = texture_width_ > 0 ? texture_width_ : 640;
      // The pen counts 200 lines on a text page although its image is 400 high; only 400-line
      // graphics uses them all.
      int lines = texture_height_ == 400 && !text_page_ ? 400 : 200;
      // Undoes PlacePage: with the page 1280 wide at offset 0 and 640 pixels across, mouse x 300
      // becomes 150. Positions in the black border are clamped to the page's edge.
      x = std::clamp((x - page_x_) * width / page_w_, 0, width - 1);
      y = std::clamp((y - page_y_) * lines / page_h_, 0, lines - 1);
      pointers_.pen_x = static_cast<uint16_t>(x);
      pointers_.pen_y = static_cast<uint16_t>(y);
      if (e.type != SDL_MOUSEMOTION && e.button.button == SDL_BUTTON_LEFT) {
        pointers_.pen_down = e.type == SDL_MOUSEBUTTONDOWN;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (controller_ == nullptr) controller_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // SDL gives a device index when a controller is added but an instance id when one is
      // removed, so the id of the open controller is compared.
      if (controller_ != nullptr &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        // Presses are collected until ReadPointers takes them, so a tap between two reads is not
        // lost.
        case SDL_CONTROLLER_BUTTON_A: pointers_.pressed |= 1; break;
        case SDL_CONTROLLER_BUTTON_B: pointers_.pressed |= 2; break;
        case SDL_CONTROLLER_BUTTON_X: pointers_.pressed |= 4; break;
        case SDL_CONTROLLER_BUTTON_Y: pointers_.pressed |= 8; break;
        default: break;
      }
      break;
    default: break;
  }
}

void WindowFrontend::TakeKeys(std::vector<HostKey>& keys) {
  if (open_) Pump();
  // Refresh and ReadPointers pump too, so keys_ may hold keys from before this call; they are
  // appended in order of arrival.
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

void WindowFrontend::WaitForInput(int timeout_ms) {
  if (!open_) return;
  // With a null event SDL leaves what arrived in its queue for the next Pump. Any event ends the
  // wait, not just a key.
  if (keys_.empty()) SDL_WaitEventTimeout(nullptr, timeout_ms);
}

void WindowFrontend::ReadPointers(PointerState& state) {
  if (open_) Pump();
  pointers_.joystick_present = controller_ != nullptr;
  pointers_.buttons = 0;
  if (controller_ != nullptr) {
    static constexpr SDL_GameControllerAxis kAxes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                        SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    for (int i = 0; i < 4; ++i) {
      int v = SDL_GameControllerGetAxis(controller_, kAxes[i]);
      // Maps -32768..32767 to 1..200: the ends give 1 and 200, and a centred stick gives 100.
      pointers_.stick[i] = static_cast<uint8_t>(1 + (v + 32768) * 199 / 65535);
    }
    static constexpr SDL_GameControllerButton kButtons[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                             SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 4; ++i) {
      if (SDL_GameControllerGetButton(controller_, kButtons[i])) pointers_.buttons |= static_cast<uint8_t>(1 << i);
    }
  }
  state = pointers_;
  // Cleared only after the copy, so each collected press is reported once.
  pointers_.pressed = 0;
}

// Also renews the copy when it finds a difference, so a change is reported just once and the
// caller must draw after a true result.
bool WindowFrontend::Changed(const AddressSpace& memory) {
  const uint8_t* video = memory.Window(kColourVideoSegment);
  size_t bios = kBiosLast - kBiosFirst + 1;
  shown_.resize(kVideoBytes + bios);
  bool same = std::memcmp(shown_.data(), video, kVideoBytes) == 0;
  for (size_t i = 0; i < bios && same; ++i) {
    same = shown_[kVideoBytes + i] == memory.Read(kBiosDataSegment, static_cast<uint16_t>(kBiosFirst + i));
  }
  if (same) return false;
  std::memcpy(shown_.data(), video, kVideoBytes);
  for (size_t i = 0; i < bios; ++i) {
    shown_[kVideoBytes + i] = memory.Read(kBiosDataSegment, static_cast<uint16_t>(kBiosFirst + i));
  }
  return true;
}

void WindowFrontend::Refresh(const AddressSpace& memory, bool now) {
  if (!open_) return;
  Pump();
  Clock::time_point t = Clock::now();
  // Events were pumped already, so input does not wait for the frame limit. The argument now lifts
  // this limit but not the test for changes below.
  if (!now && t < next_draw_) return;
  VideoModeInfo info = VideoCurrentMode(memory);
  bool blink_changed = false;
  if (!info.graphics && t - blink_ >= kBlink) {
    blink_ = t;
    cursor_on_ = !cursor_on_;
    blink_changed = true;
  }
  // Changed stands first so that it always runs and shown_ stays current even when a redraw is due
  // anyway.
  if (!Changed(memory) && !redraw_ && !blink_changed) return;
  redraw_ = false;
  Draw(memory);
  // Drawing takes the interpreter's time: while a program runs, frames
  // come at most every 16 ms and no more often than keeps drawing under
  // about 3% of the time (a slow renderer gets fewer frames, not a slower
  // program).
  Clock::time_point done = Clock::now();
  // A pass of 2 ms is followed by a pause of 66 ms; one of 0.4 ms gets the minimum of 16 ms.
  next_draw_ = done + std::max<Clock::duration>(kFrame, (done - t) * 33);
}

void WindowFrontend::PlacePage(int width, int height) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  if (options_.square_pixels) {
    int lines = height;
    // Whole multiples only: a 640 x 400 page in 1300 x 850 is doubled to 1280 x 800. In a window
    // smaller than the page the factor stays 1 and the edges are cut off.
    int s = std::max(1, std::min(out_w / width, out_h / lines));
    page_w_ = width * s;
    page_h_ = lines * s;
  } else {
    // The largest 4:3 picture the window holds.
    page_w_ = std::min(out_w, out_h * 4 / 3);
    // An output of 1000 x 600 holds a page of 800 x 600, with 100 pixels left free on each side.
    page_h_ = page_w_ * 3 / 4;
  }
  page_x_ = (out_w - page_w_) / 2;
  page_y_ = (out_h - page_h_) / 2;
  // Handle divides by both sizes, so they must not be zero.
  if (page_w_ < 1) page_w_ = 1;
  if (page_h_ < 1) page_h_ = 1;
}

void WindowFrontend::Draw(const AddressSpace& memory) {
  VideoModeInfo info = VideoCurrentMode(memory);
  text_page_ = !info.graphics;
  ScreenImage image = info.graphics ? ScreenDumpImage(memory) : TextImage(memory, info, cursor_on_);
  if (texture_ == nullptr || image.width != texture_width_ || image.height != texture_height_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image.width,
                                 image.height);
    texture_width_ = image.width;
    texture_height_ = image.height;
    // Done before PlacePage, which reads the output size. A full-screen window keeps its size.
    if (options_.square_pixels && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
      SDL_SetWindowSize(window_, image.width * options_.scale, image.height * options_.scale);
    }
  }
  // With no texture this frame is skipped, and the next Draw tries to create one again.
  if (texture_ == nullptr) return;
  SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
  PlacePage(image.width, image.height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing each frame blackens the borders around the page.
  SDL_RenderClear(renderer_);
  SDL_Rect dest{page_x_, page_y_, page_w_, page_h_};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace zz::platform
