// Arbitrary lines typed at a fresh interpreter: direct statements run at
// once, numbered lines form a program that RUN then runs. A Break arrives
// after a budget of statements, so that endless loops end, and the session
// ends when the keys run out. Beyond "no crash, nothing outside the
// DataArea" it checks the layout invariants between the tables and that
// the string temporaries stay within their slots.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "platform/host_io.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The files a fuzzed program writes, kills or renames stay in a scratch
// directory of their own; SHELL and CHDIR, which could reach beyond it,
// are not fuzzed.
bool StaysInScratch(const uint8_t* data, size_t size) {
  static std::string scratch;
  static const bool ready = [] {
    char pattern[] = "/tmp/zz_fuzz_statement_XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return false;
    scratch = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return true;
  }();
  if (!ready) std::abort();
  std::string upper;
  for (size_t i = 0; i < size; ++i) upper += static_cast<char>(data[i] >= 'a' && data[i] <= 'z' ? data[i] - 32 : data[i]);
  return upper.find("SHELL") == std::string::npos && upper.find("CHDIR") == std::string::npos;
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
  in.Run(std::string_view());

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
