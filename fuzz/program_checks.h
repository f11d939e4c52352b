// Checks of a loaded program, shared by the LOAD and MERGE targets.
#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "fuzz_support.h"
#include "io/file_table.h"

namespace zz::fuzz {

// Runs a program-file statement the way the statement loop would.
inline void Attempt(Interpreter& in, void (*f)(Interpreter&)) {
  try {
    f(in);
  } catch (const BasicError& e) {
    core::HandleError(in, e.code());
  } catch (const ReturnToDirectMode&) {
  }
  io::EndOfStatementReset(in);
}

// The chain from TextStart is whole and ends at VariableStart, below the
// room's end; returns the program's bytes.
inline std::string CheckProgram(Interpreter& in) {
  uint16_t line = in.TextStart();
  int count = 0;
  while (in.ReadWord(line) != 0) {
    uint16_t next = in.ReadWord(line);
    Check(next > line + core::kLineTextOffset);
    Check(in.data[static_cast<uint16_t>(next - 1)] == 0);
    Check(core::ExpandLineText(in, static_cast<uint16_t>(line + core::kLineTextOffset)).size() <= 255);
    line = next;
    Check(++count < 0x4000);
  }
  Check(static_cast<uint16_t>(line + 2) == in.VariableStart());
  Check(in.VariableStart() <= in.StringBottom());
  Check(in.data[static_cast<uint16_t>(in.TextStart() - 1)] == 0);
  Check(!in.program.ascii_load_active);
  return std::string(reinterpret_cast<const char*>(in.data + in.TextStart()), in.VariableStart() - in.TextStart());
}

}  // namespace zz::fuzz
