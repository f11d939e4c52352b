// LineInput: one logical line from the console into the line buffer, for
// the direct-mode loop, INPUT and LINE INPUT. Typed keys are echoed through
// the screen model and the finished line is read back from it; redirected
// standard input supplies lines directly; an interactive terminal is read a
// line at a time.
#pragma once

#include <cstdint>
#include <string>

namespace zz {
class Interpreter;
}

namespace zz::console {

enum class LineInputMode : uint8_t {
  Direct,  // the Ok loop: the whole logical line, trailing blanks removed
  Prompt,  // INPUT with "? " written first
  Plain,   // INPUT / LINE INPUT without a prompt mark
};

enum class LineInputResult : uint8_t { Entered, Interrupted };

// Reads the line into the DataArea's line buffer (zero-terminated) and also
// returns it. `no_newline` leaves the cursor after the text (INPUT;).
// Break or Ctrl-C while reading: in direct mode the result is Interrupted
// (the line is discarded); otherwise the running statement stops as Break.
LineInputResult LineInput(Interpreter& in, LineInputMode mode, std::string& line,
                          bool no_newline = false);

}  // namespace zz::console
