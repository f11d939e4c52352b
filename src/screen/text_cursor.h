// The text cursor: its three kinds (two editing cursors and the program's
// cursor of LOCATE), their shapes per screen mode, and showing the chosen
// kind at the console's cursor. Called by the console layer, line input,
// the keyboard devices and the text-screen statements.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::screen {

struct CursorShape {
  uint8_t start = 0, stop = 0;
  uint8_t enable = 0;  // text: visible when nonzero; graphics: blink period in ticks
};

struct TextCursorState {
  // [kind 1..3][mode 0..3]
  CursorShape shapes[4][4];
  // Graphics-mode cursor bitmaps of kinds 2 and 3, one byte per scan line
  // (mode 1: two bytes per line), [kind][mode][byte].
  uint8_t bitmaps[4][4][16] = {};
  // The graphics cursor placed on the screen now, if any, as it was drawn,
  // so that combining it once more removes it. A blinking one is combined
  // only while `visible`; the timer tick toggles it every `blink_period`
  // ticks, `blink_left` counting down to the next toggle.
  bool drawn = false;
  bool visible = false;
  uint8_t drawn_kind = 0, drawn_mode = 0, drawn_row = 0, drawn_column = 0;
  uint8_t drawn_start = 0, drawn_stop = 0;
  uint8_t blink_period = 0, blink_left = 0;
};

void TextCursorInit(Interpreter& in);

// Shows the cursor of a kind (0 none, 1 insert, 2 overwrite, 3 program) at
// the console's cursor position.
void ScreenShowCursor(Interpreter& in, int kind);
// Takes a graphics-mode cursor off the screen (before anything is written
// there); nothing when none is drawn.
void RemoveGraphicsCursor(Interpreter& in);

// One timer tick for a blinking graphics cursor: at the end of its period
// it is combined once more (shown or taken away).
void GraphicsCursorTick(Interpreter& in);
// Whether a graphics cursor blinks now (the timer must tick for it).
bool GraphicsCursorBlinking(const Interpreter& in);
// A blinking cursor put in its shown phase, so that what is left on the
// screen at the end does not depend on when the end came.
void SteadyGraphicsCursor(Interpreter& in);

// The editing cursor of line input: kind 1 in insert mode, else 2.
void ShowEditingCursor(Interpreter& in);
// The program's cursor (kind 3).
void ShowProgramCursor(Interpreter& in);

// LOCATE's cursor, start and stop arguments (each -1 when omitted); raises
// "Illegal function call" for values the mode does not take, changing
// nothing then.
void SetCursorArguments(Interpreter& in, int cursor, int start, int stop);

}  // namespace zz::screen
