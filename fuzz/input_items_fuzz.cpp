// An arbitrary typed answer for INPUT statements with variable lists of
// every type, and the same bytes as DATA text for READ. Beyond "no crash,
// nothing outside the DataArea" it checks that the item reader stops
// inside the line buffer and that string items fit a string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/direct_mode.h"
#include "core/input_items.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
namespace layout = zz::core::layout;

using zz::fuzz::Check;

// Every item of the answer as the checking pass cuts it, for each type.
void CutItems(Interpreter& in, const std::string& answer) {
  std::memcpy(in.data + layout::kLineBuffer, answer.data(), answer.size());
  in.data[layout::kLineBuffer + answer.size()] = 0;
  const zz::num::ValueType types[] = {zz::num::ValueType::Integer, zz::num::ValueType::Single,
                                      zz::num::ValueType::Double, zz::num::ValueType::String};
  for (zz::num::ValueType type : types) {
    uint16_t p = layout::kLineBuffer;
    for (int k = 0; k < 300; ++k) {
      zz::core::Item item;
      try {
        item = zz::core::ReadItem(in, p, type, zz::core::ItemSource::Input);
      } catch (const zz::BasicError&) {
        std::abort();  // INPUT never raises from the reader
      }
      Check(item.next >= p && item.next <= layout::kLineBuffer + answer.size());
      Check(item.length <= 255);
      if (in.data[item.next] != ',') break;
      p = static_cast<uint16_t>(item.next + 1);
    }
  }
}

}  // namespace

// INPUT itself, answered with the bytes and then nothing: a "?Redo from
// start" meets the end of input, which ends the interpreter.
void RunInput(const std::string& answer, const char* statement) {
  zz::platform::MemoryHostIo host(answer + "\r");
  Interpreter in(host);
  try {
    zz::core::Startup(in, {});
    zz::core::EnterLine(in, statement);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  } catch (const zz::ExitInterpreter&) {
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string answer;
  for (size_t i = 0; i < size && answer.size() < 255; ++i) {
    if (data[i] != 0 && data[i] != '\r' && data[i] != '\n' && data[i] != 0x1A) answer.push_back(static_cast<char>(data[i]));
  }
  zz::platform::MemoryHostIo host;
  Interpreter in(host);
  try {
    zz::core::Startup(in, {});
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }
  CutItems(in, answer);
  RunInput(answer, "INPUT A%, B, C#, D$");
  RunInput(answer, "INPUT \"P\"; X$, Y(2), Z");
  RunInput(answer, "LINE INPUT L$");

  // The bytes as DATA, read into every kind of variable. Each READ runs as
  // a program line so that the DATA pointer walks the program.
  std::string data_line;
  for (char c : answer) data_line.push_back(c == ':' ? ';' : c);
  auto enter = [&in](const std::string& line) {
    try {
      zz::core::EnterLine(in, line);
    } catch (const zz::BasicError&) {
    } catch (const zz::ReturnToDirectMode&) {
    } catch (const zz::ExitInterpreter&) {
    }
  };
  enter("10 READ A%, B, C#, D$, E$, F: GOTO 10");
  enter("20 DATA " + data_line);
  enter("RUN");
  return 0;
}
