// The machine-access statements and functions: DEF SEG, PEEK, POKE, INP,
// OUT, WAIT, VARPTR, VARPTR$, DEF USR, USR, CALL and CALLS. Registered in
// the dispatch tables; DEF hands DEF SEG and DEF USR over to here, and
// BSAVE and BLOAD read the current segment here.
#pragma once

#include <cstdint>

#include "core/eval_state.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// Start-up: the data segment, every USR entry undefined, the PC's own
// ports mapped.
void MachineInit(Interpreter& in);

// The segment PEEK, POKE, BSAVE, BLOAD, USR and CALL use.
uint16_t CurrentSegment(const Interpreter& in);

// A number read as an address, port or segment: -32768..65535, where
// negative values stand for the same 16 bits as the value plus 65536;
// "Overflow" outside, "Type mismatch" for a string.
uint16_t AddressValue(const Value& v);

// Memory as PEEK and POKE see it: the compatibility locations of the data
// segment first, then the address space.
uint8_t MachinePeek(Interpreter& in, uint16_t segment, uint16_t offset);
void MachinePoke(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t value);

// DEF followed by SEG or USR (the text pointer on the S or the USR token).
void StatementDefMachine(Interpreter& in);
void StatementPoke(Interpreter& in);
void StatementOut(Interpreter& in);
void StatementWait(Interpreter& in);
void StatementCall(Interpreter& in);
void StatementCalls(Interpreter& in);

void FunctionPeek(Interpreter& in);
void FunctionInp(Interpreter& in);
void FunctionVarptr(Interpreter& in);  // VARPTR( and VARPTR$(
void FunctionUsr(Interpreter& in);

}  // namespace zz::core
