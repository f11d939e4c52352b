/*
 * Parses the operands of the program and memory-image statements and passes them on to the file
 * routines. LOAD, RUN and MERGE open the program file before checking the rest of the statement,
 * while SAVE, BSAVE, BLOAD and LIST check it first. A plain LOAD, MERGE and LIST leave by throwing
 * ReturnToDirectMode, so they need no end-of-statement reset here.
 */
#include "io/program_statements.h"

#include <string>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/machine_access.h"
#include "io/file_statements.h"
#include "io/program_files.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "platform/address_space.h"
#include "vars/variables.h"

namespace zz::io {

namespace {

// "," and a plain letter (the A of SAVE, the R of LOAD and RUN): true when
// present; anything else after the name is "Syntax error".
bool LetterOption(Interpreter& in, uint8_t letter) {
  if (in.CurrentChar() != ',' || in.OnConstant()) {
    RequireEnd(in);
    return false;
  }
  uint8_t c = in.NextChar();
  if (in.OnConstant() || c != letter) Fail(ErrorCode::SyntaxError);
  in.NextChar();
  RequireEnd(in);
  return true;
}

}  // namespace

void StatementLoad(Interpreter& in) {
  std::string name = StringOperand(in);
  OpenProgramFile(in, name);
  bool run = LetterOption(in, 'R');
  // R passes 0x81: bit 0 runs the program, bit 7 keeps the numbered files open.
  LoadOpenedProgram(in, run ? kLoadRunKeepFiles : kLoadOnly);
}

void StatementRunFile(Interpreter& in) {
  std::string name = StringOperand(in);
  OpenProgramFile(in, name);
  bool keep = LetterOption(in, 'R');
  // Bit 0 is set either way; R only adds bit 7, turning 0x01 into 0x81.
  LoadOpenedProgram(in, keep ? kLoadRunKeepFiles : kLoadRun);
}

void StatementMerge(Interpreter& in) {
  std::string name = StringOperand(in);
  OpenProgramFile(in, name);
  RequireEnd(in);
  MergeOpenedProgram(in);
}

void StatementSave(Interpreter& in) {
  std::string name = StringOperand(in);
  // The options are checked before anything is created.
  bool ascii = LetterOption(in, 'A');
  SaveProgram(in, name, ascii);
  EndOfStatementReset(in);
}

void StatementBsave(Interpreter& in) {
  std::string name = StringOperand(in);
  in.Expect(',');
  uint16_t offset = core::EvaluateUnsignedWord(in);
  in.Expect(',');
  uint16_t length = core::EvaluateUnsignedWord(in);
  RequireEnd(in);
  // The current segment goes into the file's header, where a BLOAD without an offset finds it.
  SaveMemoryImage(in, name, core::CurrentSegment(in), offset, length);
  EndOfStatementReset(in);
}

void StatementBload(Interpreter& in) {
  std::string name = StringOperand(in);
  bool offset_given = false;
  uint16_t offset = 0;
  if (in.CurrentChar() == ',' && !in.OnConstant()) {
    in.NextChar();
    offset = core::EvaluateUnsignedWord(in);
    offset_given = true;
  }
  RequireEnd(in);
  // Without an offset operand, the segment and offset stored in the file replace both arguments.
  LoadMemoryImage(in, name, offset_given, core::CurrentSegment(in), offset);
  // The image may have overwritten program text or variables.
  vars::InvalidateLookups(in);
  EndOfStatementReset(in);
}

void ListToNamedFile(Interpreter& in, uint16_t first, uint16_t last) {
  in.NextChar();
  std::string name = StringOperand(in);
  RequireEnd(in);
  ListToFile(in, name, first, last);
  // ListToFile has already closed the file and returned output to the console, so the prompt
  // cannot end up in the listing.
  throw ReturnToDirectMode{true};
}

}  // namespace zz::io
