/*
 * Runs the endless loop that reads a line and then stores it in the program or executes it.
 * DirectMode calls DirectModeLine, which prints the AUTO number while AUTO is on and passes what
 * it read to EnterLine. Commands and errors come back to the loop as exceptions, and these decide
 * whether it prints the prompt, runs an error trap or simply reads on.
 */
#include "core/direct_mode.h"

#include "console/line_input.h"
#include "core/control_stack.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/statement_loop.h"
#include "core/tokenizer.h"
#include "io/stream.h"

namespace zz::core {

namespace {

constexpr uint32_t kAutoLimit = 65530;

// Reads and handles one line of direct mode.
void DirectModeLine(Interpreter& in) {
  in.CurrentLine() = kDirectModeLine;
  ProgramState& prog = in.program;
  if (prog.auto_on) {
    PrintUnsigned(in, prog.auto_next);
    bool exists = FindLine(in, prog.auto_next, in.TextStart()).found;
    prog.auto_mark = exists ? '*' : ' ';
    io::PutChar(in, prog.auto_mark);
  }
  std::string line;
  if (console::LineInput(in, console::LineInputMode::Direct, line) ==
      console::LineInputResult::Interrupted) {
    prog.auto_on = false;
    return;
  }
  EnterLine(in, line);
}

}  // namespace

void EnterLine(Interpreter& in, std::string_view line) {
  ProgramState& prog = in.program;
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i == line.size()) return;

  bool numbered = Interpreter::IsDigit(static_cast<uint8_t>(line[i]));
  uint16_t number = 0;
  if (numbered) {
    bool overflowed;
    i += ReadLineNumberText(line.substr(i), number, overflowed);
    if (overflowed && !prog.ascii_load_active) Fail(ErrorCode::SyntaxError);
  }
  if (prog.auto_on && prog.auto_mark == '*' && i < line.size() && line[i] == '*') ++i;
  if (numbered && number != 0 && i < line.size() && line[i] == ' ') ++i;

  // The tokeniser reads the text from a copy: the line may be in the line
  // buffer, which listing reuses.
  std::string text(line.substr(i));
  uint16_t length = Crunch(in, text);

  // RunStatements leaves by an exception, so everything below this block handles numbered lines
  // only.
  if (!numbered) {
    if (prog.ascii_load_active) Fail(ErrorCode::DirectStatementInFile);
    in.exec.text_pointer = layout::kCrunchColon;
    RunStatements(in);
  }

  in.CurrentDotLine() = number;
  bool in_auto = prog.auto_on;
  if (in_auto) {
    // Counts on from the number in the line itself, added in 32 bits: 65520 plus 10 gives 65530,
    // which turns AUTO off.
    uint32_t next = uint32_t{number} + prog.auto_increment;
    if (next >= kAutoLimit) {
      prog.auto_on = false;
    } else {
      prog.auto_next = static_cast<uint16_t>(next);
    }
  }

  LineSearch found = FindLine(in, number, in.TextStart());
  if (length == 0) {
    if (in_auto) return;  // an AUTO line left empty changes nothing
    if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
  }
  // References held as line addresses would go stale once lines move, so they become numbers
  // first.
  PointersToNumbers(in);
  if (length != 0) {
    if (!prog.chain_keeps_variables) in.StringBottom() = in.StringTop();
    in.ErrorTrapLine() = 0;
    // Check the room for the replacement before the old line goes, so that
    // "Out of memory" leaves the program as it was.
    uint32_t old_size = found.found ? uint32_t(NextLine(in, found.address) - found.address) : 0;
    // With variables at 5000, an old line of 30 bytes and a new one taking 40, the new end is
    // 5010.
    uint32_t new_end = uint32_t{in.VariableStart()} - old_size + length + kLineOverhead;
    if (new_end > 0xFFFF) Fail(ErrorCode::OutOfMemory);
    CheckMemoryRoom(in, static_cast<uint16_t>(new_end));
  }
  // When the number is new, found.address is where the next higher line starts, so the insert
  // keeps the lines in order.
  if (found.found) DeleteLines(in, found.address, NextLine(in, found.address));
  if (length != 0) InsertLine(in, found.address, number, length);
  Relink(in, found.address);
  RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
}

void DirectMode(Interpreter& in, bool prompt) {
  enum class Next { Prompt, ReadLine, RunTrap };
  Next next = prompt ? Next::Prompt : Next::ReadLine;
  for (;;) {
    try {
      // The trap runs here and not in the catch block, so that an error inside it is caught by
      // this same loop.
      if (next == Next::RunTrap) {
        next = Next::ReadLine;
        RunStatements(in);
      }
      if (next == Next::Prompt) {
        next = Next::ReadLine;
        PrintPrompt(in);
      }
      DirectModeLine(in);
    } catch (const ReturnToDirectMode& r) {
      next = r.prompt ? Next::Prompt : Next::ReadLine;
    } catch (const BasicError& e) {
      next = HandleError(in, e.code()) ? Next::RunTrap : Next::ReadLine;
    }
  }
}

}  // namespace zz::core
