// Arbitrary lines typed at a fresh interpreter: direct statements run at
// once, numbered lines form a program that RUN then runs. A Break arrives
// after a budget of statements, so that endless loops end, and the session
// ends when the keys run out. Beyond "no crash, nothing outside the
// DataArea" it checks the layout invariants between the tables and that
// the string temporaries stay within their slots.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::fuzz::Check;

// The files a fuzzed program writes, kills or renames stay on the scratch
// drive X:. Not fuzzed: SHELL, which runs host commands, and a quoted name
// on any other drive.
bool StaysInScratch(const uint8_t* data, size_t size) {
  zz::fuzz::ScratchDrive();
  for (size_t i = 0; i < size; ++i) {
    auto upper = [&](size_t k) { return static_cast<char>(data[k] >= 'a' && data[k] <= 'z' ? data[k] - 32 : data[k]); };
    if (i + 5 <= size && upper(i) == 'S' && upper(i + 1) == 'H' && upper(i + 2) == 'E' && upper(i + 3) == 'L' &&
        upper(i + 4) == 'L') {
      return false;
    }
    if (i + 3 <= size && data[i] == '"' && upper(i + 1) >= 'A' && upper(i + 1) <= 'Z' && upper(i + 1) != 'X' &&
        data[i + 2] == ':') {
      return false;
    }
  }
  return true;
}

// POKE and machine code may rewrite the DataArea's own pointers, as on the
// real machine; such a run must still not crash, but its tables need not
// stay in order.
bool MayRewriteMemory(const uint8_t* data, size_t size) {
  std::string upper;
  for (size_t i = 0; i < size; ++i) upper += static_cast<char>(data[i] >= 'a' && data[i] <= 'z' ? data[i] - 32 : data[i]);
  for (const char* word : {"POKE", "CALL", "USR", "BLOAD"}) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!StaysInScratch(data, size)) return 0;
  // Typed text: a line end is Enter, and braces stay literal. A Break
  // follows every line: the typist presses it a few thousand statements
  // later, which ends a direct statement that would run forever (and does
  // nothing at the prompt).
  std::string script;
  size_t lines = 0;
  for (size_t i = 0; i < size && i < 1500; ++i) {
    uint8_t c = data[i];
    if (c == '\n') {
      if (++lines > 12) break;
      script += "\n{CTRL+BREAK}";
    } else if (c == '{') {
      script += "{{";
    } else if (c >= 0x20 && c < 0x7F) {
      script += static_cast<char>(c);
    }
  }
  // Each key after the first waits for a few thousand statements, so the
  // Breaks end a program that would run forever.
  script += "\n{CTRL+BREAK}RUN\n{CTRL+BREAK}{CTRL+BREAK}";

  zz::HostSetup setup;
  setup.use_key_script = true;
  if (zz::console::ParseKeyScript(script, setup.key_script)) std::abort();
  zz::platform::MemoryHostIo host;
  zz::Interpreter in(host, setup);
  // A routine that runs away stops soon, keeping the runs short.
  in.machine.instruction_limit = 1'000'000;
  in.Run(std::string_view());
  if (MayRewriteMemory(data, size)) return 0;

  namespace layout = zz::core::layout;
  Check(in.TextStart() + 2 <= in.VariableStart());
  Check(in.VariableStart() <= in.ArrayStart());
  Check(in.ArrayStart() <= in.ArrayEnd());
  Check(in.ArrayEnd() <= in.StringBottom());
  Check(in.StringBottom() <= in.StringTop());
  uint16_t next_temp = in.ReadWord(layout::kTempNextFree);
  Check(next_temp >= layout::kTempDescriptors && next_temp <= layout::kTempDescriptorsEnd);
  Check(in.eval.nesting == 0);
  return 0;
}
