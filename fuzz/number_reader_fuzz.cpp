// Arbitrary bytes through the number reader in both modes, with and without
// the INPUT behaviour of the "&" reader, then as a string through VAL in a
// fresh interpreter. Beyond "never reads past the given size" (the bytes
// are handed over in a buffer of exactly that size) it checks that the
// length consumed, the type, the error and the flaw agree with the text,
// that the consumed prefix alone reads the same, and that VAL gives what
// the library gives and leaves the string and the byte after it as they
// were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "numeric/number_text.h"
#include "platform/host_io.h"
#include "vars/string_space.h"
#include "vars/variables.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
using zz::num::ReadMode;
using zz::num::ReadResult;
using zz::num::ValueType;

using zz::fuzz::Check;

bool Same(const ReadResult& a, const ReadResult& b) {
  return a.value == b.value && a.length == b.length && a.fault == b.fault && a.error == b.error &&
         a.flaw == b.flaw;
}

// The first character that is not a blank, 0 at the end or at a zero byte.
int FirstNonBlank(const uint8_t* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (text[i] != ' ') return text[i];
  }
  return 0;
}

void CheckRead(const uint8_t* text, size_t size, ReadMode mode, bool input_mode) {
  ReadResult r = zz::num::ReadNumber(text, size, mode, input_mode);
  size_t text_end = size;
  if (const void* zero = size != 0 ? std::memchr(text, 0, size) : nullptr) text_end = static_cast<const uint8_t*>(zero) - text;
  Check(r.length <= text_end);
  // Nothing consumed: a zero of the mode's starting type with nothing to
  // report.
  if (r.length == 0) {
    Check(r.value.IsZero());
    Check(r.value.type == (mode == ReadMode::Double ? ValueType::Double : ValueType::Integer));
    Check(r.fault == zz::num::Fault::None && r.error == 0 && r.flaw == zz::num::InputFlaw::None);
  }
  bool radix = FirstNonBlank(text, text_end) == '&';
  // Errors are for program text, flaws for INPUT, and both only from "&".
  Check(r.error == 0 || (!input_mode && radix && (r.error == 2 || r.error == 6)));
  Check(r.flaw == zz::num::InputFlaw::None || (input_mode && radix));
  ValueType t = r.value.type;
  Check(t == ValueType::Integer || t == ValueType::Single || t == ValueType::Double);
  if (radix) Check(t == ValueType::Integer);
  // Double mode gives an integer only for "&", and a single only for "!"
  // (which, negated to -32768, reads as the integer like any such single).
  if (mode == ReadMode::Double && !radix) {
    bool bang = r.length != 0 && std::memchr(text, '!', r.length) != nullptr;
    bool minus_32768 = t == ValueType::Integer && r.value.i == -32768;
    Check(t == ValueType::Double || (bang && (t == ValueType::Single || minus_32768)));
  }
  char out[48];
  size_t written = zz::num::WriteNumber(r.value, out);
  Check(written > 0 && written <= 40);
  // The consumed text alone, copied so that nothing after it can be seen,
  // reads the same unless the reader stopped on a character it objected to.
  if (r.error == 0 && r.flaw == zz::num::InputFlaw::None && r.length > 0) {
    std::vector<uint8_t> prefix(text, text + r.length);
    Check(Same(r, zz::num::ReadNumber(prefix.data(), prefix.size(), mode, input_mode)));
  }
}

// VAL of the bytes as a string variable in string space, without and then
// with an error trap (which turns a reported overflow into an error).
void CheckVal(const uint8_t* text, size_t size) {
  zz::platform::MemoryHostIo host("", true, false);
  Interpreter in(host);
  try {
    zz::core::Startup(in, {});
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }
  auto enter = [&in](const std::string& line) {
    try {
      zz::core::EnterLine(in, line);
    } catch (const zz::BasicError&) {
    } catch (const zz::ReturnToDirectMode&) {
    } catch (const zz::ExitInterpreter&) {
      std::abort();
    }
  };
  // The program line first: entering one clears the variables.
  enter("10 E=ERR: RESUME NEXT");
  enter("X$=SPACE$(" + std::to_string(size) + ")+\"#\"");
  zz::core::Crunch(in, "X$");
  zz::vars::StoredName name;
  uint16_t after = 0;
  Check(zz::vars::PeekName(in, zz::core::layout::kCrunchBuffer, name, after));
  uint16_t descriptor = zz::vars::PeekSimple(in, name);
  Check(descriptor != 0);
  zz::vars::StringDescriptor s = zz::vars::ReadDescriptor(in, descriptor);
  Check(s.length == size + 1);
  // The string itself is the bytes; the "#" after them is the byte VAL
  // borrows for its terminator.
  if (size != 0) std::memcpy(in.data + s.address, text, size);
  s.length = static_cast<uint8_t>(size);
  zz::vars::WriteDescriptor(in, descriptor, s);

  ReadResult expected = zz::num::Val(text, size);
  const std::string& output = host.output();
  for (bool trap : {false, true}) {
    int code = expected.error != 0 ? expected.error : trap ? zz::num::FaultErrorCode(expected.fault) : 0;
    size_t from = output.size();
    enter(std::string(trap ? "ON ERROR GOTO 10:" : "") + "E=0: V#=VAL(X$): PRINT \"!\";E");
    Check(size == 0 || std::memcmp(in.data + s.address, text, size) == 0);
    Check(in.data[static_cast<uint16_t>(s.address + size)] == '#');
    Check(!in.exec.terminator_active);
    // Untrapped, an error ends the statement before PRINT; trapped, PRINT
    // shows its code.
    if (trap || code == 0) Check(output.find("! " + std::to_string(code) + " ", from) != std::string::npos);
    if (code != 0) continue;
    from = output.size();
    enter("PRINT VAL(X$);\"/\"");
    Check(output.find(zz::num::FormatNumber(expected.value) + " /", from) != std::string::npos);
    Check(in.data[static_cast<uint16_t>(s.address + size)] == '#');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (ReadMode mode : {ReadMode::Smallest, ReadMode::Double}) {
    for (bool input_mode : {false, true}) CheckRead(data, size, mode, input_mode);
  }
  ReadResult v = zz::num::Val(data, size);
  Check(v.length <= size);
  // The string is the bytes and the "#" after them, at most 255 in all.
  if (size < 255) CheckVal(data, size);
  return 0;
}
