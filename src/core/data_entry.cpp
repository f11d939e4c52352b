/*
 * Gives variables their values from typed answers and from DATA items, and seeds the random
 * generator. INPUT reads a line into the fixed line buffer and walks its variable list twice from
 * the same text position: one pass only checks the answer, the other stores it, so a refused
 * answer changes no variable. READ walks its list once, taking items from the program text at the
 * DATA pointer, which RESTORE moves. Both cut items with ReadItem and store them with StoreValue.
 */
#include "core/data_entry.h"

#include <string>

#include "console/line_input.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/input_items.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/text_scan.h"
#include "io/file_input.h"
#include "io/stream.h"
#include "numeric/number_convert.h"
#include "screen/graphics.h"
#include "vars/string_space.h"

namespace zz::core {

namespace {

constexpr uint8_t kInputToken = 0x85;

bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// What INPUT and LINE INPUT read before their variables: ";" (keep the
// cursor after the answer) and a prompt literal ended by ";" or ",".
struct PromptPart {
  bool no_newline = false;
  bool question = true;  // "? " after the prompt
  uint16_t text = 0;     // the prompt's characters in the program text
  uint16_t length = 0;
  uint16_t list = 0;     // text position of the first variable
};

PromptPart ReadPromptPart(Interpreter& in) {
  PromptPart part;
  uint8_t c = in.CurrentChar();
  if (c == ';') {
    part.no_newline = true;
    c = in.NextChar();
  }
  if (c == '"') {
    uint16_t p = static_cast<uint16_t>(in.exec.text_pointer + 1);
    // A prompt without its closing quote runs to the line's terminator; the zero found there is
    // neither separator, so it ends in a syntax error.
    part.text = p;
    while (in.data[p] != 0 && in.data[p] != '"') p = static_cast<uint16_t>(p + 1);
    part.length = static_cast<uint16_t>(p - part.text);
    if (in.data[p] == '"') p = static_cast<uint16_t>(p + 1);
    in.exec.text_pointer = p;
    c = in.CurrentChar();
    if (c == ',') {
      part.question = false;
    } else if (c != ';') {
      Fail(ErrorCode::SyntaxError);
    }
    in.NextChar();
  }
  part.list = in.exec.text_pointer;
  return part;
}

void PrintPrompt(Interpreter& in, const PromptPart& part) {
  for (uint16_t i = 0; i < part.length; ++i) io::PutChar(in, in.data[static_cast<uint16_t>(part.text + i)]);
}

// Reads one answer line into the line buffer.
void ReadAnswer(Interpreter& in, const PromptPart& part, bool question) {
  // The prompt is printed again for each new attempt. The string filled by LineInput is not used:
  // callers take the answer from the line buffer.
  PrintPrompt(in, part);
  std::string line;
  console::LineInput(in, question ? console::LineInputMode::Prompt : console::LineInputMode::Plain, line,
                     part.no_newline);
}

// The type of the variable named at the text pointer, stepping over the
// name and any subscript without evaluating it.
ValueType SkipListName(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (!IsLetter(c)) Fail(ErrorCode::SyntaxError);
  uint8_t first = c;
  c = in.NextChar();
  while (IsLetter(c) || Interpreter::IsDigit(c) || c == '.') c = in.NextChar();
  // The initial letter gives the type unless a suffix character overrides it below.
  ValueType type = vars::DefaultType(in, first);
  switch (c) {
    case '%': type = ValueType::Integer; break;
    case '!': type = ValueType::Single; break;
    case '#': type = ValueType::Double; break;
    case '$': type = ValueType::String; break;
    default: break;
  }
  if (c == '%' || c == '!' || c == '#' || c == '$') c = in.NextChar();
  if (c == '(' || c == '[') {
    TextScanner s(in, in.exec.text_pointer);
    int depth = 0;
    // Both bracket kinds share one depth count, and those inside strings are passed over. For
    // A(B(1)) the depth goes 1, 2, 1, 0 and the scan stops just after the last bracket; reaching
    // the line's end first is a syntax error.
    do {
      if (s.AtLineEnd()) Fail(ErrorCode::SyntaxError);
      uint8_t b = s.byte();
      if (s.mode() == TextScanner::Mode::Code) {
        if (b == '(' || b == '[') ++depth;
        if (b == ')' || b == ']') --depth;
      }
      s.Advance();
    } while (depth > 0);
    in.exec.text_pointer = s.position();
    in.CurrentChar();
  }
  return type;
}

// Whether an integer variable can take the number (CINT would succeed).
bool FitsInteger(const num::Number& n) { return num::ToInteger(n).error == 0; }

// The checking pass: the list's syntax, and one well-formed item per
// variable with nothing left over. Nothing is assigned.
bool AnswerFits(Interpreter& in, uint16_t list) {
  in.exec.text_pointer = list;
  uint16_t p = layout::kLineBuffer;
  for (bool first = true;; first = false) {
    ValueType type = SkipListName(in);
    if (!first) {
      if (in.data[p] != ',') return false;
      p = static_cast<uint16_t>(p + 1);
    }
    Item item = ReadItem(in, p, type, ItemSource::Input);
    if (item.overflowed) return false;
    if (type == ValueType::Integer && !FitsInteger(item.value.number)) {
      // Not an error that stops the program: the answer is asked again.
      io::PutText(in, "Overflow");
      io::PutNewline(in);
      return false;
    }
    uint8_t after = in.data[item.next];
    if (after != ',' && after != 0) return false;
    p = item.next;
    uint8_t c = in.CurrentChar();
    if (c == ',') {
      in.NextChar();
      continue;
    }
    if (!Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
    return in.data[p] == 0;
  }
}

void AssignAnswer(Interpreter& in, uint16_t list) {
  in.exec.text_pointer = list;
  in.CurrentChar();
  uint16_t p = layout::kLineBuffer;
  for (bool first = true;; first = false) {
    // Each variable is looked up after the one before it has been stored, so INPUT I,A(I) answered
    // with "3,7" puts 7 into A(3).
    vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
    if (!first) p = static_cast<uint16_t>(p + 1);
    Item item = ReadItem(in, p, v.type, ItemSource::Input);
    StoreValue(in, v, ItemValue(in, item, v.type));
    p = item.next;
    if (in.CurrentChar() != ',') return;
    in.NextChar();
  }
}

// The number of the program line that holds text position p.
uint16_t LineHolding(Interpreter& in, uint16_t p) {
  // Follows the link word at the start of each line to the next until p lies between the two; a
  // zero link ends the program. The guard bounds the walk should the links form a loop, and the
  // current line then serves as the answer.
  uint16_t line = in.TextStart();
  for (uint32_t guard = 0; guard < 0x8000; ++guard) {
    uint16_t next = in.ReadWord(line);
    if (next == 0) break;
    if (p >= line && p < next) return LineNumberOf(in, line);
    line = next;
  }
  return in.CurrentLine();
}

// From a statement end at p, the first item of the next DATA statement.
uint16_t NextDataStatement(Interpreter& in, uint16_t p) {
  for (uint32_t guard = 0; guard < 0x10000; ++guard) {
    uint16_t q;
    if (in.data[p] == 0) {
      uint16_t next = static_cast<uint16_t>(p + 1);
      if (in.ReadWord(next) == 0) break;
      q = static_cast<uint16_t>(next + kLineTextOffset);
    } else {
      q = static_cast<uint16_t>(p + 1);
    }
    while (in.data[q] == ' ' || in.data[q] == '\t' || in.data[q] == '\n') q = static_cast<uint16_t>(q + 1);
    if (in.data[q] == token::kData) return static_cast<uint16_t>(q + 1);
    p = SkipStatement(in, q);
  }
  Fail(ErrorCode::OutOfData);
}

}  // namespace

void StatementInput(Interpreter& in) {
  if (in.CurrentChar() == '#') {
    InputFromFile(in);
    return;
  }
  PromptPart part = ReadPromptPart(in);
  for (;;) {
    ReadAnswer(in, part, part.question);
    if (AnswerFits(in, part.list)) break;
    io::PutText(in, "?Redo from start");
    io::PutNewline(in);
  }
  AssignAnswer(in, part.list);
  io::EndOfStatementReset(in);
}

void StatementLine(Interpreter& in) {
  if (in.CurrentChar() != kInputToken) {
    screen::StatementLineGraphics(in);
    return;
  }
  if (in.NextChar() == '#') {
    LineInputFromFile(in);
    return;
  }
  PromptPart part = ReadPromptPart(in);
  // The variable is found and its type checked before the answer is asked for, so a mismatch is
  // raised before anything is typed.
  vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
  if (v.type != ValueType::String) Fail(ErrorCode::TypeMismatch);
  uint16_t end = in.exec.text_pointer;
  ReadAnswer(in, part, false);
  uint16_t n = 0;
  while (n < 255 && in.data[static_cast<uint16_t>(layout::kLineBuffer + n)] != 0) ++n;
  AssignItemText(in, v, layout::kLineBuffer, n);
  in.exec.text_pointer = end;
  io::EndOfStatementReset(in);
}

void StatementRead(Interpreter& in) {
  uint16_t p = in.exec.data_pointer;
  for (;;) {
    vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
    // A comma at p means the current DATA statement has another item; anything else starts the
    // search for the next DATA statement.
    uint16_t at = in.data[p] == ',' ? static_cast<uint16_t>(p + 1) : NextDataStatement(in, p);
    Item item = ReadItem(in, at, v.type, ItemSource::Read);
    uint8_t after = in.data[item.next];
    if (after != ',' && !IsItemEnd(after, ItemSource::Read)) {
      // A malformed item is the DATA line's fault.
      in.CurrentLine() = LineHolding(in, at);
      Fail(ErrorCode::SyntaxError);
    }
    StoreValue(in, v, ItemValue(in, item, v.type));
    p = item.next;
    uint8_t c = in.CurrentChar();
    if (c == ',') {
      in.NextChar();
      continue;
    }
    if (!Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
    break;
  }
  // The pointer is stored only once the whole list has been read. An error on the way leaves it
  // where this READ began, though variables already read keep their new values.
  in.exec.data_pointer = p;
}

void StatementRestore(Interpreter& in) {
  in.CurrentChar();
  if (Interpreter::IsEndOfStatement(in.CurrentChar())) {
    // The byte before the first line is a zero terminator, which gives the DATA search the
    // statement end it must start from.
    in.exec.data_pointer = static_cast<uint16_t>(in.TextStart() - 1);
    return;
  }
  if (!in.OnConstant() || in.exec.constant.token != token::kLineNumber) Fail(ErrorCode::SyntaxError);
  LineSearch found = FindLine(in, in.exec.constant.Word(), in.TextStart());
  if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
  // Likewise one byte before the line, on the terminator of the line above, so the search begins
  // with the named line and goes on to later ones if it holds no DATA.
  in.exec.data_pointer = static_cast<uint16_t>(found.address - 1);
  in.NextChar();
}

void StatementRandomize(Interpreter& in) {
  uint16_t seed;
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) {
    Value& v = EvaluateExpression(in);
    if (v.IsString()) Fail(ErrorCode::IllegalFunctionCall);
    seed = num::RandomizeValue(v.number);
  } else {
    num::Number n;
    for (;;) {
      io::PutText(in, "Random number seed (-32768 to 32767)");
      std::string line;
      console::LineInput(in, console::LineInputMode::Prompt, line);
      uint16_t p = layout::kLineBuffer;
      // A length of 0 means no number was read. Blanks after the number are accepted, so "12 " is
      // taken while "12x" asks again.
      num::ReadResult r = ReadNumberText(in, in.data + p, layout::kLineBufferSize, num::ReadMode::Smallest, true);
      uint16_t q = static_cast<uint16_t>(p + r.length);
      while (in.data[q] == ' ') q = static_cast<uint16_t>(q + 1);
      // An empty answer, or anything beside the number, asks again.
      if (r.length != 0 && in.data[q] == 0) {
        n = r.value;
        break;
      }
    }
    // A typed seed is converted to an integer and its bits kept as an unsigned word, so -1 becomes
    // 65535; a seed given as an expression goes through RandomizeValue instead.
    seed = static_cast<uint16_t>(IntegerOf(Value::Of(n)));
  }
  num::Randomize(in.eval.random, seed);
}

// The file layer cuts file items and lines itself.
void InputFromFile(Interpreter& in) { io::StatementInputFile(in); }
void LineInputFromFile(Interpreter& in) { io::StatementLineInputFile(in); }

}  // namespace zz::core
