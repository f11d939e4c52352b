// An arbitrary short program run by an interpreter that compiles the
// statements and expressions it meets twice and by a twin that interprets
// everything: the two must print the same bytes and end with the same
// DataArea (all but the free part of the stack) and statement-loop
// registers. A watchdog presses the interrupt key when a run takes too
// long; a program that either twin had to break is not compared.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"
#include "compiled_twin.h"
#include "fuzz_support.h"

namespace {

using zz::fuzz::Check;

using Twin = zz::fuzz::CompilingTwin;

void Compare(Twin& c, Twin& i) {
  Check(c.host.output() == i.host.output());
  uint16_t limit = c.in.StackLimit();
  uint16_t sp = c.in.exec.stack_pointer;
  Check(limit == i.in.StackLimit());
  Check(sp == i.in.exec.stack_pointer);
  for (uint32_t a = 0; a < 0x10000; ++a) {
    if (a >= limit && a < sp) continue;
    Check(c.in.data[a] == i.in.data[a]);
  }
  const zz::core::ExecState& x = c.in.exec;
  const zz::core::ExecState& y = i.in.exec;
  Check(x.statement_start == y.statement_start && x.statement_stack == y.statement_stack);
  Check(x.continue_line == y.continue_line && x.continue_position == y.continue_position);
  Check(x.program_running == y.program_running && x.data_pointer == y.data_pointer);
}

// Presses the interrupt key of `host` unless stopped within the time.
class Watchdog {
 public:
  explicit Watchdog(zz::platform::MemoryHostIo& host)
      : thread_([this, &host] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
            host.PressInterrupt();
            fired_ = true;
          }
        }) {}
  // True if it had to press the key.
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    done_.notify_one();
    thread_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stop_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// Both twins type the same lines: the program, then RUN and a look at a
// few variables.
void RunBoth(const std::string& program) {
  Twin compiled(true), interpreted(false);
  for (Twin* t : {&compiled, &interpreted}) {
    Watchdog watchdog(t->host);
    size_t start = 0;
    while (start < program.size()) {
      size_t end = program.find('\n', start);
      if (end == std::string::npos) end = program.size();
      t->Enter(program.substr(start, end - start));
      start = end + 1;
    }
    t->Enter("RUN");
    t->Enter("PRINT A;B;C;I;J;K;N;X;Y;A$;B$;A%;B%;C#");
    if (watchdog.Stop()) return;
  }
  Compare(compiled, interpreted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lines become program lines numbered 10, 20, ... unless they bring a
  // number of their own.
  std::string program;
  std::string line;
  int lines = 0;
  auto finish = [&]() {
    if (line.empty()) return;
    if (line[0] < '0' || line[0] > '9') line = std::to_string(10 * (lines + 1)) + " " + line;
    program += line + "\n";
    line.clear();
    ++lines;
  };
  for (size_t i = 0; i < size && i < 1200 && lines < 16; ++i) {
    uint8_t c = data[i];
    if (c == '\n') {
      finish();
    } else if (c >= 0x20 && c < 0x7F && line.size() < 200) {
      line += static_cast<char>(c);
    }
  }
  finish();
  if (program.empty()) return 0;
  // Nothing that reaches the host: the twins share its files and clock,
  // and a fuzzed SHELL could run anything.
  std::string upper;
  for (char c : program) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* word : {"SHELL", "OPEN", "KILL", "NAME", "FILES", "DIR", "SAVE", "LOAD", "MERGE", "CHAIN", "RUN",
                           "ENVIRON", "TIME", "DATE", "RESET", "LIST", "SYSTEM"}) {
    if (upper.find(word) != std::string::npos) return 0;
  }

  RunBoth(program);
  return 0;
}
