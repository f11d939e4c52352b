// A typed line of arbitrary bytes through the tokeniser, the program store
// and the lister. Beyond "no crash, nothing outside the DataArea" it checks
// that the limits hold, that the stored chain stays whole and ordered, and
// that the listing tokenises again. (Listing is not a fixed point: a "%"
// after a number is not listed, and numbers typed apart can list as one.)
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
using zz::fuzz::Check;

// Tokenises `text`; false when the tokeniser raised an error.
bool Crunch(Interpreter& in, const std::string& text, uint16_t& length) {
  try {
    length = zz::core::Crunch(in, text);
  } catch (const zz::BasicError&) {
    return false;
  }
  Check(length <= zz::core::layout::kCrunchLimit);
  return true;
}

std::string List(Interpreter& in) {
  std::string text = zz::core::ExpandLineText(in, zz::core::layout::kCrunchBuffer);
  Check(text.size() <= 255);
  return text;
}

// Stores the line as line 10 between two others and checks the chain.
void StoreAndWalk(Interpreter& in, const std::string& text) {
  try {
    zz::core::EnterLine(in, "5 REM");
    zz::core::EnterLine(in, "20 REM");
    zz::core::EnterLine(in, "10 " + text);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  }
  uint16_t line = in.TextStart();
  int count = 0;
  uint16_t previous = 0;
  bool first = true;
  while (in.ReadWord(line) != 0) {
    uint16_t number = zz::core::LineNumberOf(in, line);
    Check(first || number > previous);
    previous = number;
    first = false;
    uint16_t next = in.ReadWord(line);
    Check(next > line && next <= in.VariableStart());
    Check(in.data[static_cast<uint16_t>(next - 1)] == 0);
    zz::core::ExpandLineText(in, static_cast<uint16_t>(line + zz::core::kLineTextOffset));
    line = next;
    Check(++count <= 3);
  }
  Check(count >= 2);
  Check(static_cast<uint16_t>(line + 2) == in.VariableStart());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A typed line holds at most 255 characters and never a zero byte.
  std::string line;
  for (size_t i = 0; i < size && line.size() < 255; ++i) {
    if (data[i] != 0) line.push_back(static_cast<char>(data[i]));
  }
  zz::platform::MemoryHostIo host;
  Interpreter in(host);
  try {
    zz::core::Startup(in, {});
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }

  uint16_t length;
  if (Crunch(in, line, length)) {
    std::string listed = List(in);
    if (Crunch(in, listed, length)) List(in);
  }
  StoreAndWalk(in, line);
  return 0;
}
