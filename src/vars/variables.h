// The simple-variable and array tables of a running program: FindVariable
// (every way a statement or the evaluator reaches a variable or an array
// element), the DefTypeTable, the array base, and the statements DIM,
// ERASE, SWAP, OPTION BASE, DEFINT/DEFSNG/DEFDBL/DEFSTR and CLEAR.
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz {
class Interpreter;
}

namespace zz::vars {

using num::ValueType;

enum class LookupMode : uint8_t {
  Normal,          // create a missing variable or array
  ExpressionRead,  // a missing simple variable reads as 0 or "" and is not created
  AddressQuery,    // a missing simple variable gives address 0 (VARPTR)
  Dimension,       // DIM: the array must not exist and is created with the sizes given
  Erase,           // ERASE: arrays only, no subscripts; the record's address or 0
  UserFunction,    // FN and DEF FN: the function's own record (simple variables only)
};

struct VariableRef {
  // The value (a number image or a StringDescriptor), the array element,
  // or in erase mode the array's record. 0 for a missing variable in the
  // address-query and erase modes. In expression-read mode a missing
  // variable gives a shared block of zero bytes, which must not be written.
  uint16_t address = 0;
  ValueType type = ValueType::Single;
};

// From the text pointer on the first letter of a name (the current
// character). Leaves the text pointer on the first character after the
// name, its type suffix and any subscript list (as CurrentChar sees it).
VariableRef FindVariable(Interpreter& in, LookupMode mode = LookupMode::Normal);

// The default type of names starting with `letter` ("A".."Z").
ValueType DefaultType(const Interpreter& in, uint8_t letter);

// Forgets every remembered lookup. Whatever rewrites program text or the
// variable tables other than through this subsystem (POKE, BLOAD, loading
// and merging programs) calls it.
void InvalidateLookups(Interpreter& in);

// The variables' part of the run-time reset: default types single, base 0
// and not fixed.
void ResetVariableTypes(Interpreter& in);

// A name as a record stores it, read from the text without looking it up
// (for the expression compiler, which must not change anything).
struct StoredName {
  uint8_t type = 0;
  uint8_t first = 0;
  uint8_t second = 0;
  uint8_t count = 0;
  uint8_t further[40] = {};
};
// Reads the name at text position `position` (its first letter) the way
// FindVariable does. Returns false if there is no valid name there; else
// `after` is the position of the first non-blank character after the name
// and its suffix.
bool PeekName(const Interpreter& in, uint16_t position, StoredName& name, uint16_t& after);
// The value address of an existing simple variable (parameter blocks not
// searched), or 0.
uint16_t PeekSimple(const Interpreter& in, const StoredName& name);
// The record of an existing array, or 0; and its number of dimensions.
uint16_t PeekArray(const Interpreter& in, const StoredName& name);
uint8_t ArrayDimensions(const Interpreter& in, uint16_t record);
// The element of an array for subscripts given in reading order (base
// already subtracted, none negative): "Subscript out of range" beyond a
// dimension's size.
uint16_t ElementOf(const Interpreter& in, uint16_t record, const uint16_t* subscripts, uint8_t dims);

// For DEF FN: steps over a name and its type suffix at the text pointer
// ("Syntax error" if there is none), looking nothing up.
void SkipName(Interpreter& in);
// For a user function call: appends a record for the name at text position
// `name_at` to the parameter block being collected and returns its (zero)
// value; "Illegal function call" when the block would reach 100 bytes.
VariableRef AppendParameter(Interpreter& in, uint16_t name_at);

void StatementDim(Interpreter& in);
void StatementErase(Interpreter& in);
void StatementSwap(Interpreter& in);
void StatementOption(Interpreter& in);
void StatementDefStr(Interpreter& in);
void StatementDefInt(Interpreter& in);
void StatementDefSng(Interpreter& in);
void StatementDefDbl(Interpreter& in);
void StatementClear(Interpreter& in);

}  // namespace zz::vars
