// Arbitrary bytes as a DRAW string, in one of the three graphics modes,
// with variables that "=" and X can name (by name or by a VARPTR$-shaped
// address, real or made up), a viewport and sometimes a window. Beyond
// "no crash, no access outside the address space" it checks that the
// tables are where they were and the interpreter stack is back.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "fuzz_support.h"
#include "platform/host_io.h"
#include "vars/string_space.h"
#include "vars/variables.h"

namespace {

using zz::fuzz::Check;

void Enter(zz::Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  zz::platform::MemoryHostIo host("", true, false);
  zz::Interpreter in(host);
  zz::core::Startup(in, {});
  uint8_t setup = data[0];
  Enter(in, "SCREEN " + std::to_string(1 + setup % 3));
  Enter(in, "A%=7:B=-3.5:C#=2:S$=\"R5D5\":T$=\"XS$;U2\":DIM Z%(3)");
  if (setup & 0x04) Enter(in, "VIEW (20,10)-(200,150),1,2");
  if (setup & 0x08) Enter(in, "WINDOW (0,0)-(100,100)");
  if (setup & 0x10) Enter(in, "PSET (-100,-100)");
  size_t n = size - 1 > 255 ? 255 : size - 1;
  Enter(in, "D$=SPACE$(" + std::to_string(n) + ")");
  zz::core::Crunch(in, "D$");
  in.exec.text_pointer = zz::core::layout::kCrunchBuffer;
  zz::vars::VariableRef ref = zz::vars::FindVariable(in, zz::vars::LookupMode::ExpressionRead);
  zz::vars::StringDescriptor d = zz::vars::ReadDescriptor(in, ref.address);
  Check(d.length == n);
  for (size_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(d.address + i)] = data[1 + i];
  // The address of A% spliced where the bytes ask for one.
  if (setup & 0x20) {
    zz::core::Crunch(in, "A%");
    in.exec.text_pointer = zz::core::layout::kCrunchBuffer;
    uint16_t a = zz::vars::FindVariable(in, zz::vars::LookupMode::AddressQuery).address;
    for (size_t i = 0; i + 2 < n; ++i) {
      if (in.data[static_cast<uint16_t>(d.address + i)] == 2) {
        in.data[static_cast<uint16_t>(d.address + i + 1)] = static_cast<uint8_t>(a);
        in.data[static_cast<uint16_t>(d.address + i + 2)] = static_cast<uint8_t>(a >> 8);
        break;
      }
    }
  }
  uint16_t text = in.TextStart(), variables = in.VariableStart(), arrays = in.ArrayStart();
  uint16_t stack = in.exec.stack_pointer;
  Enter(in, setup & 0x40 ? "DRAW D$+\"XD$;\"" : "DRAW D$");
  Enter(in, "DRAW \"P1,2 XT$; BM+1,1 P2,1\"");
  Check(in.TextStart() == text && in.VariableStart() == variables && in.ArrayStart() == arrays);
  Check(in.ArrayStart() <= in.ArrayEnd() && in.ArrayEnd() <= in.StringBottom() &&
        in.StringBottom() <= in.StringTop());
  Check(in.exec.stack_pointer == stack);
  return 0;
}
