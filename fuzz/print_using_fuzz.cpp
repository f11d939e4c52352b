// An arbitrary PRINT USING format with a few values of each kind. Beyond
// "no crash, nothing outside the DataArea" it checks that every scanned
// element moves forward and that numeric fields stay within the
// formatter's 24 positions, then runs the statement itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "io/print_using.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::fuzz::Check;

void ScanAll(const uint8_t* format, size_t n) {
  bool plus = false;
  size_t i = 0;
  int steps = 0;
  while (i < n) {
    size_t before = i;
    bool was_plus = plus;
    zz::io::UsingElement e;
    try {
      e = zz::io::ScanUsingElement(format, n, i, plus);
    } catch (const zz::BasicError& error) {
      Check(error.code() == static_cast<uint8_t>(zz::ErrorCode::IllegalFunctionCall));
      return;
    }
    // Only the flush of a pending "+" stays in place.
    Check(e.next > before || (was_plus && e.next == before && e.literal == '+'));
    Check(e.next <= n);
    if (e.kind == zz::io::UsingElement::Kind::NumericField) {
      Check(e.field.before + e.field.after <= 24);
      Check((e.field.flags & 0x80) != 0);
    }
    i = e.next;
    Check(++steps <= 2 * 256);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The format as a string literal has no double quote and no zero byte.
  std::string format;
  for (size_t i = 0; i < size && format.size() < 200; ++i) {
    if (data[i] != 0 && data[i] != '"' && data[i] != '\r' && data[i] != '\n') format.push_back(static_cast<char>(data[i]));
  }
  if (!format.empty()) ScanAll(reinterpret_cast<const uint8_t*>(format.data()), format.size());

  // A console that is not redirected: an error returns to direct mode
  // instead of ending the run.
  zz::platform::MemoryHostIo host("", true, true);
  zz::Interpreter in(host);
  try {
    zz::core::Startup(in, {});
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }
  const char* lists[] = {"1.5, -2, 1E20, \"AB\", 123456789#", "\"XYZ\"; 0; \"\"; -0.001", ""};
  for (const char* list : lists) {
    try {
      zz::core::EnterLine(in, "PRINT USING \"" + format + "\"; " + list);
    } catch (const zz::BasicError&) {
    } catch (const zz::ReturnToDirectMode&) {
    } catch (const zz::ExitInterpreter&) {
      std::abort();
    }
  }
  return 0;
}
