// Direct mode: the resting state at the "Ok" prompt. Reads a line, stores
// it in the program when it starts with a line number, runs it otherwise.
#pragma once

#include <string_view>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Runs until SYSTEM or the end of input (ExitInterpreter).
[[noreturn]] void DirectMode(Interpreter& in, bool prompt);

// Handles one line as typed at the prompt (without reading it): a numbered
// line is stored, replaced or deleted; anything else runs as a direct
// statement (which leaves by ReturnToDirectMode).
void EnterLine(Interpreter& in, std::string_view line);

}  // namespace zz::core
