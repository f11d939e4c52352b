/*
 * Finds the NEXT or WEND that closes a loop by walking the program text forward and counting
 * nesting. ScanForLoopEnd first asks the cache in the interpreter and otherwise runs a
 * LoopScanner, which moves from statement to statement in Run while Statement and NextList raise
 * and lower level_. The position found is stored in the loop's record and later compared with the
 * one where NEXT or WEND executes, so both sides must work it out alike.
 */
#include "core/loop_scan.h"

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/text_scan.h"

namespace zz::core {

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsNameCharacter(uint8_t c) { return IsLetter(c) || Interpreter::IsDigit(c) || c == '.'; }
bool IsTypeSuffix(uint8_t c) { return c == '%' || c == '!' || c == '#' || c == '$'; }

// A damaged program chain could make the walk circle the 64 KiB area.
constexpr uint32_t kMaxLines = 0x8000;

class LoopScanner {
 public:
  LoopScanner(Interpreter& in, LoopKind kind)
      : in_(in),
        data_(in.data),
        kind_(kind),
        open_(kind == LoopKind::For ? token::kFor : token::kWhile),
        close_(kind == LoopKind::For ? token::kNext : token::kWend),
        line_(in.CurrentLine()) {}

  LoopEnd Run(uint16_t from) {
    // Starts at the end of the opening statement, so the loop's own FOR or WHILE is not counted
    // again; level_ already stands at 1 for it.
    uint16_t p = SkipStatement(in_, from);
    for (uint32_t lines = 0;;) {
      if (data_[p] == 0) {
        uint16_t next = static_cast<uint16_t>(p + 1);
        // A zero link word marks the end of the program.
        if (in_.ReadWord(next) == 0 || ++lines > kMaxLines) {
          Fail(kind_ == LoopKind::For ? ErrorCode::ForWithoutNext : ErrorCode::WhileWithoutWend);
        }
        line_ = in_.ReadWord(static_cast<uint16_t>(next + kLineNumberOffset));
        p = static_cast<uint16_t>(next + kLineTextOffset);
      } else {
        p = static_cast<uint16_t>(p + 1);
      }
      if (Statement(p)) return {found_, line_};
    }
  }

 private:

  uint16_t SkipBlanks(uint16_t p) const {
    while (IsBlank(data_[p])) p = static_cast<uint16_t>(p + 1);
    return p;
  }

  uint16_t SkipName(uint16_t p) const {
    while (IsNameCharacter(data_[p])) p = static_cast<uint16_t>(p + 1);
    if (IsTypeSuffix(data_[p])) p = static_cast<uint16_t>(p + 1);
    return p;
  }

  // The statement starting at p. True when the loop's end was found (in
  // found_); otherwise p is left on the statement's end.
  bool Statement(uint16_t& p) {
    for (;;) {
      uint16_t q = SkipBlanks(p);
      uint8_t b = data_[q];
      // ELSE may stand directly before a statement, so a NEXT or WEND behind it has to be seen.
      if (b == token::kElse) {
        p = static_cast<uint16_t>(q + 1);
        continue;
      }
      uint16_t rest = q;
      if (b == open_) {
        ++level_;
      } else if (b == close_) {
        if (--level_ == 0) {
          // Blanks are skipped for NEXT because its record holds the place of the variable.
          // WendPosition walks back over blanks to the byte after the token, so WEND's position
          // must not skip them.
          found_ = kind_ == LoopKind::For ? SkipBlanks(static_cast<uint16_t>(q + 1))
                                          : static_cast<uint16_t>(q + 1);
          return true;
        }
        if (kind_ == LoopKind::For && NextList(static_cast<uint16_t>(q + 1), rest)) return true;
      }
      // The rest of the statement; a THEN starts a statement of its own.
      TextScanner s(in_, rest);
      bool restarted = false;
      while (!s.AtStatementEnd()) {
        // The mode test keeps a byte of the same value in a string, REM or DATA from counting as
        // THEN.
        if (s.mode() == TextScanner::Mode::Code && s.byte() == token::kThen) {
          s.Advance();
          p = s.position();
          restarted = true;
          break;
        }
        s.Advance();
      }
      if (restarted) continue;
      p = s.position();
      return false;
    }
  }

  // The variable list after a NEXT token at p: each "," closes one more
  // loop. `rest` receives where the statement scan goes on.
  bool NextList(uint16_t p, uint16_t& rest) {
    uint16_t r = SkipBlanks(p);
    while (IsLetter(data_[r])) {
      r = SkipBlanks(SkipName(r));
      if (data_[r] != ',') break;
      r = SkipBlanks(static_cast<uint16_t>(r + 1));
      if (--level_ == 0) {
        found_ = r;
        return true;
      }
      if (!IsLetter(data_[r])) {
        // Reported in the NEXT's own line.
        in_.CurrentLine() = line_;
        Fail(ErrorCode::SyntaxError);
      }
    }
    rest = r;
    return false;
  }

  Interpreter& in_;
  const uint8_t* data_;
  LoopKind kind_;
  uint8_t open_;
  uint8_t close_;
  uint16_t line_;
  int level_ = 1;
  uint16_t found_ = 0;
};

}  // namespace

LoopEnd ScanForLoopEnd(Interpreter& in, uint16_t from, LoopKind kind) {
  // Each position has one slot, and a new result simply replaces what was there. Mixing in higher
  // bits spreads the positions: 0x1234 goes to slot 60.
  LoopScanEntry& e = in.loop_scans.entries[(from ^ (from >> 6)) % LoopScanCache::kSize];
  // Adding 1 keeps both kinds apart from the 0 of an empty entry.
  uint8_t k = static_cast<uint8_t>(kind) + 1;
  uint32_t generation = in.vars.generation;
  if (e.generation == generation && e.from == from && e.kind == k) return {e.position, e.line};
  LoopEnd found = LoopScanner(in, kind).Run(from);
  e = {generation, from, k, found.position, found.line};
  return found;
}

// StatementNext compares this position with the one stored by the scan, so for a variable both
// must name its first character.
uint16_t CurrentTextPosition(const Interpreter& in) {
  return in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
}

}  // namespace zz::core
