/*
 * Replaces the program in memory by another while chosen variables survive. StatementChain reads
 * its operands, marks the variables to keep (all of them, or those named in COMMON statements),
 * packs their records and parks them just below string space, then starts the load or merge.
 * ChainComplete, meant for when the new text is in place, moves the records behind it and sets the
 * text pointer to the starting line. The chain record in the file state carries sizes, string
 * bottom, option base and start line from one to the other, so it must stay untouched in between.
 */
#include "io/chain.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/control_stack.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/text_scan.h"
#include "io/file_statements.h"
#include "io/file_table.h"
#include "io/program_files.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::io {

namespace {

constexpr uint8_t kMergeToken = 0xBD;
constexpr uint8_t kDeleteToken = 0xA9;
constexpr uint8_t kCommonSecond = 0x8B;  // after 0xFE
constexpr uint8_t kStringType = 3;
constexpr size_t kMaxNameLength = 40;

using num::ValueType;

uint16_t RawPosition(const Interpreter& in) {
  return in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
}

bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsNameChar(uint8_t c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '.'; }

// A variable's name as its record holds it: type byte, first and second
// character, the further characters with bit 7 set.
struct RecordName {
  uint8_t type = 0;
  uint8_t first = 0;
  // Stays zero for a name of one character.
  uint8_t second = 0;
  std::string further;

  bool Matches(const Interpreter& in, uint32_t record) const {
    const uint8_t* r = in.data + record;
    // The count is compared before the further characters, so that memcmp runs over a length both
    // sides share.
    return r[vars::kRecordType] == type && r[vars::kRecordFirst] == first && r[vars::kRecordSecond] == second &&
           r[vars::kRecordCount] == further.size() &&
           std::memcmp(r + vars::kRecordFurther, further.data(), further.size()) == 0;
  }
};

// Reads a name and its type suffix at the text pointer, as the variable
// lookup does.
RecordName ReadName(Interpreter& in) {
  // ABCD% gives first A, second B, further 0xC3 0xC4 and the integer type. The scan must not be on
  // a constant for a character to count as part of the name or as its suffix.
  RecordName name;
  uint8_t c = in.CurrentChar();
  if (in.OnConstant() || !IsLetter(c)) Fail(ErrorCode::SyntaxError);
  name.first = c;
  c = in.NextChar();
  if (!in.OnConstant() && IsNameChar(c)) {
    name.second = c;
    c = in.NextChar();
    while (!in.OnConstant() && IsNameChar(c)) {
      // The first two characters are held apart, so 38 further ones make up the limit of 40; one
      // more is a syntax error.
      if (name.further.size() >= kMaxNameLength - 2) Fail(ErrorCode::SyntaxError);
      name.further.push_back(static_cast<char>(c | 0x80));
      c = in.NextChar();
    }
  }
  ValueType t{0};
  if (!in.OnConstant()) {
    switch (c) {
      case '%': t = ValueType::Integer; break;
      case '$': t = ValueType::String; break;
      case '!': t = ValueType::Single; break;
      case '#': t = ValueType::Double; break;
      default: break;
    }
  }
  if (t != ValueType{0}) {
    in.NextChar();
  } else {
    // Without a suffix the type is the one in force for the first letter when CHAIN runs, not
    // where the COMMON statement stands.
    t = vars::DefaultType(in, name.first);
  }
  name.type = static_cast<uint8_t>(t);
  return name;
}

// The records of the two variable tables.
struct Tables {
  std::vector<uint16_t> simple;
  std::vector<uint16_t> arrays;
};

Tables ListRecords(const Interpreter& in) {
  Tables t;
  uint32_t end = in.ReadWord(core::layout::kArrayStart);
  // The position is kept in 32 bits so that adding a size near the top of memory cannot wrap to a
  // low address and pass the test.
  for (uint32_t r = in.ReadWord(core::layout::kVariableStart); r + vars::kRecordFurther <= end;) {
    uint32_t size = vars::SimpleRecordSize(in, r);
    // A size of zero would keep the loop on the same record for ever, and one reaching past the
    // table's end is not a whole record; either ends the list.
    if (size == 0 || r + size > end) break;
    t.simple.push_back(static_cast<uint16_t>(r));
    r += size;
  }
  end = in.ReadWord(core::layout::kArrayEnd);
  // Arrays begin where the simple variables end, so the end of the first walk is the start of this
  // one.
  for (uint32_t r = in.ReadWord(core::layout::kArrayStart); r + vars::kRecordFurther <= end;) {
    uint32_t size = vars::ArrayRecordSize(in, r);
    if (size == 0 || r + size > end) break;
    t.arrays.push_back(static_cast<uint16_t>(r));
    r += size;
  }
  return t;
}

// Functions share the simple table with variables and differ by a flag in the first character's
// byte.
bool IsUserFunction(const Interpreter& in, uint16_t record) {
  return (in.data[static_cast<uint16_t>(record + vars::kRecordFirst)] & vars::kFunctionFlag) != 0;
}

// Marks the variables one COMMON statement names; the text pointer is just
// after its token and ends on the statement's end.
void MarkCommonList(Interpreter& in, const Tables& tables, std::vector<bool>& simple, std::vector<bool>& arrays) {
  // A COMMON with nothing after it is accepted and marks nothing.
  if (Interpreter::IsEndOfStatement(in.CurrentChar())) return;
  for (;;) {
    RecordName name = ReadName(in);
    bool array = false;
    uint8_t c = in.CurrentChar();
    if (!in.OnConstant() && (c == '(' || c == '[')) {
      array = true;
      // The closing bracket must be of the same kind as the opening one.
      uint8_t close = c == '(' ? ')' : ']';
      in.NextChar();
      if (in.CurrentChar() != close || in.OnConstant()) {
        // The number of dimensions may be written; it is not needed.
        core::Value& v = core::EvaluateExpression(in);
        if (v.IsString()) Fail(ErrorCode::IllegalFunctionCall);
      }
      in.Expect(close);
    }
    const std::vector<uint16_t>& records = array ? tables.arrays : tables.simple;
    std::vector<bool>& marks = array ? arrays : simple;
    // A name that matches no record is passed over without an error: the variable has simply not
    // been used yet.
    for (size_t i = 0; i < records.size(); ++i) {
      if (name.Matches(in, records[i])) marks[i] = true;
    }
    c = in.CurrentChar();
    if (Interpreter::IsEndOfStatement(c)) return;
    if (c != ',' || in.OnConstant()) Fail(ErrorCode::SyntaxError);
    in.NextChar();
  }
}

// Finds every COMMON statement of the program, run or not, and marks what
// it names. The text pointer is put back afterwards.
void MarkCommonVariables(Interpreter& in, const Tables& tables, std::vector<bool>& simple,
                         std::vector<bool>& arrays) {
  // Reading the lists moves the text pointer and may change the current constant, so both are
  // saved to let CHAIN go on where it was.
  uint16_t saved = in.exec.text_pointer;
  ConstantCache saved_constant = in.exec.constant;
  uint16_t line = in.TextStart();
  // The walk ends at a zero link; the cap of 16384 lines stops it if damaged links form a ring.
  for (uint32_t guard = 0; guard < 0x4000 && in.ReadWord(line) != 0; ++guard) {
    core::TextScanner s(in, static_cast<uint16_t>(line + core::kLineTextOffset));
    while (!s.AtLineEnd()) {
      uint16_t p = s.position();
      // Both bytes must match, and only in code: the same pair elsewhere in a line, where the
      // scanner is in another mode, is not a COMMON statement.
      if (s.mode() == core::TextScanner::Mode::Code && in.data[p] == token::kPrefixFE &&
          in.data[static_cast<uint16_t>(p + 1)] == kCommonSecond) {
        // Set on the token's second byte, so that NextChar lands on the first item of the list.
        in.exec.text_pointer = static_cast<uint16_t>(p + 1);
        in.NextChar();
        MarkCommonList(in, tables, simple, arrays);
        // The scanner starts afresh where the list ended. Continuing without Advance lets that
        // very position be tested, as it may be the end of the line.
        s = core::TextScanner(in, RawPosition(in));
        continue;
      }
      s.Advance();
    }
    line = in.ReadWord(line);
  }
  in.exec.text_pointer = saved;
  in.exec.constant = saved_constant;
}

// Rewrites both tables with only the kept records. User functions never
// stay: their definitions are positions in the program being replaced.
void KeepOnly(Interpreter& in, const Tables& tables, const std::vector<bool>& simple,
              const std::vector<bool>& arrays) {
  // The records are gathered outside the emulated memory first, because the packed tables are
  // written over the area they are read from.
  std::string kept_simple;
  std::string kept_arrays;
  for (size_t i = 0; i < tables.simple.size(); ++i) {
    uint16_t r = tables.simple[i];
    if (!simple[i] || IsUserFunction(in, r)) continue;
    kept_simple.append(reinterpret_cast<const char*>(in.data + r), vars::SimpleRecordSize(in, r));
  }
  for (size_t i = 0; i < tables.arrays.size(); ++i) {
    uint16_t r = tables.arrays[i];
    if (!arrays[i]) continue;
    kept_arrays.append(reinterpret_cast<const char*>(in.data + r), vars::ArrayRecordSize(in, r));
  }
  uint16_t start = in.VariableStart();
  // Damaged table pointers can list more than fits between the program's
  // end and string space.
  if (uint32_t{start} + kept_simple.size() + kept_arrays.size() > in.StringBottom()) Fail(ErrorCode::OutOfMemory);
  std::memcpy(in.data + start, kept_simple.data(), kept_simple.size());
  std::memcpy(in.data + start + kept_simple.size(), kept_arrays.data(), kept_arrays.size());
  // The arrays follow the simple records directly: with 40 bytes of simple records kept from
  // 20000, the array table starts at 20040.
  in.ArrayStart() = static_cast<uint16_t>(start + kept_simple.size());
  in.ArrayEnd() = static_cast<uint16_t>(start + kept_simple.size() + kept_arrays.size());
  // The records have moved, so any remembered address of a variable is out of date.
  vars::InvalidateLookups(in);
}

// A kept string whose characters are in the program text gets a copy in
// string space, as the text is about to go.
void CopyOutOfText(Interpreter& in, uint16_t descriptor) {
  vars::StringDescriptor s = vars::ReadDescriptor(in, descriptor);
  // An empty string has no characters to save, and one outside the range from the program's start
  // up to the variables does not depend on the text.
  if (s.length == 0 || s.address < in.TextStart() || s.address >= in.VariableStart()) return;
  // Allocation may move strings in string space, but the source lies in the program text, so the
  // address read before stays good.
  uint16_t copy = vars::AllocateString(in, s.length);
  std::memmove(in.data + copy, in.data + s.address, s.length);
  vars::WriteDescriptor(in, descriptor, {s.length, copy});
}

void CopyStringsOutOfText(Interpreter& in) {
  Tables tables = ListRecords(in);
  for (uint16_t r : tables.simple) {
    if (in.data[r] == kStringType && !IsUserFunction(in, r)) {
      // A simple string's descriptor comes straight after its record header.
      CopyOutOfText(in, static_cast<uint16_t>(r + vars::RecordHeaderSize(in, r)));
    }
  }
  // Allocation never moves the tables, only strings: the list stays valid.
  for (uint16_t r : tables.arrays) {
    if (in.data[r] != kStringType) continue;
    uint32_t size = vars::ArrayRecordSize(in, r);
    uint32_t dims_at = r + vars::RecordHeaderSize(in, r) + 2;
    // After the dimension count come two bytes for each dimension, then the elements. With two
    // dimensions the first descriptor is at dims_at + 5, and the others follow at steps of three
    // bytes.
    uint32_t elements = dims_at + 1 + 2u * in.data[static_cast<uint16_t>(dims_at)];
    for (uint32_t e = elements; e + 3 <= r + size; e += 3) CopyOutOfText(in, static_cast<uint16_t>(e));
  }
}

// DELETE's line range for CHAIN: both ends given as for DELETE; the last
// line must exist.
void DeleteRange(Interpreter& in, uint16_t& first, uint16_t& after) {
  uint16_t from = 0;
  // Stands for an open end. Line numbers stop at 65529, so 65530 is not found below and a range
  // without a last line fails.
  uint16_t to = 65530;
  uint16_t value;
  if (core::LineNumberArgument(in, value)) {
    // A single number is both ends of the range, unless a minus sign follows.
    from = to = value;
    in.NextChar();
    if (in.CurrentChar() == token::kMinus && !in.OnConstant()) {
      to = 65530;
      in.NextChar();
      if (core::LineNumberArgument(in, value)) {
        to = value;
        in.NextChar();
      }
    }
  } else if (in.CurrentChar() == token::kMinus && !in.OnConstant()) {
    in.NextChar();
    if (core::LineNumberArgument(in, value)) {
      to = value;
      in.NextChar();
    }
  }
  core::PointersToNumbers(in);
  core::LineSearch end = core::FindLine(in, to, in.TextStart());
  if (!end.found) Fail(ErrorCode::IllegalFunctionCall);
  // The range is half open: it runs from the first line's address up to, but not including, the
  // line after the last.
  after = core::NextLine(in, end.address);
  // Only the address is used here, so the first line, unlike the last, need not exist.
  first = core::FindLine(in, from, in.TextStart()).address;
  if (first >= after) Fail(ErrorCode::IllegalFunctionCall);
}

// The word is compared byte by byte, and the text pointer moves only on a full match, so that
// after a refusal the caller can test for DELETE at the same place.
bool TakeWord(Interpreter& in, const char* word) {
  in.CurrentChar();
  if (in.OnConstant()) return false;
  uint16_t p = in.exec.text_pointer;
  size_t n = std::strlen(word);
  for (size_t i = 0; i < n; ++i) {
    if (in.data[static_cast<uint16_t>(p + i)] != static_cast<uint8_t>(word[i])) return false;
  }
  in.exec.text_pointer = static_cast<uint16_t>(p + n);
  in.CurrentChar();
  return true;
}

}  // namespace

void StatementCommon(Interpreter& in) {
  // The list is not checked when the statement runs. Its names are read by MarkCommonVariables, so
  // a malformed list fails at CHAIN, and not even there when ALL is given.
  in.exec.text_pointer = core::SkipStatement(in, RawPosition(in), core::TextScanner::Mode::Data);
}

void StatementChain(Interpreter& in) {
  FileTableState::Chain& chain = in.streams.files.chain;
  // Starts from a fresh record, so that nothing from an earlier CHAIN that failed part way is
  // carried over.
  chain = FileTableState::Chain{};
  // The option base goes with the arrays: their elements were laid out under it, so ChainComplete
  // puts it back.
  chain.option_base = in.vars.option_base;
  chain.option_base_fixed = in.vars.option_base_fixed;
  if (in.CurrentChar() == kMergeToken && !in.OnConstant()) {
    chain.merge = true;
    in.NextChar();
  }
  std::string name = StringOperand(in);
  // Opened before any variable is touched, so a file that cannot be opened leaves them all in
  // place.
  OpenProgramFile(in, name);
  bool all = false;
  bool delete_lines = false;
  uint16_t delete_first = 0;
  uint16_t delete_after = 0;
  if (in.CurrentChar() == ',' && !in.OnConstant()) {
    uint8_t c = in.NextChar();
    // The line may be left out while later operands follow, as in CHAIN "B",,ALL.
    if (!(c == ',' && !in.OnConstant()) && !Interpreter::IsEndOfStatement(c)) {
      chain.start_line = core::EvaluateUnsignedWord(in);
    }
    if (in.CurrentChar() == ',' && !in.OnConstant()) {
      in.NextChar();
      if (TakeWord(in, "ALL")) {
        all = true;
        // A comma after ALL promises a DELETE range, so anything else there is an error.
        if (in.CurrentChar() == ',' && !in.OnConstant()) {
          in.NextChar();
          if (in.CurrentChar() != kDeleteToken || in.OnConstant()) Fail(ErrorCode::SyntaxError);
        }
      } else if (in.CurrentChar() != kDeleteToken || in.OnConstant()) {
        Fail(ErrorCode::SyntaxError);
      }
      if (in.CurrentChar() == kDeleteToken && !in.OnConstant()) {
        in.NextChar();
        // Only finds the addresses. The lines are removed further down, when no kept string needs
        // the text any more.
        DeleteRange(in, delete_first, delete_after);
        delete_lines = true;
      }
    }
  }
  // The last check of the statement itself; up to here no variable has been dropped.
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);

  Tables tables = ListRecords(in);
  // With ALL every mark starts set and the program is not searched for COMMON; otherwise all start
  // clear.
  std::vector<bool> simple(tables.simple.size(), all);
  std::vector<bool> arrays(tables.arrays.size(), all);
  if (!all) MarkCommonVariables(in, tables, simple, arrays);
  // The order of these three steps matters. Dropping records first saves copying strings nobody
  // keeps, the copies must be made while the old text is still there, and compacting last reclaims
  // what the dropped variables held.
  KeepOnly(in, tables, simple, arrays);
  CopyStringsOutOfText(in);
  vars::CompactStrings(in);

  // The kept tables wait at the top of memory, just below string space,
  // which now starts below them. The strings copied out of the program
  // text may have taken the room they were counted on (and written memory
  // may claim any layout): they must fit between the program and string
  // space.
  uint16_t start = in.VariableStart();
  // Sizes are kept rather than addresses, because the new program will end somewhere else.
  chain.simple_size = static_cast<uint16_t>(in.ArrayStart() - start);
  chain.tables_size = static_cast<uint16_t>(in.ArrayEnd() - start);
  if (in.ArrayEnd() < start || in.ArrayEnd() > in.StringBottom()) {
    Fail(ErrorCode::OutOfMemory);
  }
  chain.string_bottom = in.StringBottom();
  // The last parked byte falls on the old string bottom. With a bottom of 60000 and 100 bytes of
  // tables, they take 59901 to 60000 and the new bottom is 59900.
  uint16_t parked = static_cast<uint16_t>(chain.string_bottom + 1 - chain.tables_size);
  // The two areas overlap when the free gap is smaller than the tables, hence memmove.
  std::memmove(in.data + parked, in.data + start, chain.tables_size);
  in.StringBottom() = static_cast<uint16_t>(parked - 1);
  // Both tables now read as empty, so the deletion and the load have no records behind the program
  // to deal with.
  in.ArrayStart() = start;
  in.ArrayEnd() = start;

  if (delete_lines) {
    core::DeleteLines(in, delete_first, delete_after);
    // The lines after the deleted ones have moved down, so the links from there on must be
    // rebuilt.
    core::Relink(in, delete_first);
  }
  // The flags must be set before the load or merge starts, as it is called last and has to find
  // them.
  chain.active = true;
  in.program.chain_active = true;
  in.program.chain_keeps_variables = true;
  vars::InvalidateLookups(in);
  if (chain.merge) {
    MergeOpenedProgram(in);
  } else {
    LoadOpenedProgram(in, kLoadRunKeepFiles);
  }
}

void ChainComplete(Interpreter& in) {
  FileTableState::Chain& chain = in.streams.files.chain;
  in.vars.option_base = chain.option_base;
  in.vars.option_base_fixed = chain.option_base_fixed;
  in.program.chain_active = false;
  in.program.chain_keeps_variables = false;
  in.streams.files.keep_numbered_open = false;
  in.streams.files.load_mode = kLoadOnly;
  chain.active = false;
  // FOR, GOSUB and WHILE records of the old program mean nothing now.
  core::StackResetFull(in);

  uint16_t start = in.VariableStart();
  // The same sum as when parking, from the recorded string bottom; the current one already lies
  // below the tables and would give the wrong place.
  uint16_t parked = static_cast<uint16_t>(chain.string_bottom + 1 - chain.tables_size);
  std::memmove(in.data + start, in.data + parked, chain.tables_size);
  // The recorded sizes are applied to the new start: with 40 bytes of simple records in 100, and a
  // program ending at 20000, the arrays run from 20040 to 20100.
  in.ArrayStart() = static_cast<uint16_t>(start + chain.simple_size);
  in.ArrayEnd() = static_cast<uint16_t>(start + chain.tables_size);
  // Gives the parking room back. String space itself was not moved, so the addresses in the kept
  // descriptors still hold.
  in.StringBottom() = chain.string_bottom;
  // No array came across, so no element layout depends on the old base and the new program may
  // choose its own.
  if (in.ArrayStart() == in.ArrayEnd()) {
    in.vars.option_base = 0;
    in.vars.option_base_fixed = false;
  }
  vars::InvalidateLookups(in);
  CloseFile(in, 0);
  in.exec.data_pointer = static_cast<uint16_t>(in.TextStart() - 1);
  in.exec.program_running = true;
  // Zero means no starting line was asked for, so the program begins at its first line.
  if (chain.start_line == 0) {
    in.exec.text_pointer = static_cast<uint16_t>(in.TextStart() - 1);
    return;
  }
  core::LineSearch found = core::FindLine(in, chain.start_line, in.TextStart());
  if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
  // As in the other case, the pointer is left one byte before the line to run: 4999 for a line at
  // 5000.
  in.exec.text_pointer = static_cast<uint16_t>(found.address - 1);
}

// With the sizes and the string bottom forgotten, the parked tables can no longer be put back.
void ChainAbandon(Interpreter& in) { in.streams.files.chain = FileTableState::Chain{}; }

}  // namespace zz::io
