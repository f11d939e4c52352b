/*
 * Turns the prefix-and-code keys of the keyboard pipeline into the bytes a program sees, with a
 * different encoding for each reader. INKEY$ only polls, while the others can wait. A device read
 * can leave the second half of a key in pending_raw_byte, and a peek leaves a whole key in
 * lookahead, which the next key read takes first.
 */
#include "console/key_functions.h"

#include "console/keyboard.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "screen/text_cursor.h"
#include "vars/string_space.h"

namespace zz::console {

namespace {

constexpr uint8_t kCtrlZ = 26;

// A key waited for by a program; Break ends the wait as it ends a statement.
Key WaitForKey(Interpreter& in) {
  std::optional<Key> key = ReadKey(in);
  // The dereference below relies on BreakStop not returning.
  if (!key) core::BreakStop(in);
  return *key;
}

// The range ends just below 'A' (41h), so ALT+letter codes are not skipped.
bool IsFunctionKeyWithoutText(const Key& k) {
  return k.prefix == kExtendedPrefix && k.code >= 0x20 && k.code <= 0x40;
}

}  // namespace

void FunctionInkey(Interpreter& in) {
  uint8_t text[2];
  size_t n = 0;
  for (;;) {
    std::optional<Key> key = PollKey(in);
    if (!key) break;
    if (key->prefix == 0) {
      text[n++] = key->code;
      if (key->code == 0) text[n++] = 3;
      break;
    }
    if (key->prefix == kEditorPrefix && (key->code == 0x10 || key->code == 0xFF)) {
      text[n++] = key->code == 0x10 ? 0xFE : 0xFF;
      break;
    }
    // Keys with no hardware scan code (typed by a soft-key text) cannot be
    // told apart by a program; they are skipped.
    if (key->scan == 0) continue;
    // An F1 without soft-key text gives the two bytes 0 and 3Bh, its scan code.
    text[n++] = 0;
    text[n++] = key->scan;
    break;
  }
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, text, n));
}

uint8_t ReadConsoleCharacter(Interpreter& in) {
  for (;;) {
    screen::ShowProgramCursor(in);
    Key key = WaitForKey(in);
    if (key.prefix == 0) {
      // From redirected input a 3 is plain data; from the keyboard it is dropped when Break is
      // disabled.
      if (key.code == 3 && !in.input_redirected) {
        if (in.keyboard.break_enabled) core::BreakStop(in);
        continue;
      }
      return key.code;
    }
    if (key.prefix == kEditorPrefix && key.code == 0x10) return 0xFE;
    if (key.prefix == kEditorPrefix && key.code == 0xFF) return 0xFF;
    return 0;
  }
}

int ReadKeyboardFileCharacter(Interpreter& in) {
  KeyboardState& kb = in.keyboard;
  if (kb.pending_raw_byte >= 0) {
    int b = kb.pending_raw_byte;
    kb.pending_raw_byte = -1;
    return b;
  }
  for (;;) {
    screen::ShowEditingCursor(in);
    Key key = WaitForKey(in);
    screen::ShowProgramCursor(in);
    if (key.prefix == 0) return key.code == kCtrlZ ? -1 : key.code;
    if (IsFunctionKeyWithoutText(key)) continue;
    // Cursor up returns kEditorPrefix now and leaves 1Eh for the next call.
    kb.pending_raw_byte = key.code;
    return key.prefix;
  }
}

int PeekKeyboard(Interpreter& in, bool wait) {
  KeyboardState& kb = in.keyboard;
  if (!kb.lookahead) {
    std::optional<Key> key = wait ? std::optional<Key>(WaitForKey(in)) : PollKey(in);
    if (!key) return -1;
    kb.lookahead = key;
  }
  return kb.lookahead->prefix == 0 && kb.lookahead->code == kCtrlZ ? kCtrlZ : 1;
}

}  // namespace zz::console
