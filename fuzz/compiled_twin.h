// An interpreter for the fuzz targets that run the same text compiled and
// interpreted side by side: with `compile` off it never compiles.
#pragma once

#include <string>

#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"

namespace zz::fuzz {

struct CompilingTwin {
  explicit CompilingTwin(bool compile) : host("", true, false), in(host) {
    core::Startup(in, {});
    in.eval.compiled.enabled = compile;
    // Machine code that waits for a key no one types would spin until the
    // default limit, far past the fuzzer's time-out: stop it sooner.
    in.machine.instruction_limit = 1'000'000;
  }
  // A line typed in direct mode; whatever it raises ends only the line.
  void Enter(const std::string& line) {
    try {
      core::EnterLine(in, line);
    } catch (const ReturnToDirectMode&) {
    } catch (const ExitInterpreter&) {
    } catch (const BasicError&) {
    }
  }
  platform::MemoryHostIo host;
  Interpreter in;
};

}  // namespace zz::fuzz
