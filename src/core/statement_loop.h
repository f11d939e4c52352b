// The statement loop: runs tokenised text statement by statement, with the
// event poll, TRON trace and end-of-program rule between statements. Also
// the small statements that belong to the loop itself.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Runs from the text pointer, which is on the ":" or line terminator before
// the first statement (a line's preceding terminator starts that line).
// Leaves only by ReturnToDirectMode or ExitInterpreter; errors raised by
// statements go through the error routine here, and a trapped error
// continues at its handler line.
[[noreturn]] void RunStatements(Interpreter& in);

// Runs the statement whose first character `c` the text pointer is on
// (IF's branches run their statement this way).
void DispatchStatement(Interpreter& in, uint8_t c);

// The poll between statements: keyboard events (Break), then the other
// event sources.
void TrapPoll(Interpreter& in);

void StatementRem(Interpreter& in);
void StatementElse(Interpreter& in);
void StatementData(Interpreter& in);
void StatementTron(Interpreter& in);
void StatementTroff(Interpreter& in);
void StatementMotor(Interpreter& in);

}  // namespace zz::core
