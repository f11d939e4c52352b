// The screen statements: SCREEN, COLOR, WIDTH for the screen, PALETTE and
// LCOPY, with the argument lists SCREEN and COLOR share.
#include <cstdint>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/printers.h"
#include "platform/bios.h"
#include "screen/graphics_state.h"
#include "screen/screen_modes.h"
#include "screen/video_driver.h"
#include "sound_events/event_traps.h"

namespace zz::screen {

namespace {

constexpr int kMaxArguments = 127;

// Optional byte arguments separated by commas; `count` is the number of
// positions up to the last one given.
struct ArgumentList {
  int count = 0;
  bool given[kMaxArguments + 1] = {};
  uint8_t value[kMaxArguments + 1] = {};
  // A position past the last one given counts as omitted, so callers can ask for an index without
  // testing count first.
  bool Has(int i) const { return i < count && given[i]; }
};

ArgumentList ReadArguments(Interpreter& in) {
  ArgumentList list;
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) return list;
  // `,,1` steps over two commas and ends with count 3 and only position 2 given; an empty list
  // returns above with count 0.
  int position = 0;
  while (true) {
    if (position >= kMaxArguments) Fail(ErrorCode::LineBufferOverflow);
    c = in.CurrentChar();
    // A comma byte separates arguments only when the text pointer is not on a constant; otherwise
    // it begins a value.
    if (c != ',' || in.OnConstant()) {
      list.value[position] = core::EvaluateByte(in);
      list.given[position] = true;
      list.count = position + 1;
      c = in.CurrentChar();
      if (Interpreter::IsEndOfStatement(c)) return list;
      if (c != ',' || in.OnConstant()) Fail(ErrorCode::IllegalFunctionCall);
    }
    // On the comma after this position.
    c = in.NextChar();
    // A comma promises another argument, so the list may not end on one.
    if (Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::MissingOperand);
    ++position;
  }
}

// The BIOS mode a screen mode, burst flag and column flag give.
uint8_t DeriveBiosMode(uint8_t mode, uint8_t burst, uint8_t eighty_columns) {
  // Modes 0 to 3 start at 2, 4, 6 and 8. Burst adds 1 in modes 0 and 1 only, and 40 columns take 2
  // off in mode 0 only: mode 0 with burst and 40 columns goes 2, 3, 1.
  int b = (mode + 1) * 2;
  if (b <= 5 && burst != 0) ++b;
  if (b <= 3 && eighty_columns == 0) b -= 2;
  return static_cast<uint8_t>(b);
}

}  // namespace

void StatementScreen(Interpreter& in) {
  ScreenState& s = in.screen;
  ArgumentList a = ReadArguments(in);
  int n = a.count;
  if (n == 0) Fail(ErrorCode::IllegalFunctionCall);
  // The first argument must be left out: `SCREEN ,2` goes to the pointing device, while `SCREEN
  // 0,2` sets a burst flag of 2.
  if (n >= 2 && !a.Has(0) && a.Has(1) && a.value[1] >= 2) {
    // The pointing-device control shares the statement.
    sound_events::PointingDeviceControl(in, a.value[1], a.Has(2), a.value[2]);
    return;
  }
  if (n > 4 || s.startup_bios_mode == 7) Fail(ErrorCode::IllegalFunctionCall);

  uint8_t mode = s.mode, burst = s.burst;
  bool changed = false;
  if (a.Has(0)) {
    mode = a.value[0] > 3 ? 3 : a.value[0];
    changed |= mode != s.mode;
  }
  if (a.Has(1)) {
    burst = a.value[1];
    changed |= burst != s.burst;
  }
  uint8_t bios_mode = DeriveBiosMode(mode, burst, s.eighty_columns);
  uint16_t line_width = s.line_width;
  uint8_t physical = PhysicalWidthOf(bios_mode);
  // A line narrowed by WIDTH returns to full width here: SCREEN 1 at width 20 becomes 40 and
  // counts as a change even though the mode is the same.
  if (physical != line_width) {
    line_width = physical;
    changed = true;
  }
  // Pages are checked before anything changes, against the mode to come.
  bool pages_given = mode == 0 && (a.Has(2) || a.Has(3));
  // An 80-column page takes 1000h bytes against 800h at 40 columns, hence half as many pages.
  int highest = line_width != 40 ? 3 : 7;
  if (pages_given) {
    if (a.Has(2) && a.value[2] > highest) Fail(ErrorCode::IllegalFunctionCall);
    if (a.Has(3) && a.value[3] > highest) Fail(ErrorCode::IllegalFunctionCall);
  }

  s.burst = burst;
  if (changed) {
    s.mode = mode;
    s.bios_mode = bios_mode;
    s.line_width = line_width;
    ResetColourPairs(in);
    FullModeSet(in);
  }
  if (s.mode != 0) {
    s.active_page = 0;
    s.visual_page = 0;
    return;
  }
  if (!pages_given) return;
  // The displayed page follows the active one unless a fourth argument is given: `SCREEN ,,1`
  // writes and shows page 1, `SCREEN ,,1,0` writes page 1 while page 0 is shown.
  if (a.Has(2)) {
    s.active_page = a.value[2];
    s.visual_page = a.value[2];
  }
  if (a.Has(3)) s.visual_page = a.value[3];
  platform::VideoShowPage(in.memory, s.visual_page);
}

void StatementColor(Interpreter& in) {
  ScreenState& s = in.screen;
  ArgumentList a = ReadArguments(in);
  int most = s.mode == 1 ? 5 : 3;
  if (a.count == 0 || a.count > most) Fail(ErrorCode::IllegalFunctionCall);
  uint8_t gf = s.graphics_foreground, gb = s.graphics_background;
  uint8_t tf = s.text_foreground, tb = s.text_background;
  // Colours gather in locals and are stored after the switch, so a rejected value leaves the
  // stored pairs as they were. An omitted argument keeps the current colour.
  auto take = [&a](int i, uint8_t maximum, uint8_t& into) {
    if (!a.Has(i)) return;
    if (a.value[i] > maximum) Fail(ErrorCode::IllegalFunctionCall);
    into = a.value[i];
  };
  switch (s.mode) {
    case 0:
      take(0, 31, tf);
      take(1, 15, tb);
      // Bit 7 makes ApplyTextAttribute build a full attribute: COLOR 7,1 stores 81h and gives 17h.
      if (a.Has(1)) tb |= 0x80;
      // The border colour is accepted and has no effect.
      break;
    case 1:
      // Border and palette go to the adapter at once.
      if (a.Has(0)) platform::VideoSetBackground(in.memory, a.value[0]);
      if (a.Has(1)) platform::VideoSetPalette(in.memory, a.value[1] & 1);
      take(2, 7, gf);
      take(3, 3, gb);
      // The low two bits choose the colour, so 0 and 4 are both refused: over background 0 they
      // would give text in colour 0.
      if (a.Has(4) && (a.value[4] & 3) == 0) Fail(ErrorCode::IllegalFunctionCall);
      take(4, 7, tf);
      break;
    case 2:
      take(0, 3, gf);
      take(1, 1, gb);
      take(2, 1, tf);
      break;
    default:
      take(0, 3, gf);
      take(1, 1, gb);
      take(2, 3, tf);
      break;
  }
  ScreenSetColours(in, ColourPair::Graphics, gf, gb);
  ScreenSetColours(in, ColourPair::Text, tf, tb);
  // The drawing colour (DRAW's, and the default of the drawing statements)
  // follows the new foreground.
  PixelSetColour(in.graphics, gf);
}

void StatementPalette(Interpreter&) { Fail(ErrorCode::DeviceUnavailable); }

void StatementLcopy(Interpreter& in) {
  ArgumentList a = ReadArguments(in);
  // An argument is still evaluated as a byte, but its value has no effect on the printout.
  if (a.count > 1) Fail(ErrorCode::SyntaxError);
  io::PrintScreen(in);
}

void ScreenWidth(Interpreter& in, bool width_given, uint8_t width, bool rows_given, uint8_t rows) {
  ScreenState& s = in.screen;
  int w = width_given ? width : s.line_width;
  int m = rows_given ? rows : s.rows;
  // Asking for the present size returns before FullModeSet, so the screen is not cleared.
  if (w == s.line_width && m == s.rows) return;
  // The range tests take the byte as a signed number.
  int sw = static_cast<int8_t>(static_cast<uint8_t>(w));
  // As a signed byte 200 becomes -56 and fails in every mode. Each branch raises its error before
  // storing anything, so a refused width leaves the mode as it was.
  switch (s.mode) {
    case 0:
      if (sw != 40 && sw != 80) Fail(ErrorCode::IllegalFunctionCall);
      s.bios_mode = static_cast<uint8_t>((sw == 40 ? 0 : 2) + (s.burst != 0 ? 1 : 0));
      s.line_width = static_cast<uint16_t>(sw);
      break;
    case 1:
      // Width 80 moves mode 1 to mode 2, and width 40 moves mode 2 back. The colour pairs differ
      // by mode and must be reset with it.
      if (sw == 80) {
        s.mode = 2;
        s.bios_mode = 6;
        s.line_width = 80;
        ResetColourPairs(in);
      } else if (sw >= 8 && sw <= 40) {
        s.line_width = static_cast<uint16_t>(sw);
      } else {
        Fail(ErrorCode::IllegalFunctionCall);
      }
      break;
    case 2:
      if (sw == 40) {
        s.mode = 1;
        s.bios_mode = static_cast<uint8_t>(4 + (s.burst != 0 ? 1 : 0));
        s.line_width = 40;
        ResetColourPairs(in);
      } else if (sw == 4) {
        // Unlike 40, a width of 4 stays in mode 2 and only sets a 40-column line.
        s.line_width = 40;
      } else if (sw >= 8 && sw <= 80) {
        s.line_width = static_cast<uint16_t>(sw);
      } else {
        Fail(ErrorCode::IllegalFunctionCall);
      }
      break;
    default:
      if (sw < 8 || sw > 80) Fail(ErrorCode::IllegalFunctionCall);
      s.line_width = static_cast<uint16_t>(sw);
      break;
  }
  FullModeSet(in);
}

}  // namespace zz::screen
