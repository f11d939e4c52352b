// The error routine every raised error ends in, and the soft report of a
// floating overflow or division by zero. Called by the statement loop and
// the direct-mode loop (HandleError) and by any arithmetic (SoftOverflow).
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// Handles an error raised while a statement (or a typed line) was being
// processed. Returns true when the program's ON ERROR line takes over (the
// text pointer is then set to run it); otherwise the message has been
// printed with the "Ok" prompt and direct mode reads the next line.
// In batch mode and during start-up the process ends here instead.
bool HandleError(Interpreter& in, uint8_t code);

// A floating overflow or division by zero that does not stop the program:
// an error when a trap is set, otherwise "Overflow" or "Division by zero" on
// the console as the overflow report mode allows.
void SoftOverflow(Interpreter& in, num::Fault fault);

}  // namespace zz::core
