#include "io/file_safety.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/audio_output.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_table.h"
#include "io/printers.h"
#include "platform/dos_handles.h"
#include "platform/terminal_restore.h"

namespace zz::io {

namespace {

// 0: the file layer is idle; 1: it is changing a buffer or the table;
// -1: a signal handler owns the files and the process is ending.
std::atomic<int> g_state{0};
// A signal that arrived while the file layer was busy.
std::atomic<int> g_deferred_signal{0};
std::atomic<const Interpreter*> g_interpreter{nullptr};
// Nesting of guards on the interpreter's thread.
int g_depth = 0;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
bool g_installed[3] = {};
struct sigaction g_previous[3];

[[noreturn]] void EndBySignal(int sig) {
  if (const Interpreter* in = g_interpreter.load(std::memory_order_acquire)) EmergencyCloseFiles(*in);
  DosCloseAllHandles();
  // The files are safe; now the user gets the terminal back.
  platform::EmergencyRestoreTerminal();
  platform::AudioOutput::FinishOnSignal();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

extern "C" void OnTerminationSignal(int sig) {
  int expected = 0;
  if (g_state.compare_exchange_strong(expected, -1)) EndBySignal(sig);
  // The file layer is in the middle of a change; it ends the process as
  // soon as the change is complete. A second signal does not wait again:
  // the change may be stuck on a device that never answers.
  if (g_deferred_signal.exchange(sig) != 0) EndBySignal(sig);
}

}  // namespace

FileSafetyGuard::FileSafetyGuard() {
  if (g_depth++ != 0) return;
  int expected = 0;
  while (!g_state.compare_exchange_weak(expected, 1)) {
    // A handler on another thread is ending the process.
    if (expected == -1) pause();
    expected = 0;
  }
}

FileSafetyGuard::~FileSafetyGuard() {
  if (--g_depth != 0) return;
  g_state.store(0);
  if (int sig = g_deferred_signal.exchange(0)) {
    int expected = 0;
    if (g_state.compare_exchange_strong(expected, -1)) EndBySignal(sig);
  }
}

void EmergencyCloseFiles(const Interpreter& in) {
  uint16_t blocks[kMaxBlocks];
  size_t count = ListBlocks(in, blocks);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* b = in.data + blocks[i];
    auto word = [b](int offset) { return static_cast<uint16_t>(b[offset] | (b[offset + 1] << 8)); };
    int8_t device = static_cast<int8_t>(b[fcb::kDeviceNumber]);
    if (device < 0 || b[fcb::kMode] != kModeOutput) continue;
    uint8_t out[fcb::kBufferSize + 1];
    uint16_t pending = word(fcb::kBufferIndex);
    if (pending > fcb::kBufferSize) pending = fcb::kBufferSize;
    std::memcpy(out, b + fcb::kBuffer, pending);
    uint32_t size = pending;
    if (b[fcb::kCharDevice] == 0) out[size++] = 26;
    uint32_t done;
    DosWrite(word(fcb::kHandle), out, size, done);
  }
  EmergencyEndPrintJobs(in);
}

void InstallFileSafety(Interpreter& in) {
  g_interpreter.store(&in, std::memory_order_release);
  for (size_t i = 0; i < 3; ++i) {
    int sig = kSignals[i];
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    // An interrupt key the console turns into Break stays the console's.
    if (sig == SIGINT && current.sa_handler != SIG_DFL) continue;
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    if (sigaction(sig, &action, &g_previous[i]) == 0) g_installed[i] = true;
  }
}

void RemoveFileSafety() {
  for (size_t i = 0; i < 3; ++i) {
    if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  g_interpreter.store(nullptr, std::memory_order_release);
}

}  // namespace zz::io
