// The data entry statements: INPUT and LINE INPUT on the console, READ,
// RESTORE and RANDOMIZE (DATA itself only skips, in the statement loop).
// The file forms (INPUT #, LINE INPUT #) branch off at their "#" into the
// file layer; the items they read are turned into values by input_items.h.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementInput(Interpreter& in);
// LINE: LINE INPUT here; the graphics LINE is not built yet.
void StatementLine(Interpreter& in);
void StatementRead(Interpreter& in);
void StatementRestore(Interpreter& in);
void StatementRandomize(Interpreter& in);

// The "#n," forms, entered on the "#" (file items are cut by the file
// layer, then assigned with AssignItemText).
void InputFromFile(Interpreter& in);
void LineInputFromFile(Interpreter& in);

}  // namespace zz::core
