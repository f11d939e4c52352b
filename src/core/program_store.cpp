/*
 * Keeps the program as one contiguous block ending where the variables begin. Insertion and
 * deletion shift the text above the edit, then set the variable and array bounds to the new end,
 * which empties those tables. Neither repairs links, so Relink must run from the edited place
 * before the chain is walked again. PointersToNumbers reads through stored addresses and therefore
 * has to run before lines move.
 */
#include "core/program_store.h"

#include <cstring>

#include "core/control_stack.h"
#include "core/interpreter.h"
#include "core/text_scan.h"

namespace zz::core {

uint16_t LineNumberOf(Interpreter& in, uint16_t line) {
  return in.ReadWord(static_cast<uint16_t>(line + kLineNumberOffset));
}

uint16_t NextLine(Interpreter& in, uint16_t line) { return in.ReadWord(line); }

LineSearch FindLine(Interpreter& in, uint16_t number, uint16_t start) {
  uint16_t line = start;
  // A chain damaged through POKE can loop; the walk still ends once it has
  // visited more lines than the area can hold.
  for (uint32_t guard = 0; guard < 0x4000; ++guard) {
    uint16_t link = in.ReadWord(line);
    if (link == 0) return {false, line};
    uint16_t n = LineNumberOf(in, line);
    if (n == number) return {true, line};
    if (n > number) return {false, line};
    line = link;
  }
  return {false, line};
}

// The end link fills two bytes, so the variables start at start + 2.
void WriteEmptyProgram(Interpreter& in) {
  uint16_t start = in.TextStart();
  in.data[static_cast<uint16_t>(start - 1)] = 0;
  in.WriteWord(start, 0);
  in.data[static_cast<uint16_t>(start + 2)] = 0;
  uint16_t end = static_cast<uint16_t>(start + 2);
  in.VariableStart() = end;
  in.ArrayStart() = end;
  in.ArrayEnd() = end;
}

// Old links are tested only for zero, never followed. A line at 1000 with 6 bytes of text has its
// terminator at 1010, so its link becomes 1011.
void Relink(Interpreter& in, uint16_t line) {
  for (uint32_t guard = 0; guard < 0x4000 && in.ReadWord(line) != 0; ++guard) {
    uint16_t end = SkipToLineEnd(in, static_cast<uint16_t>(line + kLineTextOffset));
    uint16_t next = static_cast<uint16_t>(end + 1);
    in.WriteWord(line, next);
    line = next;
  }
}

namespace {

void SetProgramEnd(Interpreter& in, uint16_t end) {
  in.VariableStart() = end;
  in.ArrayStart() = end;
  in.ArrayEnd() = end;
}

}  // namespace

// An empty or out-of-range span changes nothing. The bytes moved include the end link, so the
// chain stays terminated.
void DeleteLines(Interpreter& in, uint16_t first, uint16_t next) {
  uint16_t end = in.VariableStart();
  if (next <= first || next > end) return;
  std::memmove(in.data + first, in.data + next, static_cast<size_t>(end - next));
  SetProgramEnd(in, static_cast<uint16_t>(end - (next - first)));
}

void InsertLine(Interpreter& in, uint16_t at, uint16_t number, uint16_t text_length) {
  uint16_t size = static_cast<uint16_t>(text_length + kLineOverhead);
  uint16_t end = in.VariableStart();
  uint32_t new_end = uint32_t{end} + size;
  // A poked VariableStart below the place of the line leaves no program
  // text to open a gap in.
  if (new_end > 0xFFFF || at > end) Fail(ErrorCode::OutOfMemory);
  // All checks come before the first move, so a failed insertion leaves the program intact.
  CheckMemoryRoom(in, static_cast<uint16_t>(new_end));
  std::memmove(in.data + at + size, in.data + at, static_cast<size_t>(end - at));
  SetProgramEnd(in, static_cast<uint16_t>(new_end));
  // A zero here would make Relink take the new line for the end of the program.
  in.WriteWord(at, 1);  // placeholder until the relink
  in.WriteWord(static_cast<uint16_t>(at + kLineNumberOffset), number);
  std::memcpy(in.data + at + kLineTextOffset, in.data + layout::kCrunchBuffer, text_length);
  in.data[static_cast<uint16_t>(at + kLineTextOffset + text_length)] = 0;
}

void PointersToNumbers(Interpreter& in) {
  if (!in.program.pointers_present) return;
  in.program.pointers_present = false;
  uint16_t line = in.TextStart();
  for (uint32_t guard = 0; guard < 0x4000 && in.ReadWord(line) != 0; ++guard) {
    TextScanner s(in, static_cast<uint16_t>(line + kLineTextOffset));
    while (!s.AtLineEnd()) {
      uint16_t p = s.position();
      if (s.mode() == TextScanner::Mode::Code && s.byte() == token::kLinePointer) {
        uint16_t target = in.ReadWord(static_cast<uint16_t>(p + 1));
        // A line pointer holds the address one byte before its line: 1999 means the line at 2000,
        // whose number is at 2002. Token and operand keep their size, so the rewrite moves
        // nothing.
        uint16_t number = in.ReadWord(static_cast<uint16_t>(target + 1 + kLineNumberOffset));
        in.data[p] = token::kLineNumber;
        in.WriteWord(static_cast<uint16_t>(p + 1), number);
      }
      s.Advance();
    }
    line = in.ReadWord(line);
  }
}

bool IsEndOfProgram(Interpreter& in, uint16_t line) { return in.ReadWord(line) == 0; }

}  // namespace zz::core
