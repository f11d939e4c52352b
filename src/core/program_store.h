// The stored program: a chain of ProgramLine records (link, line number,
// tokenised text, zero byte) from TextStart, in ascending line order, ended
// by a zero link. Line search, insertion, deletion, relinking and the
// conversion of followed line pointers back to line numbers.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Offsets within a ProgramLine.
constexpr uint16_t kLineLinkOffset = 0;
constexpr uint16_t kLineNumberOffset = 2;
constexpr uint16_t kLineTextOffset = 4;
constexpr uint16_t kLineOverhead = 5;  // link, number and terminator

struct LineSearch {
  bool found = false;
  // The line with the number, else the first line with a larger number,
  // else the address of the program's zero end link.
  uint16_t address = 0;
};

LineSearch FindLine(Interpreter& in, uint16_t number, uint16_t start);
// The address is the program's zero end link rather than a line.
bool IsEndOfProgram(Interpreter& in, uint16_t line);
uint16_t LineNumberOf(Interpreter& in, uint16_t line);
uint16_t NextLine(Interpreter& in, uint16_t line);

// An empty program: one zero link at TextStart.
void WriteEmptyProgram(Interpreter& in);

// Rebuilds the links of `line` and every later line from their texts.
void Relink(Interpreter& in, uint16_t line);

// Removes the lines from `first` up to (not including) `next`; the variable
// tables are discarded.
void DeleteLines(Interpreter& in, uint16_t first, uint16_t next);

// Inserts a line before `at` (the address a search returned) with the text
// of the CrunchBuffer; checks memory room first.
void InsertLine(Interpreter& in, uint16_t at, uint16_t number, uint16_t text_length);

// Rewrites every followed line pointer back into a line number.
void PointersToNumbers(Interpreter& in);

}  // namespace zz::core
