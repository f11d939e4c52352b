/*
 * Turns a stored program line back into text on the screen; EDIT validates its argument first and
 * leaves by throwing, never by returning.
 */
#include "console/edit_line.h"

#include <string>

#include "console/console.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/run_control.h"

namespace zz::console {

void ShowLineForEditing(Interpreter& in, uint16_t line) {
  ConsoleState& con = in.console;
  std::string text = std::to_string(core::LineNumberOf(in, line));
  std::string body = core::ExpandLineText(in, static_cast<uint16_t>(line + core::kLineTextOffset));
  // A body that starts with a tab brings its own gap after the number; an empty one still gets the
  // space.
  if (body.empty() || body[0] != '\t') text.push_back(' ');
  text += body;
  con.editor_active = true;
  for (char c : text) ConsolePutChar(in, static_cast<uint8_t>(c));
  con.editor_active = false;
  con.edit_from_line_start = true;
}

void StatementEdit(Interpreter& in) {
  uint16_t number;
  if (!core::LineNumberArgument(in, number)) Fail(ErrorCode::IllegalFunctionCall);
  in.NextChar();
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::IllegalFunctionCall);
  // Set before the search, so a number that has no line still becomes the dot line when the error
  // is raised.
  in.CurrentDotLine() = number;
  core::LineSearch found = core::FindLine(in, number, in.TextStart());
  if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
  ShowLineForEditing(in, found.address);
  throw ReturnToDirectMode{false};
}

}  // namespace zz::console
