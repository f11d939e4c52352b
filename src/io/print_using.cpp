/*
 * Prints values through a format string, for PRINT USING and LPRINT. PrintUsing copies the format
 * into a local buffer, then calls ScanUsingElement from a moving index: literals are written at
 * once, and a field evaluates the next expression and prints it. The scanner keeps no state of its
 * own; the caller carries the index and the pending plus sign between calls. LPRINT makes the
 * printer the current stream before it shares the same printing code.
 */
#include "io/print_using.h"

#include <array>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/print.h"
#include "io/stream.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

constexpr uint8_t kUsing = 0xD7;
constexpr unsigned kMaxPositions = 24;

// Whether a numeric field starts at i. A character that would start a
// two-character field cannot do so as the format's last character.
bool NumericStart(const uint8_t* f, size_t n, size_t i) {
  uint8_t c = f[i];
  if (c == '#') return true;
  if (i + 1 >= n) return false;
  uint8_t d = f[i + 1];
  return (c == '.' && d == '#') || (c == '*' && d == '*') || (c == '$' && d == '$');
}

// Counts positions left to right. The point counts in `after` and a leading plus in `before`:
// "**$##.##" gives before 5 (3 for "**$", 2 for "##") and after 3, so 8 of the 24 allowed.
UsingElement NumericField(const uint8_t* f, size_t n, size_t i, bool signed_field) {
  UsingElement e;
  e.kind = UsingElement::Kind::NumericField;
  uint8_t flags = num::kUsingAlways;
  unsigned before = 0;
  unsigned after = 0;
  if (signed_field) flags |= num::kUsingPlus;
  uint8_t c = f[i];
  bool point = false;
  if (c == '#') {
    before = 1;
    i += 1;
  } else if (c == '.') {
    // Only the point is consumed here; the "#" behind it is counted by the loop for the decimals.
    point = true;
    after = 1;
    i += 1;
  } else if (c == '*') {
    flags |= num::kUsingAsterisk;
    before = 2;
    i += 2;
    if (i < n && f[i] == '$') {
      flags |= num::kUsingDollar;
      before = 3;
      i += 1;
    }
  } else {  // "$$"
    flags |= num::kUsingDollar;
    before = 2;
    i += 2;
  }
  if (!point) {
    for (; i < n; ++i) {
      if (f[i] == '#') {
        ++before;
      } else if (f[i] == ',') {
        // A comma is a position of its own as well as a request for grouping.
        ++before;
        flags |= num::kUsingComma;
      } else {
        break;
      }
    }
    if (i < n && f[i] == '.') {
      after = 1;
      ++i;
    }
  }
  if (after != 0) {
    while (i < n && f[i] == '#') {
      ++after;
      ++i;
    }
  }
  // Fewer than four carets are not taken, and the scan later returns them as literals.
  if (i + 4 <= n && f[i] == '^' && f[i + 1] == '^' && f[i + 2] == '^' && f[i + 3] == '^') {
    flags |= num::kUsingExponent;
    i += 4;
  }
  // After a leading plus no trailing sign is taken, so the "-" of "+##-" prints as a literal.
  if (!signed_field && i < n) {
    if (f[i] == '-') {
      flags |= num::kUsingTrailingSign;
      ++i;
    } else if (f[i] == '+') {
      flags |= num::kUsingTrailingSign | num::kUsingPlus;
      ++i;
    }
  }
  if (signed_field) ++before;
  if (before + after > kMaxPositions) Fail(ErrorCode::IllegalFunctionCall);
  e.field.flags = flags;
  e.field.before = static_cast<uint8_t>(before);
  e.field.after = static_cast<uint8_t>(after);
  e.next = i;
  return e;
}

// Writes the text of a string value in a field of `width` (0: all of it).
void WriteStringField(Interpreter& in, uint16_t descriptor, uint8_t width) {
  vars::StringDescriptor s = vars::ReadDescriptor(in, descriptor);
  vars::ReleaseTemp(in, descriptor);
  // Width 5 with "AB" shows 2 characters and pads 3 blanks; width 0 shows the whole string and
  // pads nothing.
  unsigned shown = width == 0 || s.length < width ? s.length : width;
  for (unsigned k = 0; k < shown; ++k) PutChar(in, in.data[static_cast<uint16_t>(s.address + k)]);
  for (unsigned k = shown; k < width; ++k) PutChar(in, ' ');
}

}  // namespace

UsingElement ScanUsingElement(const uint8_t* f, size_t n, size_t i, bool& plus_pending) {
  UsingElement e;
  e.next = i + 1;
  if (plus_pending) {
    if (NumericStart(f, n, i)) {
      plus_pending = false;
      return NumericField(f, n, i, true);
    }
    plus_pending = false;
    e.literal = '+';
    // The character at i is not consumed: "+A" gives Sign, then the literal "+", and only the
    // third call returns "A".
    e.next = i;
    return e;
  }
  uint8_t c = f[i];
  bool last = i + 1 == n;
  switch (c) {
    case '!':
      e.kind = UsingElement::Kind::StringField;
      e.width = 1;
      return e;
    case '&':
      e.kind = UsingElement::Kind::StringField;
      e.width = 0;
      return e;
    case '\\': {
      size_t j = i + 1;
      while (j < n && f[j] == ' ') ++j;
      if (j < n && f[j] == '\\') {
        e.kind = UsingElement::Kind::StringField;
        // Both backslashes count, so two blanks between them make a width of 4. Without a closing
        // backslash the first one is a literal.
        e.width = static_cast<uint8_t>(j - i + 1);
        e.next = j + 1;
        return e;
      }
      break;
    }
    case '_':
      if (!last) {
        e.literal = f[i + 1];
        e.next = i + 2;
        return e;
      }
      break;
    case '+':
      if (!last) {
        plus_pending = true;
        e.kind = UsingElement::Kind::Sign;
        return e;
      }
      break;
    default:
      if (NumericStart(f, n, i)) return NumericField(f, n, i, false);
      break;
  }
  e.literal = c;
  return e;
}

void PrintUsing(Interpreter& in) {
  in.NextChar();
  core::Value& fv = core::EvaluateExpression(in);
  core::RequireString(fv);
  // The format is copied: evaluating the values can move string space.
  vars::StringDescriptor d = vars::ReadDescriptor(in, fv.descriptor);
  std::array<uint8_t, 256> format;
  for (unsigned k = 0; k < d.length; ++k) format[k] = in.data[static_cast<uint16_t>(d.address + k)];
  vars::ReleaseTemp(in, fv.descriptor);
  size_t n = d.length;
  if (n == 0) Fail(ErrorCode::IllegalFunctionCall);
  in.Expect(';');

  bool newline = true;
  uint8_t last_separator = 0;
  bool plus_pending = false;
  size_t i = 0;
  for (;;) {
    if (i >= n) {
      if (plus_pending) PutChar(in, '+');
      plus_pending = false;
      if (Interpreter::IsEndOfStatement(in.CurrentChar())) break;
      // No value was taken in this pass over the format. Restarting would repeat the literals
      // forever, so "ABC" with a value waiting prints once and then fails.
      if (last_separator == 0) Fail(ErrorCode::IllegalFunctionCall);
      i = 0;
      last_separator = 0;
      continue;
    }
    UsingElement e = ScanUsingElement(format.data(), n, i, plus_pending);
    i = e.next;
    if (e.kind == UsingElement::Kind::Literal) {
      PutChar(in, e.literal);
      continue;
    }
    if (e.kind == UsingElement::Kind::Sign) continue;
    // A field takes the next value; with none left the statement is done.
    if (Interpreter::IsEndOfStatement(in.CurrentChar())) break;
    core::Value& v = core::EvaluateExpression(in);
    if (e.kind == UsingElement::Kind::StringField) {
      core::RequireString(v);
      WriteStringField(in, v.descriptor, e.width);
    } else {
      core::RequireNumber(v);
      char text[num::kUsingTextMax];
      size_t length = num::FormatUsing(v.number, e.field, text);
      for (size_t k = 0; k < length; ++k) PutChar(in, static_cast<uint8_t>(text[k]));
    }
    uint8_t c = in.CurrentChar();
    if (c == ',' || c == ';') {
      last_separator = c;
      // A separator after the last value suppresses the line end, as in a plain PRINT list.
      newline = false;
      in.NextChar();
    } else if (Interpreter::IsEndOfStatement(c)) {
      newline = true;
    } else {
      Fail(ErrorCode::SyntaxError);
    }
  }
  if (newline) PutNewline(in);
}

void StatementLprint(Interpreter& in) {
  in.streams.current_file = kPrinterStream;
  if (in.CurrentChar() == kUsing) {
    PrintUsing(in);
  } else {
    PrintList(in);
  }
  // Makes the console the current stream again, except while a text load is active.
  EndOfStatementReset(in);
}

}  // namespace zz::io
