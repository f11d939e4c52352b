#include "platform/terminal_frontend.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/terminal_restore.h"

namespace zz::platform {

namespace {

// About 60 redraws a second at most while a program runs.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
constexpr int kTickMs = 16;
// Long enough for the rest of a key's sequence to arrive after its Esc.
constexpr int kEscapeDelayMs = 50;

// The window-size signal only notes the change and wakes a waiting
// interpreter through this pipe; the interpreter's thread resizes.
std::atomic<bool> g_resize_pending{false};
int g_resize_pipe[2] = {-1, -1};
struct sigaction g_previous_winch;

extern "C" void OnWindowSize(int) {
  int saved = errno;
  g_resize_pending.store(true);
  if (g_resize_pipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t ignored = write(g_resize_pipe[1], &c, 1);
  }
  errno = saved;
}

void Drain(int fd) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

void ClosePipe(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
}

// Wide characters need a UTF-8 character type. Only that category is set:
// numbers keep the C locale's decimal point. A session with no locale at
// all (plain C or POSIX) is taken to have a UTF-8 terminal.
void ChooseCharacterLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!utf8 && (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// A terminfo string capability, empty when the terminal lacks it.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace

TerminalFrontend::TerminalFrontend() = default;

TerminalFrontend::~TerminalFrontend() { Close(); }

bool TerminalFrontend::Open(std::string& error) {
  if (open_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal interface needs standard input and output to be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set: the terminal interface cannot tell what terminal this is";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &user_modes_) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  cc_t interrupt = user_modes_.c_cc[VINTR];
  keys_ = TerminalKeyDecoder(interrupt == _POSIX_VDISABLE ? 0 : static_cast<uint8_t>(interrupt));
  ChooseCharacterLocale();
  if (pipe2(control_pipe_, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    ClosePipe(control_pipe_);
    return false;
  }
  // Ours before ncurses looks, so that it installs none of its own.
  struct sigaction winch {};
  winch.sa_handler = OnWindowSize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_previous_winch);

  screen_ = newterm(nullptr, stdout, stdin);
  auto give_up = [this](std::string message, std::string& out) {
    if (screen_ != nullptr) delscreen(screen_);
    screen_ = nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &user_modes_);  // as ncurses found them
    sigaction(SIGWINCH, &g_previous_winch, nullptr);
    ClosePipe(control_pipe_);
    ClosePipe(g_resize_pipe);
    out = std::move(message);
    return false;
  };
  if (screen_ == nullptr) {
    return give_up(std::string("cannot use the terminal \"") + term + "\" (no terminfo description for it)",
                   error);
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    return give_up(std::string("the terminal \"") + term + "\" cannot place its cursor", error);
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  TerminalKeyDecoder::LearnMissingKeys();
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
  ColourDepth depth = ColourDepth::kMonochrome;
  if (has_colors() && start_color() == OK) depth = ColourDepthFor(COLORS);
  drawing_ = std::make_unique<TerminalScreen>(stdscr, depth);
  cursor_style_ = Capability("Ss");
  cursor_reset_ = Capability("Se");
  open_ = true;
  suspended_ = false;
  redraw_all_ = true;
  shown_style_ = shown_visibility_ = -1;
  // Into the alternate screen at once, blank until the first picture.
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  ArmRestore();
  stop_ = false;
  watching_ = true;
  watcher_ = std::thread([this] { Watch(); });
  return true;
}

void TerminalFrontend::ArmRestore() {
  // What endwin would send, for a moment when it cannot be called.
  std::string bytes = Capability("sgr0") + Capability("cnorm") + cursor_reset_ + Capability("rmkx") +
                      Capability("rmcup");
  ArmTerminalRestore(STDOUT_FILENO, bytes, user_modes_);
}

void TerminalFrontend::Close() {
  if (!open_) return;
  stop_ = true;
  Nudge();
  if (watcher_.joinable()) watcher_.join();
  DisarmTerminalRestore();
  if (!suspended_) {
    if (!cursor_reset_.empty()) putp(cursor_reset_.c_str());
    curs_set(1);
    endwin();
  }
  delscreen(screen_);
  screen_ = nullptr;
  drawing_.reset();
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  ClosePipe(control_pipe_);
  ClosePipe(g_resize_pipe);
  open_ = false;
  suspended_ = false;
}

void TerminalFrontend::Suspend() {
  if (!open_ || suspended_) return;
  watching_ = false;
  DisarmTerminalRestore();
  if (!cursor_reset_.empty()) putp(cursor_reset_.c_str());
  curs_set(1);
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalFrontend::Resume() {
  if (!open_ || !suspended_) return;
  reset_prog_mode();
  suspended_ = false;
  // The child drew on the terminal: everything is drawn anew.
  clearok(curscr, TRUE);
  redraw_all_ = true;
  shown_style_ = shown_visibility_ = -1;
  ArmRestore();
  input_pending_ = true;  // keys may have been typed meanwhile
  watching_ = true;
  Nudge();
  Wake();
}

bool TerminalFrontend::TakeResize() {
  if (!g_resize_pending.exchange(false)) return false;
  Drain(g_resize_pipe[0]);
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  redraw_all_ = true;
  return true;
}

void TerminalFrontend::ShowTooSmall(int columns) {
  werase(stdscr);
  char line1[96], line2[96];
  std::snprintf(line1, sizeof line1, "The terminal has %dx%d cells;", COLS, LINES);
  std::snprintf(line2, sizeof line2, "this screen needs %dx%d. Please enlarge it.", columns,
                TerminalScreen::kRows);
  int top = LINES / 2 - 1;
  for (const char* text : {line1, line2}) {
    int width = static_cast<int>(std::strlen(text));
    int left = width < COLS ? (COLS - width) / 2 : 0;
    if (top >= 0 && top < LINES) mvwaddnstr(stdscr, top, left, text, COLS - left);
    ++top;
  }
  curs_set(0);
  shown_visibility_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalFrontend::PlaceCursor(const TerminalCursor& cursor) {
  int visibility = cursor.visible ? 1 : 0;
  if (visibility != shown_visibility_) {
    curs_set(visibility);
    shown_visibility_ = visibility;
  }
  if (cursor.visible) wmove(stdscr, cursor.row, cursor.column);
  shown_cursor_ = cursor;
}

void TerminalFrontend::Refresh(const AddressSpace& memory, bool now) {
  if (!open_ || suspended_) return;
  TakeResize();
  auto time = std::chrono::steady_clock::now();
  if (!now && !redraw_all_ && time - last_draw_ < kFrameInterval) return;
  last_draw_ = time;
  int columns = TerminalScreen::ModeColumns(memory);
  if (COLS < columns || LINES < TerminalScreen::kRows) {
    if (!too_small_shown_ || redraw_all_) ShowTooSmall(columns);
    too_small_shown_ = true;
    redraw_all_ = false;
    return;
  }
  bool all = redraw_all_ || too_small_shown_;
  if (all) werase(stdscr);
  too_small_shown_ = false;
  redraw_all_ = false;
  bool wrote = drawing_->Draw(memory, all);
  TerminalCursor cursor = TerminalScreen::ReadCursor(memory);
  bool moved = cursor.visible != shown_cursor_.visible || cursor.row != shown_cursor_.row ||
               cursor.column != shown_cursor_.column;
  if (!wrote && !moved && !all && cursor.block == shown_cursor_.block) return;
  PlaceCursor(cursor);
  wnoutrefresh(stdscr);
  doupdate();
  // The cursor's shape, where the terminal lets us set it: a blinking
  // block or underline as the adapter's.
  int style = cursor.block ? 1 : 3;
  if (!cursor_style_.empty() && cursor.visible && style != shown_style_) {
    if (const char* sequence = tiparm(cursor_style_.c_str(), style)) WriteAll(STDOUT_FILENO, sequence);
    shown_style_ = style;
  }
}

void TerminalFrontend::TakeKeys(std::vector<HostKey>& keys) {
  if (!open_ || suspended_) return;
  if (TakeResize()) Wake();
  if (input_pending_.exchange(false)) {
    // All of it: the keyboard layer keeps what the BIOS buffer has no room
    // for yet.
    bool resized = false;
    keys_.ReadAll(stdscr, keys, resized);
    Nudge();  // the watcher looks at the input again
  }
}

void TerminalFrontend::WaitForInput(int timeout_ms) {
  if (!open_ || suspended_ || input_pending_ || g_resize_pending) return;
  idle_ = true;
  pollfd fds[2] = {{hung_up_ ? -1 : STDIN_FILENO, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  idle_ = false;
  Nudge();  // the watcher ticks again
  if (n > 0 && fds[0].revents != 0) {
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
    input_pending_ = true;
  }
}

bool TerminalFrontend::CloseRequested() const {
  return hung_up_ && !input_pending_;
}

void TerminalFrontend::SetWakeFlag(std::atomic<uint8_t>* flag) { wake_flag_.store(flag); }

void TerminalFrontend::Wake() {
  if (std::atomic<uint8_t>* flag = wake_flag_.load(std::memory_order_relaxed)) {
    flag->fetch_or(kWakeFrontend, std::memory_order_relaxed);
  }
}

void TerminalFrontend::Nudge() {
  char c = 0;
  if (control_pipe_[1] >= 0) [[maybe_unused]] ssize_t ignored = write(control_pipe_[1], &c, 1);
}

// The watcher thread: tells the interpreter when keys wait (and, after
// that, waits until they were taken) and ticks the redraw while it runs.
void TerminalFrontend::Watch() {
  while (!stop_) {
    bool watch_input = watching_ && !input_pending_ && !hung_up_;
    pollfd fds[2] = {{watch_input ? STDIN_FILENO : -1, POLLIN, 0}, {control_pipe_[0], POLLIN, 0}};
    int n = poll(fds, 2, idle_ ? -1 : kTickMs);
    if (stop_) break;
    if (n < 0) continue;
    if (fds[1].revents != 0) Drain(control_pipe_[0]);
    if (fds[0].revents != 0) {
      if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
      input_pending_ = true;
      Wake();
    } else if (n == 0 && watching_) {
      Wake();
    }
  }
}

}  // namespace zz::platform
