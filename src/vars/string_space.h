// String space and the string temporaries: descriptors, allocation from the
// top of free memory downward, the ten-slot TempDescriptorStack, compaction,
// and the operations the evaluator applies to two strings. Used by the
// evaluator, assignment, the string functions and every statement that
// makes or consumes strings (PRINT, INPUT, READ, file I/O).
//
// Rules for callers:
//  - A string value is the address of its 3-byte StringDescriptor.
//  - AllocateString may compact string space, which moves characters: read
//    a descriptor again after any allocation; never keep a host pointer to
//    string characters across one.
//  - Consume a string operand with ReleaseTemp when done with it, so that a
//    temporary disappears as soon as it has been used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::vars {

struct StringDescriptor {
  uint8_t length = 0;
  uint16_t address = 0;  // first character; meaningless when length is 0
};

StringDescriptor ReadDescriptor(const Interpreter& in, uint16_t descriptor);
void WriteDescriptor(Interpreter& in, uint16_t descriptor, StringDescriptor s);

// The slot of the TempDescriptorStack at `descriptor`, in use or not.
bool IsTempDescriptor(uint16_t descriptor);

// n fresh bytes (n 0..255) of string space; returns the address of the
// first and records (n, address) in the ResultDescriptor. Compacts once if
// there is no room, then "Out of string space".
uint16_t AllocateString(Interpreter& in, uint8_t n);

// Copies the ResultDescriptor into the next temporary slot and returns the
// slot's address ("String formula too complex" when all ten are in use).
uint16_t PushResult(Interpreter& in);

// A new temporary holding a copy of host bytes (at most 255).
uint16_t MakeTempString(Interpreter& in, const uint8_t* bytes, size_t n);
inline uint16_t MakeTempString(Interpreter& in, const char* bytes, size_t n) {
  return MakeTempString(in, reinterpret_cast<const uint8_t*>(bytes), n);
}

// A new temporary holding a copy of the string at `descriptor`.
uint16_t CopyToStringSpace(Interpreter& in, uint16_t descriptor);

// Pops the descriptor if it is the topmost temporary, and frees its bytes
// at once if they are the lowest block of string space. Anything else is
// left alone.
void ReleaseTemp(Interpreter& in, uint16_t descriptor);

// Pops the descriptor if it is the topmost temporary, leaving its bytes in
// use: for a temporary whose characters a variable has taken over.
void DropTemp(Interpreter& in, uint16_t descriptor);

// Empties the TempDescriptorStack.
void ClearTemps(Interpreter& in);

// Moves every live string to the top of string space and reclaims the rest.
void CompactStrings(Interpreter& in);

// Moves string space so that it ends at `new_top` (the file layer takes or
// gives back room below the stack): compacts it, then shifts the live
// strings and every descriptor that points at them, and sets StringTop and
// StringBottom. "Out of memory" (nothing changed but the compaction) when
// the strings would not fit above ArrayEnd.
void MoveStringSpace(Interpreter& in, uint16_t new_top);

// A string literal at `position` (its opening double quote, or the first
// character of an unquoted item): the characters up to `terminator1`,
// `terminator2` or a zero byte become a temporary pointing into the text.
// A closing double quote is skipped. When a terminator is ",", trailing
// blanks are not part of the item. Returns the temporary; `end` receives
// the position after the item (after the closing quote).
uint16_t MakeLiteral(Interpreter& in, uint16_t position, uint8_t terminator1, uint8_t terminator2,
                     uint16_t& end);

// Sign of (right - left), comparing unsigned bytes; releases both.
int CompareStrings(Interpreter& in, uint16_t left, uint16_t right);

// left + right as a new temporary ("String too long" beyond 255).
uint16_t Concatenate(Interpreter& in, uint16_t left, uint16_t right);

// Free bytes between the array table and string space.
uint16_t StringFreeBytes(Interpreter& in);

}  // namespace zz::vars
