// An interpreter for the fuzz targets that run the same text compiled and
// interpreted side by side: with `compile` off it never compiles.
#pragma once

#include <string>

#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"
#include "platform/pc_ports.h"

namespace zz::fuzz {

struct CompilingTwin {
  explicit CompilingTwin(bool compile) : host("", true, false), in(host) {
    core::Startup(in, {});
    in.eval.compiled.enabled = compile;
    // Machine code that waits for a key no one types would spin until the
    // default limit, far past the fuzzer's time-out: stop it sooner.
    in.machine.instruction_limit = 1'000'000;
    // The display status follows the clock; the twins must read the same
    // values, so each read moves a clock of their own on by a millisecond.
    in.ports.Map(
        platform::kDisplayStatusPort, platform::kDisplayStatusPort,
        [now = uint64_t{0}](uint16_t) mutable -> uint8_t {
          now += 1'000'000;
          return platform::DisplayStatusAt(now);
        },
        [](uint16_t, uint8_t) {});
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
