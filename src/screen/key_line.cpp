/*
 * Keeps the soft key texts, shows them as labels on the screen's last row and carries out the KEY
 * statement. The console's key_line flag and first_key_shown describe what is visible; SetKeyLine
 * and KeyLineToggle change them and then call KeyLineShow, which redraws or clears the row.
 * StatementKey chooses between switching the line, listing the texts, storing a new one and
 * passing trap forms on to the event code.
 */
#include "screen/key_line.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "core/data_area.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/file_statements.h"
#include "io/stream.h"
#include "screen/text_cursor.h"
#include "screen/video_driver.h"
#include "sound_events/trap_keys.h"

namespace zz::screen {

namespace {

constexpr uint8_t kOnToken = 0x95;
constexpr uint8_t kOffToken = 0xDD;
constexpr uint8_t kListToken = 0x93;
constexpr int kLabelWidth = 6;
// The closing zero comes on top of this, so a full text occupies 16 bytes.
constexpr int kSoftKeyLength = 15;

uint16_t SoftKeySlot(int key) {
  return static_cast<uint16_t>(core::layout::kSoftKeys + (key - 1) * core::layout::kSoftKeySlot);
}

// A label takes eight columns, made up of a digit, six characters and a space: 10 keys fit in 80
// columns, 5 in 40.
int KeysShown(const console::ConsoleState& con) { return con.width / 8; }

// Its own inverse: KeyLineShow calls it before and after each label to restore the colours.
void SwapTextColours(Interpreter& in) {
  uint8_t foreground, background;
  ScreenGetColours(in, ColourPair::Text, foreground, background);
  ScreenSetColours(in, ColourPair::Text, background, foreground);
}

// A window that reaches the last row gives it up to the key line.
void KeepWindowOffKeyLine(Interpreter& in) {
  console::ConsoleState& con = in.console;
  if (con.bottom < con.rows) return;
  // Keeps at least one row for the window: on 25 rows, a window on row 25 alone moves to row 24.
  int top = std::min<int>(con.top, con.rows - 1);
  console::SetWindow(in, top, con.left, con.rows - top, con.right - con.left + 1);
  if (con.cursor_row > con.bottom) console::SetCursor(in, con.bottom, con.cursor_column);
}

void SetKeyLine(Interpreter& in, bool on) {
  console::ConsoleState& con = in.console;
  uint8_t flag = on ? 0xFF : 0;
  if (con.key_line == flag) return;
  con.key_line = flag;
  if (on) {
    con.first_key_shown = 1;
    KeepWindowOffKeyLine(in);
  }
  KeyLineShow(in);
}

void KeyList(Interpreter& in) {
  for (int key = 1; key <= 10; ++key) {
    io::PutChar(in, 'F');
    io::PutText(in, std::to_string(key));
    io::PutChar(in, ' ');
    for (uint16_t p = SoftKeySlot(key); in.data[p] != 0; ++p) {
      // A carriage return would break the listing, so it is shown as character 0x1B, the left
      // arrow of the PC character set.
      io::PutChar(in, in.data[p] == 13 ? 0x1B : in.data[p]);
    }
    io::PutNewline(in);
  }
}

}  // namespace

void KeyLineShow(Interpreter& in) {
  console::ConsoleState& con = in.console;
  if (con.hidden) return;  // a batch run shows nothing of the console
  int row = con.rows;
  if (con.key_line == 0) {
    ScreenClearRow(in, row, 1);
    con.lines[row] = console::LineLink{};
    return;
  }
  int column = 1;
  auto put = [&](uint8_t c) {
    if (column <= con.width) ScreenWriteChar(in, row, column, c);
    ++column;
  };
  int shown = KeysShown(con);
  for (int i = 0; i < shown; ++i) {
    int key = con.first_key_shown + i;
    if (key > 10) break;
    // Key 10 is shown as 0.
    put(static_cast<uint8_t>('0' + key % 10));
    SwapTextColours(in);
    uint16_t p = SoftKeySlot(key);
    bool ended = false;
    for (int k = 0; k < kLabelWidth; ++k) {
      // Once the closing zero is met, the rest of the label is blanks, whatever older bytes follow
      // in the slot.
      uint8_t c = ended ? 0 : in.data[p + k];
      if (c == 0) ended = true;
      put(ended ? ' ' : c == 13 ? 0x1B : c);
    }
    SwapTextColours(in);
    put(' ');
  }
  if (column <= con.width) ScreenClearRow(in, row, column);
}

void KeyLineToggle(Interpreter& in) {
  console::ConsoleState& con = in.console;
  if (con.key_line == 0) {
    con.key_line = 0xFF;
    con.first_key_shown = 1;
    KeepWindowOffKeyLine(in);
  } else if (KeysShown(con) >= 10) {
    con.key_line = 0;
  } else {
    ++con.first_key_shown;
    // With 5 keys shown, the first key goes from 1 up to 6, which shows 6 to 10; the next call
    // would pass key 10 and turns the line off.
    if (con.first_key_shown + KeysShown(con) - 1 > 10) {
      con.first_key_shown = 1;
      con.key_line = 0;
    }
  }
  KeyLineShow(in);
}

void StatementKeyLine(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c != kOnToken && c != kOffToken && c != kListToken) Fail(ErrorCode::SyntaxError);
  in.NextChar();
  // Checked before anything is switched or listed, so trailing text has no side effects.
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  if (c == kListToken) {
    KeyList(in);
  } else {
    SetKeyLine(in, c == kOnToken);
  }
}

void StatementKey(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  // The token values count only when the current character is not part of a constant.
  if ((c == kOnToken || c == kOffToken || c == kListToken) && !in.OnConstant()) {
    StatementKeyLine(in);
    return;
  }
  if (c == '(' && !in.OnConstant()) {
    sound_events::StatementKeyTrap(in);
    return;
  }
  int16_t key = core::EvaluateInteger(in);
  in.Expect(',');
  if (key < 1 || key > 10) {
    // User-defined trap keys (15-20) are event trapping's; it refuses the rest.
    sound_events::StatementKeyDefinition(in, key < 0 ? 0u : static_cast<unsigned>(key));
    return;
  }
  std::string text = io::StringOperand(in);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  uint16_t slot = SoftKeySlot(key);
  // Longer texts are cut to 15 characters without an error.
  size_t n = std::min<size_t>(text.size(), kSoftKeyLength);
  for (size_t i = 0; i < n; ++i) in.data[slot + i] = static_cast<uint8_t>(text[i]);
  in.data[slot + n] = 0;
  // A visible key line is redrawn at once to show the new text.
  if (in.console.key_line != 0) KeyLineShow(in);
}

}  // namespace zz::screen
