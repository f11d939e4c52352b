// Cutting typed answers and DATA text into items and turning an item into a
// variable's value: the item reader INPUT and READ share (and INPUT #,
// which collects a file item into the line buffer first). Items are read
// from DataArea text; nothing here touches a stream.
#pragma once

#include <cstdint>

#include "core/eval_state.h"
#include "vars/variables.h"

namespace zz {
class Interpreter;
}

namespace zz::core {

// READ also ends an unquoted item at ":" (the DATA statement's end).
enum class ItemSource : uint8_t { Input, Read };

struct Item {
  uint16_t start = 0;   // first character of the value's text
  uint16_t length = 0;  // string items: characters taken (at most 255)
  // The first non-blank character after the item: "," or the end for a
  // well-formed item.
  uint16_t next = 0;
  // Numeric items: the number read (0 for an empty item) and whether its
  // conversion reported an overflow (INPUT then answers "?Redo from start").
  Value value;
  bool overflowed = false;
};

// Reads the item at p (just after its separator) for a variable of type
// `type`. A string item is only located (no temporary is made); a numeric
// one is converted, which can print "Overflow". READ raises the number
// reader's errors ("&H" overflow, bad octal digit); INPUT never does.
Item ReadItem(Interpreter& in, uint16_t p, ValueType type, ItemSource source);

// Whether c ends an item's field: the end of the line, or for READ also ":".
bool IsItemEnd(uint8_t c, ItemSource source);

// The value of an item read by ReadItem: a string item becomes a temporary
// pointing at its text (assignment copies it into string space unless it
// lies in the program text, as DATA items do).
Value ItemValue(Interpreter& in, const Item& item, ValueType type);

// The item text at [start, start + length) converted for a variable and
// assigned to it as LET does. For INPUT # and LINE INPUT #, whose file
// items arrive in the line buffer already cut.
void AssignItemText(Interpreter& in, const vars::VariableRef& target, uint16_t start, uint16_t length);

}  // namespace zz::core
