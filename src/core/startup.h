// Start-up: the command tail's options, the DataArea layout with its
// pointers, the banner with the bytes free; and the way out (SYSTEM).
#pragma once

#include <string>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Runs start-up with the command tail given as the host's arguments (the
// program name, if any, first and whole; then the options). Errors print
// their message and end the process with status 0. A program named in the
// tail is loaded and run; the result says whether direct mode then starts
// with the "Ok" prompt.
bool Startup(Interpreter& in, const std::vector<std::string>& tail);

// Ends the interpreter as SYSTEM does: files closed, devices shut down,
// process status 0.
[[noreturn]] void EndAsSystem(Interpreter& in);

void StatementSystem(Interpreter& in);

// Bytes free as the banner shows them.
uint16_t BytesFree(Interpreter& in);

}  // namespace zz::core
