#include "platform/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zz::platform {

namespace {

// Written only while disarmed, read by a handler only while armed.
char g_bytes[512];
size_t g_size = 0;
int g_fd = -1;
termios g_modes;
std::atomic<bool> g_armed{false};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_previous[sizeof kCrashSignals / sizeof kCrashSignals[0]];
bool g_handlers_installed = false;

extern "C" void OnCrashSignal(int sig, siginfo_t* info, void*) {
  EmergencyRestoreTerminal();
  // Whoever handled the signal before (the default action, a sanitizer)
  // takes it from here: a fault repeats when the handler returns; a signal
  // sent (kill, abort) is sent again.
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    if (kCrashSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void InstallCrashHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  // An exit from deep inside (a library giving up) gets the same.
  std::atexit(EmergencyRestoreTerminal);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(kCrashSignals[i], &action, &g_previous[i]);
  }
}

}  // namespace

void ArmTerminalRestore(int fd, std::string_view bytes, const termios& modes) {
  g_armed.store(false);
  g_size = std::min(bytes.size(), sizeof g_bytes);
  std::memcpy(g_bytes, bytes.data(), g_size);
  g_fd = fd;
  g_modes = modes;
  InstallCrashHandlers();
  g_armed.store(true);
}

void DisarmTerminalRestore() { g_armed.store(false); }

void EmergencyRestoreTerminal() {
  if (!g_armed.exchange(false)) return;
  size_t done = 0;
  while (done < g_size) {
    ssize_t put = write(g_fd, g_bytes + done, g_size - done);
    if (put <= 0) break;  // a terminal that is gone takes nothing more
    done += static_cast<size_t>(put);
  }
  tcsetattr(g_fd, TCSANOW, &g_modes);
}

}  // namespace zz::platform
