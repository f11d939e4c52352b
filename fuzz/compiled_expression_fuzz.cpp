// An arbitrary expression (or assignment) evaluated again and again by an
// interpreter that compiles what it meets twice and by a twin that only
// interprets: values, errors, output and all memory below the stack must
// stay the same after every evaluation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/direct_mode.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "platform/host_io.h"
#include "vars/string_space.h"
#include "compiled_twin.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
using zz::fuzz::Check;

struct Twin : zz::fuzz::CompilingTwin {
  using CompilingTwin::CompilingTwin;
  // One evaluation: a description of the value or the error.
  std::string Run(bool assignment) {
    in.exec.text_pointer = zz::core::layout::kCrunchBuffer;
    in.exec.stack_pointer = in.exec.statement_stack;
    try {
      if (assignment) {
        zz::core::ImplicitLet(in);
        return "end " + std::to_string(in.exec.text_pointer);
      }
      zz::core::Value v = zz::core::EvaluateExpression(in);
      std::string end = " end " + std::to_string(in.exec.text_pointer);
      if (v.IsString()) {
        zz::vars::StringDescriptor s = zz::vars::ReadDescriptor(in, v.descriptor);
        std::string text;
        for (uint8_t i = 0; i < s.length; ++i) text += static_cast<char>(in.data[static_cast<uint16_t>(s.address + i)]);
        return "string " + std::to_string(v.descriptor) + " " + text + end;
      }
      uint64_t bits = v.number.IsInteger() ? static_cast<uint16_t>(v.number.i)
                      : v.number.IsSingle() ? v.number.s.bits
                                            : v.number.d.bits;
      return "number " + std::to_string(static_cast<int>(v.type())) + " " + std::to_string(bits) + end;
    } catch (const zz::BasicError& e) {
      return "error " + std::to_string(e.code());
    } catch (const zz::ExitInterpreter&) {
      // A function waiting for a key once the input has run out (INPUT$).
      return "exit";
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the setup; the rest is the text.
  bool assignment = data[0] & 1;
  bool base_one = data[0] & 2;
  std::string text;
  for (size_t i = 1; i < size && text.size() < 250; ++i) {
    if (data[i] >= 0x20 && data[i] < 0x7F) text += static_cast<char>(data[i]);
  }
  Twin compiled(true), interpreted(false);
  for (Twin* t : {&compiled, &interpreted}) {
    if (base_one) t->Enter("OPTION BASE 1");
    t->Enter("A%=3:B%=-4:C!=1.5:D#=2.5:X$=\"ABC\":Y$=\"\":DIM A(10),B(3,3),S$(4):A(3)=7:B(1,2)=8:S$(1)=\"Q\"");
    try {
      zz::core::Crunch(t->in, text);
    } catch (const zz::BasicError&) {
      return 0;
    }
  }
  for (int run = 0; run < 4; ++run) {
    size_t out_c = compiled.host.output().size();
    size_t out_i = interpreted.host.output().size();
    Check(compiled.Run(assignment) == interpreted.Run(assignment));
    Check(compiled.host.output().substr(out_c) == interpreted.host.output().substr(out_i));
    uint16_t limit = compiled.in.StackLimit();
    Check(limit == interpreted.in.StackLimit());
    Check(std::memcmp(compiled.in.data, interpreted.in.data, limit) == 0);
  }
  return 0;
}
