/*
 * Parses and runs the statements and functions that work on the text screen, turning optional
 * arguments into console calls. Positions are checked against the console window, and a cursor
 * waiting past the right edge is treated as already wrapped. VIEW PRINT, LOCATE and the text forms
 * of CLS end by placing the console cursor and showing the program's cursor, while the functions
 * leave their result in in.eval.acc.
 */
#include "screen/text_statements.h"

#include "screen/graphics.h"

#include "console/console.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "screen/graphics.h"
#include "screen/graphics_view.h"
#include "screen/key_line.h"
#include "screen/text_cursor.h"
#include "screen/video_driver.h"

namespace zz::screen {

namespace {

constexpr uint8_t kPrintToken = 0x91;
constexpr uint8_t kToToken = 0xCC;

// Up to `count` optional byte arguments separated by commas; -1 for one
// left out. A value must be followed by a comma or the end.
void ByteArguments(Interpreter& in, int* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = -1;
  for (int i = 0; i < count; ++i) {
    uint8_t c = in.CurrentChar();
    if (Interpreter::IsEndOfStatement(c)) return;
    if (c != ',' || in.OnConstant()) {
      values[i] = core::EvaluateByte(in);
      c = in.CurrentChar();
      if (Interpreter::IsEndOfStatement(c)) return;
      if (c != ',') Fail(ErrorCode::IllegalFunctionCall);
    }
    // `LOCATE 5,` is accepted, since a comma before the end just leaves the next slot at -1. A
    // comma after the last slot is an error, as in `CLS 1,`.
    if (i == count - 1) Fail(ErrorCode::SyntaxError);
    in.NextChar();
  }
}

// The cursor row as LOCATE and CSRLIN see it: a pending wrap counts as
// the next row.
int EffectiveRow(const console::ConsoleState& con) {
  int row = con.cursor_row;
  // At width 80, column 81 on row 5 reads as row 6; on row 24 of 25 it stays 24, so a pending wrap
  // never counts as the last row.
  if (con.cursor_column > con.width && row < con.rows - 1) ++row;
  return row;
}

void CheckRow(const console::ConsoleState& con, int row) {
  if (row >= con.top && row <= con.bottom) return;
  // The last row lies below the window but can be reached while the key line is off.
  if (row > con.bottom && row == con.rows && con.key_line == 0) return;
  Fail(ErrorCode::IllegalFunctionCall);
}

void CheckColumn(const console::ConsoleState& con, int column) {
  if (column < con.left || column > con.right) Fail(ErrorCode::IllegalFunctionCall);
}

void ViewPrint(Interpreter& in) {
  console::ConsoleState& con = in.console;
  int last = con.key_line != 0 ? con.rows - 1 : con.rows;
  int top = 1, bottom = last;
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) {
    top = core::EvaluateInteger(in);
    in.Expect(kToToken);
    bottom = core::EvaluateInteger(in);
    if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  }
  if (top < 1 || top > bottom || bottom > last) Fail(ErrorCode::IllegalFunctionCall);
  // Only the rows change; the window keeps its present left and right columns.
  if (!console::SetWindow(in, top, con.left, bottom - top + 1, con.right - con.left + 1)) {
    Fail(ErrorCode::IllegalFunctionCall);
  }
  console::SetCursor(in, top, con.left);
  ShowProgramCursor(in);
}

}  // namespace

void StatementCls(Interpreter& in) {
  int n = -1;
  ByteArguments(in, &n, 1);
  if (n > 2) Fail(ErrorCode::IllegalFunctionCall);
  // Without an argument: the graphics viewport when VIEW has set one,
  // else the text window.
  bool omitted = n < 0;
  if (omitted) n = GraphicsViewportSet(in) ? 1 : 2;
  // The cursor was combined by exclusive-or, so it must come off before the clearing; removing it
  // afterwards would draw it.
  RemoveGraphicsCursor(in);
  if (n == 1) {
    GraphicsClearViewport(in);
    return;
  }
  if (n == 0) {
    ScreenClear(in, 0);
    console::ResetLineTable(in, false);
    if (ScreenIsGraphics(in)) GraphicsResetKeepWindow(in);
  } else {
    console::ClearWindow(in);
    // CLS 2 clears the same window but does not recentre the last point.
    if (omitted && ScreenIsGraphics(in)) GraphicsCentreLastPoint(in);
  }
  // ScreenClear with 0 wipes the last row as well, so the key line has to be drawn again.
  KeyLineShow(in);
  console::SetCursor(in, in.console.top, in.console.left);
  ShowProgramCursor(in);
}

void StatementLocate(Interpreter& in) {
  int v[5];
  ByteArguments(in, v, 5);
  const console::ConsoleState& con = in.console;
  int row = v[0] >= 0 ? v[0] : EffectiveRow(con);
  CheckRow(con, row);
  int column = v[1] >= 0 ? v[1] : (con.cursor_column > con.width ? 1 : con.cursor_column);
  CheckColumn(con, column);
  // Row and column are checked above, and a refusal here changes no cursor settings, so a bad
  // argument leaves the console position alone.
  SetCursorArguments(in, v[2], v[3], v[4]);
  console::SetCursor(in, row, column);
  ShowProgramCursor(in);
}

void StatementView(Interpreter& in) {
  if (in.CurrentChar() == kPrintToken && !in.OnConstant()) {
    in.NextChar();
    ViewPrint(in);
    return;
  }
  StatementViewGraphics(in);
}

void FunctionScreen(Interpreter& in) {
  in.Expect('(');
  int row = core::EvaluateByte(in);
  in.Expect(',');
  int column = core::EvaluateByte(in);
  int z = 0;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    z = core::EvaluateByte(in);
  }
  in.Expect(')');
  const console::ConsoleState& con = in.console;
  CheckRow(con, row);
  CheckColumn(con, column);
  int value = z == 0 ? ScreenReadChar(in, row, column) : ScreenReadAttr(in, row, column);
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(value));
}

void FunctionCsrlin(Interpreter& in) {
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(EffectiveRow(in.console)));
}

void FunctionPos(Interpreter& in) {
  const console::ConsoleState& con = in.console;
  // Column 1 here pairs with the row that EffectiveRow gives for a pending wrap.
  int column = con.cursor_column > con.width ? 1 : con.cursor_column;
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(column));
}

}  // namespace zz::screen
