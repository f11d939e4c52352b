/*
 * Evaluates the listed expressions one by one and sends each to the current stream through
 * PutChar, then pads a random record, ends the line and resets the stream.
 */
#include "io/write.h"

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "io/random_files.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

void WriteItem(Interpreter& in) {
  core::Value& v = core::EvaluateExpression(in);
  if (v.IsString()) {
    vars::StringDescriptor s = vars::ReadDescriptor(in, v.descriptor);
    // The length and address were copied into s beforehand, so the loop does not need the released
    // descriptor.
    vars::ReleaseTemp(in, v.descriptor);
    PutChar(in, '"');
    for (unsigned k = 0; k < s.length; ++k) PutChar(in, in.data[static_cast<uint16_t>(s.address + k)]);
    PutChar(in, '"');
    return;
  }
  char text[48];
  size_t n = num::WriteNumber(v.number, text);
  // Skips a leading blank: " 5" goes out as "5", while "-5" is written whole.
  for (size_t k = text[0] == ' ' ? 1 : 0; k < n; ++k) PutChar(in, static_cast<uint8_t>(text[k]));
}

}  // namespace

void StatementWrite(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == '#') {
    core::SelectPrintFile(in);
    c = in.CurrentChar();
  }
  while (!Interpreter::IsEndOfStatement(c)) {
    WriteItem(in);
    c = in.CurrentChar();
    if (c == ',' || c == ';') c = in.NextChar();
    // A separator that ends the list writes no comma.
    if (!Interpreter::IsEndOfStatement(c)) PutChar(in, ',');
  }
  PadRandomRecord(in);
  PutNewline(in);
  EndOfStatementReset(in);
}

}  // namespace zz::io
