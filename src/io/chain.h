// CHAIN and COMMON: the next program of a suite is loaded (or merged) with
// the numbered files left open and the variables COMMON names kept (all of
// them with ALL). The program loader hands over to ChainComplete when the
// new program is in.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementChain(Interpreter& in);
void StatementCommon(Interpreter& in);

// The load of a CHAIN has completed: the kept variables come back after the
// new program, and it runs from its first line or the line CHAIN named.
void ChainComplete(Interpreter& in);

// An error cut the CHAIN short: its state is forgotten.
void ChainAbandon(Interpreter& in);

}  // namespace zz::io
