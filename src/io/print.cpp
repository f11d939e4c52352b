#include "io/print.h"

#include <algorithm>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

constexpr uint8_t kZoneWidth = 14;
constexpr uint8_t kNoLimit = 255;
constexpr uint8_t kTab = 0xCE;
constexpr uint8_t kSpc = 0xD2;
constexpr uint8_t kUsing = 0xD7;

// The column from which a "," starts a new line: W - (W mod 14) - 14 in 8
// bits, so 242 (never reached) for widths below 14.
uint8_t LastZoneStart(uint8_t width) {
  return static_cast<uint8_t>(width - width % kZoneWidth - kZoneWidth);
}

void Spaces(Interpreter& in, unsigned n) {
  for (unsigned i = 0; i < n; ++i) PutChar(in, ' ');
}

void PrintComma(Interpreter& in) {
  uint8_t width = OutputWidth(in);
  uint8_t column = OutputColumn(in);
  if (width != kNoLimit && column >= LastZoneStart(width)) {
    PutNewline(in);
  } else {
    Spaces(in, kZoneWidth - column % kZoneWidth);
  }
}

// TAB( or SPC(, the text pointer after the token.
void PrintTabOrSpace(Interpreter& in, bool tab) {
  int n = core::EvaluateInteger(in);
  in.Expect(')');
  if (n < 0) n = 0;
  if (tab && n > 0) --n;
  uint8_t width = OutputWidth(in);
  if (width != kNoLimit) n %= width;
  if (!tab) {
    Spaces(in, static_cast<unsigned>(n));
    return;
  }
  uint8_t column = OutputColumn(in);
  if (n < column) {
    PutNewline(in);
    Spaces(in, static_cast<unsigned>(n));
  } else {
    Spaces(in, static_cast<unsigned>(n - column));
  }
}

// An expression's text (a string's characters, or a number's print text
// with its trailing blank), wrapped to a new line when it would pass the
// width.
void PrintItem(Interpreter& in) {
  core::Value v = core::EvaluateExpression(in);
  uint8_t width = OutputWidth(in);
  uint8_t column = OutputColumn(in);
  if (v.IsString()) {
    vars::StringDescriptor s = vars::ReadDescriptor(in, v.descriptor);
    vars::ReleaseTemp(in, v.descriptor);
    if (width != kNoLimit && column != 0 && column + s.length > width) PutNewline(in);
    // Writing cannot move strings, so the characters stay where they are
    // (in two pieces if they wrap at the DataArea's end).
    size_t first = std::min<size_t>(s.length, 0x10000u - s.address);
    PutBytes(in, in.data + s.address, first);
    PutBytes(in, in.data, s.length - first);
    return;
  }
  char text[48];
  size_t n = num::WriteNumber(v.number, text);
  // Before a "," a number that would end one column short of a zone drops
  // its blank, so that the comma moves to the very next zone.
  bool blank = true;
  if (in.CurrentChar() == ',' && (column + n + 1) % kZoneWidth == 0 &&
      (width == kNoLimit || column + n < LastZoneStart(width))) {
    blank = false;
  }
  if (blank) text[n++] = ' ';
  if (width != kNoLimit && column != 0 && column + n > width) PutNewline(in);
  PutBytes(in, reinterpret_cast<const uint8_t*>(text), n);
}

}  // namespace

void PrintList(Interpreter& in) {
  bool newline = true;
  for (uint8_t c = in.CurrentChar(); !Interpreter::IsEndOfStatement(c); c = in.CurrentChar()) {
    if (c == ',') {
      PrintComma(in);
      in.NextChar();
      newline = false;
    } else if (c == ';') {
      in.NextChar();
      newline = false;
    } else if (c == kTab || c == kSpc) {
      in.NextChar();
      PrintTabOrSpace(in, c == kTab);
      newline = false;
    } else {
      PrintItem(in);
      newline = true;
    }
  }
  if (newline) PutNewline(in);
}

void StatementPrint(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == '#') {
    core::SelectPrintFile(in);
    c = in.CurrentChar();
  }
  if (c == kUsing) {
    PrintUsing(in);
  } else {
    PrintList(in);
  }
  EndOfStatementReset(in);
}

}  // namespace zz::io
