/*
 * Carries out the commands that list, run, clear, delete, renumber and automatically number
 * program lines. LIST, LLIST and DELETE share one range parser, and both listing commands print
 * through ListLines to whichever stream is current. Commands that move or renumber lines first
 * turn line pointers back into numbers, because a pointer holds an address. RUN and NEW return to
 * the statement loop, while the others finish by throwing ReturnToDirectMode, whose flag says
 * whether the prompt is still to be printed.
 */
#include "core/editing_commands.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/text_scan.h"
#include "io/program_statements.h"
#include "io/stream.h"

namespace zz::core {

namespace {

// One above the highest line number, so an open range takes in every line and a search for it
// stops at the end of the program.
constexpr uint16_t kRangeEnd = 65530;
constexpr uint16_t kLastLineNumber = 65529;

struct LineRange {
  uint16_t first = 0;
  uint16_t last = kRangeEnd;
};

// [start] ["-" [end]], each bound a line number or "."; the range may be
// followed by "," or must end the statement.
LineRange ParseLineRange(Interpreter& in) {
  // "10" gives 10 to 10, "10-" gives 10 to 65530, "-50" gives 0 to 50, and no argument gives the
  // whole program. The order of the bounds is not checked here: LIST 50-10 shows nothing and
  // DELETE 50-10 fails.
  LineRange r;
  uint16_t value;
  if (LineNumberArgument(in, value)) {
    r.first = value;
    r.last = value;
    if (in.NextChar() == token::kMinus) {
      r.last = kRangeEnd;
      in.NextChar();
      if (LineNumberArgument(in, value)) {
        r.last = value;
        in.NextChar();
      }
    }
  } else if (in.CurrentChar() == token::kMinus) {
    in.NextChar();
    if (LineNumberArgument(in, value)) {
      r.last = value;
      in.NextChar();
    }
  }
  uint8_t c = in.CurrentChar();
  if (c != ',' && !Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
  return r;
}

void RequireEndOfStatement(Interpreter& in) {
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
}

// On the console, each listed line end (and line feed inside a line) first
// erases what the screen still holds to the end of the logical line.
void EraseRestOfScreenLine(Interpreter& in) {
  if (in.streams.current_file != io::kConsoleStream) return;
  in.console.editor_active = true;
  console::ConsolePutChar(in, 0xFF);
  console::ConsolePutChar(in, 0x05);
  in.console.editor_active = false;
}

void PrintListedLine(Interpreter& in, uint16_t line) {
  uint16_t number = LineNumberOf(in, line);
  PrintUnsigned(in, number);
  uint16_t text = static_cast<uint16_t>(line + kLineTextOffset);
  if (in.data[text] != '\t') io::PutChar(in, ' ');
  // ExpandLine leaves the readable text in the shared line buffer, so its earlier contents are
  // lost with each listed line.
  uint16_t n = ExpandLine(in, text);
  bool console = in.streams.current_file == io::kConsoleStream;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t c = in.data[layout::kLineBuffer + i];
    if (c == '\n') {
      if (console) {
        EraseRestOfScreenLine(in);
        io::PutChar(in, c);
      } else {
        io::PutChar(in, c);
        io::PutChar(in, '\r');
      }
      continue;
    }
    io::PutChar(in, c);
  }
  EraseRestOfScreenLine(in);
  io::PutNewline(in);
}

}  // namespace

void ListLines(Interpreter& in, uint16_t first, uint16_t last) {
  uint16_t line = FindLine(in, first, in.TextStart()).address;
  // A chain damaged through memory writes can loop; the listing (and a
  // text SAVE, which lists into the file) ends once it has shown more
  // lines than the area can hold.
  for (uint32_t shown = 0; shown < 0x4000 && !IsEndOfProgram(in, line) && LineNumberOf(in, line) <= last;
       ++shown) {
    in.CurrentLine() = kDirectModeLine;
    if (console::KeyboardPoll(in)) BreakStop(in);
    // Set after the keyboard check, so that after a break "." still means the last line printed.
    in.CurrentDotLine() = LineNumberOf(in, line);
    PrintListedLine(in, line);
    line = NextLine(in, line);
  }
}

void StatementRun(Interpreter& in) {
  in.exec.program_running = true;
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) {
    RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
    return;
  }
  // The reference may be a number or already a pointer to its line, and both forms are accepted.
  if (in.OnConstant() && (in.exec.constant.token == token::kLineNumber ||
                          in.exec.constant.token == token::kLinePointer)) {
    // Copied before the reset, because the jump still needs it afterwards.
    ConstantCache line = in.exec.constant;
    RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
    JumpToCachedLine(in, line);
    return;
  }
  io::StatementRunFile(in);
}

void StatementNew(Interpreter& in) {
  // Checked before anything is cleared, so that a mistyped NEW leaves the program alone.
  in.ExpectStatementEnd();
  in.exec.trace = false;
  in.program.auto_on = false;
  in.program.pointers_present = false;
  WriteEmptyProgram(in);
  RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
}

void StatementList(Interpreter& in) {
  LineRange range = ParseLineRange(in);
  if (in.CurrentChar() == ',') io::ListToNamedFile(in, range.first, range.last);
  ListLines(in, range.first, range.last);
  throw ReturnToDirectMode{true};
}

void StatementLlist(Interpreter& in) {
  in.streams.current_file = io::kPrinterStream;
  LineRange range = ParseLineRange(in);
  // ParseLineRange also lets a "," through for LIST with a file name, which LLIST does not take.
  RequireEndOfStatement(in);
  ListLines(in, range.first, range.last);
  throw ReturnToDirectMode{true};
}

void StatementDelete(Interpreter& in) {
  LineRange range = ParseLineRange(in);
  PointersToNumbers(in);
  LineSearch end = FindLine(in, range.last, in.TextStart());
  if (!end.found && !IsEndOfProgram(in, end.address)) Fail(ErrorCode::IllegalFunctionCall);
  uint16_t after = end.found ? NextLine(in, end.address) : end.address;
  uint16_t first = FindLine(in, range.first, in.TextStart()).address;
  // Nothing lies in the range, as with DELETE 40- when the last line is 30.
  if (first >= after) Fail(ErrorCode::IllegalFunctionCall);
  RequireEndOfStatement(in);
  // Printed here, so the exception below asks for no second prompt.
  PrintOk(in);
  DeleteLines(in, first, after);
  Relink(in, first);
  RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
  throw ReturnToDirectMode{false};
}

namespace {

// Every line-number reference becomes a pointer to its line, except the 0
// of ON ERROR GOTO 0; a reference to a missing line is reported and kept.
void NumbersToPointers(Interpreter& in) {
  // Token and operand are overwritten in place, so no line changes length or address during the
  // scan.
  uint16_t line = in.TextStart();
  for (uint32_t guard = 0; guard < 0x4000 && !IsEndOfProgram(in, line); ++guard) {
    TextScanner s(in, static_cast<uint16_t>(line + kLineTextOffset));
    // The last two bytes that were not blanks, kept to recognise ERROR GOTO in front of a 0.
    uint8_t last = 0;
    uint8_t before_last = 0;
    while (!s.AtLineEnd()) {
      uint16_t p = s.position();
      uint8_t b = s.byte();
      if (s.mode() == TextScanner::Mode::Code && b == token::kLineNumber) {
        uint16_t target = in.ReadWord(static_cast<uint16_t>(p + 1));
        bool error_trap_off = target == 0 && last == token::kGoto && before_last == token::kError;
        if (!error_trap_off) {
          LineSearch found = FindLine(in, target, in.TextStart());
          if (found.found) {
            in.data[p] = token::kLinePointer;
            // The pointer is the address just before the line: a line at 5000 is stored as 4999.
            in.WriteWord(static_cast<uint16_t>(p + 1), static_cast<uint16_t>(found.address - 1));
            in.program.pointers_present = true;
          } else {
            io::PutText(in, "Undefined line ");
            PrintUnsigned(in, target);
            io::PutText(in, " in ");
            // RENUM calls this before it writes the new numbers, so the message names the line by
            // its old one.
            PrintUnsigned(in, LineNumberOf(in, line));
            io::PutNewline(in);
          }
        }
      }
      if (b != ' ') {
        before_last = last;
        last = b;
      }
      s.Advance();
    }
    line = NextLine(in, line);
  }
}

}  // namespace

void StatementRenum(Interpreter& in) {
  uint16_t new_start = 10;
  uint16_t old_start = 0;
  uint16_t increment = 10;
  uint16_t value;
  if (LineNumberArgument(in, value)) {
    new_start = value;
    in.NextChar();
  }
  if (in.CurrentChar() == ',') {
    in.NextChar();
    if (LineNumberArgument(in, value)) {
      old_start = value;
      in.NextChar();
    }
    if (in.CurrentChar() == ',') {
      in.NextChar();
      in.CurrentChar();
      // LineNumberArgument would also take ".", which is no increment, so a constant is required.
      // After the second comma the increment cannot be left out.
      if (!in.OnConstant() || !LineNumberArgument(in, value)) Fail(ErrorCode::SyntaxError);
      increment = value;
      in.NextChar();
    }
  }
  RequireEndOfStatement(in);
  if (increment == 0) Fail(ErrorCode::IllegalFunctionCall);

  PointersToNumbers(in);
  uint16_t new_at = FindLine(in, new_start, in.TextStart()).address;
  uint16_t old_at = FindLine(in, old_start, in.TextStart()).address;
  if (new_at < old_at) Fail(ErrorCode::IllegalFunctionCall);
  // A trial count, so that running out of numbers is found before any line is changed. From 65000
  // in steps of 10, 53 lines fit and the 54th would need 65530.
  uint32_t number = new_start;
  for (uint16_t line = old_at; !IsEndOfProgram(in, line); line = NextLine(in, line)) {
    if (number > kLastLineNumber) Fail(ErrorCode::IllegalFunctionCall);
    number += increment;
  }

  NumbersToPointers(in);
  number = new_start;
  for (uint16_t line = old_at; !IsEndOfProgram(in, line); line = NextLine(in, line)) {
    in.WriteWord(static_cast<uint16_t>(line + kLineNumberOffset), static_cast<uint16_t>(number));
    number += increment;
  }
  PointersToNumbers(in);
  throw ReturnToDirectMode{true};
}

void StatementAuto(Interpreter& in) {
  uint16_t start = 10;
  uint16_t increment = 10;
  uint16_t value;
  if (LineNumberArgument(in, value)) {
    start = value;
    in.NextChar();
  }
  if (in.CurrentChar() == ',') {
    in.NextChar();
    if (in.OnConstant() && LineNumberArgument(in, value)) {
      increment = value;
      in.NextChar();
    } else {
      // A comma with no number after it reuses the last increment, whereas AUTO 100 without a
      // comma goes back to 10.
      increment = in.program.auto_increment;
    }
  }
  RequireEndOfStatement(in);
  if (increment == 0) Fail(ErrorCode::IllegalFunctionCall);
  in.program.auto_increment = increment;
  in.program.auto_next = start;
  in.program.auto_on = true;
  // No prompt is wanted, since direct mode prints the first line number next.
  throw ReturnToDirectMode{false};
}

}  // namespace zz::core
