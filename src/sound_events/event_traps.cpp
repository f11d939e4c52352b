/*
 * Turns key, serial, pen, button, timer and music events into GOSUBs to the program's handler
 * lines. ON ... GOSUB stores a handler address in a trap record, the ON, OFF and STOP statements
 * change its flags, and TrapFire or TrapPollSources marks that an event occurred. TrapFireNext
 * then enters the first record that is ready, and TrapReturnFrom rearms it when the handler
 * returns. Flag changes go through TrapRecordOp, which keeps the count of pending records in step;
 * TrapReset clears flags and count together.
 */
#include "sound_events/event_traps.h"

#include <cmath>
#include <cstring>

#include "core/control_frames.h"
#include "core/control_stack.h"
#include "core/data_area.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "platform/dos_clock.h"
#include "platform/frontend.h"
#include "platform/wake_flags.h"
#include "sound_events/music_statements.h"
#include "sound_events/sound_engine.h"
#include "sound_events/trap_keys.h"

namespace zz::sound_events {

namespace layout = core::layout;

namespace {

constexpr uint8_t kOnToken = 0x95, kOffToken = 0xDD, kStopToken = 0x90, kGosubToken = 0x8D;
constexpr uint8_t kKeyToken = 0xC9;
constexpr uint8_t kComSecond = 0x90, kPlaySecond = 0x93, kTimerSecond = 0x94;
constexpr uint8_t kPenSecond = 0xA0, kStrigSecond = 0xA2;
// Compared for equality, not as a mask: a record that is also stopped has a further bit set and so
// is not pending.
constexpr uint8_t kPending = kTrapOn | kTrapOccurred;

// A record is a flag byte followed by a two-byte handler address. Record 2 has its flags at offset
// 6 of the table and its address at offsets 7 and 8.
uint16_t RecordAddress(unsigned record) { return static_cast<uint16_t>(layout::kEventTrapTable + 3 * record); }

uint16_t& PendingCount(Interpreter& in) { return in.exec.pending_trap_count; }

bool Running(Interpreter& in) { return in.CurrentLine() != core::kDirectModeLine; }

// A number converted to a host double (exact for every single).
double HostValue(const num::Number& n) {
  if (n.IsInteger()) return n.i;
  num::SingleResult r = num::ToSingle(n);
  num::Single s = r.value;
  if (s.IsZero()) return 0;
  // The mantissa counts as a 24-bit whole number and the exponent is biased by 129, so 129 + 23 =
  // 152 is taken off. For 1 the mantissa is 2^23 and the exponent 129, giving 2^23 * 2^-23.
  double v = std::ldexp(static_cast<double>(s.Mantissa()), static_cast<int>(s.Exponent()) - 152);
  return s.IsNegative() ? -v : v;
}

// The single with the value of a whole number below 2^24.
num::Single SingleOfWhole(uint32_t n) {
  // Zero has no highest set bit, and __builtin_clz is undefined for it.
  if (n == 0) return num::Single{0};
  int bit = 31 - __builtin_clz(n);
  // Moves the highest set bit to bit 23, where the mask below drops it, leaving a positive sign.
  // For 6, bit is 2, the mantissa C00000h is stored as 400000h and the exponent is 131: 1.5 * 2^2.
  // A number of 2^24 or more would make the shift negative.
  uint32_t mantissa = n << (23 - bit);
  return num::Single{(static_cast<uint32_t>(129 + bit) << 24) | (mantissa & 0x7FFFFFu)};
}

// The single nearest to 0.01, as the host float gives it.
num::Single SingleOfHundredth() {
  float f = 0.01f;
  uint32_t ieee;
  std::memcpy(&ieee, &f, 4);
  uint32_t exponent = (ieee >> 23) & 0xFF;
  // The IEEE exponent is biased by 127 and this format's by 129, hence the 2. 0.01 is 1.28 * 2^-7,
  // so 120 becomes 122; the fraction bits carry over unchanged.
  return num::Single{((exponent + 2) << 24) | (ieee & 0x7FFFFFu)};
}

void ApplyToRange(Interpreter& in, unsigned first, unsigned count, TrapOp op) {
  for (unsigned r = first; r < first + count; ++r) TrapRecordOp(in, r, op);
}

// "(" byte expression ")" of an event specifier.
uint8_t SpecifierNumber(Interpreter& in) {
  core::Value& v = core::EvaluateParenthesized(in);
  return core::ByteOf(v);
}

// The interval of ON TIMER(n): a whole number of seconds, 1 to 86 400.
uint32_t IntervalSeconds(Interpreter& in) {
  core::Value& v = core::EvaluateParenthesized(in);
  core::RequireNumber(v);
  double seconds = std::floor(HostValue(v.number));
  // The range is tested after rounding down: 0.9 becomes 0 and fails, while 86400.5 becomes 86400
  // and passes.
  if (!(seconds >= 1 && seconds <= 86400)) Fail(ErrorCode::IllegalFunctionCall);
  return static_cast<uint32_t>(seconds);
}

void SetInterval(Interpreter& in, uint32_t seconds) {
  // Comes before the fields change, so whatever it handles still sees the old interval.
  CatchUpTimer(in);
  IntervalTimer& t = in.events.interval;
  // A new interval leaves the countdown stopped at its full length; TIMER ON starts it through
  // Counting.
  t.counting = false;
  t.interval = seconds;
  t.seconds_left = seconds;
  t.tick_counter = 19;
  t.group_counter = 4;
  t.fired = 0;
}

void Counting(Interpreter& in, bool on) {
  CatchUpTimer(in);
  in.events.interval.counting = on;
  if (on) WantTicks(in);
}

// Steps over a one- or two-byte token at the text pointer.
void SkipToken(Interpreter& in, bool two_bytes) {
  // NextChar moves on from the text pointer, so for a two-byte token the pointer must first stand
  // on the second byte.
  if (two_bytes) in.exec.text_pointer = static_cast<uint16_t>(in.exec.text_pointer + 1);
  in.NextChar();
}

// The frontend's joystick and pen (its mouse): buttons join the pointing
// device's, a pen press is remembered with where it was.
void ReadFrontendPointers(Interpreter& in) {
  if (in.frontend == nullptr) return;
  platform::PointerState p;
  in.frontend->ReadPointers(p);
  PointingDevice& d = in.events.pointer;
  d.joystick = p.joystick_present;
  std::memcpy(d.stick, p.stick, sizeof d.stick);
  d.pen = p.pen_present;
  if (p.pen_present) {
    // Only the change from up to down counts as a press. A pen held down over several reads gives
    // one press, and its remembered position stays where it first touched.
    if (p.pen_down && !d.pen_down) {
      d.pen_pressed = true;
      d.pen_press_x = p.pen_x;
      d.pen_press_y = p.pen_y;
    }
    d.pen_down = p.pen_down;
    d.pen_x = p.pen_x;
    d.pen_y = p.pen_y;
  }
  for (unsigned k = 0; k < 4; ++k) {
    // Button 2, for example, uses 10h for down now and 20h for pressed. The first follows the
    // frontend at each read, while the second stays set until TakePressed clears it.
    uint8_t down = static_cast<uint8_t>(1u << (2 * k));
    uint8_t pressed = static_cast<uint8_t>(2u << (2 * k));
    if (p.buttons & (1u << k)) d.buttons |= down;
    else d.buttons &= static_cast<uint8_t>(~down);
    if (p.pressed & (1u << k)) d.buttons |= pressed;
  }
}

bool TakePressed(Interpreter& in, unsigned button) {
  uint8_t bit = static_cast<uint8_t>(2u << (2 * button));
  bool was = (in.events.pointer.buttons & bit) != 0;
  in.events.pointer.buttons &= static_cast<uint8_t>(~bit);
  return was;
}

void Event(Interpreter& in, unsigned record) {
  // Events in direct mode are dropped, not saved for the next run.
  if (Running(in)) TrapRecordOp(in, record, TrapOp::Event);
}

}  // namespace

uint8_t TrapFlags(const Interpreter& in, unsigned record) { return in.data[RecordAddress(record)]; }

// Applies one operation to a record's flags and returns whether an event was noted before it,
// which is how PEN(0) and STRIG(n) get their answer from Take. The pending count moves only when
// the record becomes or stops being pending, so repeating an operation does not count twice.
bool TrapRecordOp(Interpreter& in, unsigned record, TrapOp op) {
  uint8_t& flags = in.data[RecordAddress(record)];
  bool was_pending = flags == kPending;
  bool had_event = (flags & kTrapOccurred) != 0;
  switch (op) {
    // Clears the stopped bit but keeps a noted event, so one that came in during STOP becomes
    // pending at once.
    case TrapOp::On: flags = static_cast<uint8_t>((flags & kTrapOccurred) | kTrapOn); break;
    case TrapOp::Off: flags = 0; break;
    // The on bit stays, so events are still noted while stopped; they wait for ON or Rearm.
    case TrapOp::Stop: flags |= kTrapStopped; break;
    case TrapOp::Rearm: flags &= static_cast<uint8_t>(~kTrapStopped); break;
    case TrapOp::Event:
      if (flags & kTrapOn) flags |= kTrapOccurred;
      break;
    case TrapOp::Take: flags &= static_cast<uint8_t>(~kTrapOccurred); break;
  }
  bool pending = flags == kPending;
  uint16_t& count = PendingCount(in);
  if (pending && !was_pending) ++count;
  // Flags can also change without this function, as through POKE, so the count may already be 0;
  // the test keeps it from wrapping to 65535.
  if (!pending && was_pending && count != 0) --count;
  return had_event;
}

TrapOp ReadSwitchWord(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  TrapOp op;
  if (c == kOnToken) op = TrapOp::On;
  else if (c == kOffToken) op = TrapOp::Off;
  else if (c == kStopToken) op = TrapOp::Stop;
  else Fail(ErrorCode::SyntaxError);
  // The end of the statement is checked before the caller applies the operation, so a syntax error
  // leaves the record as it was.
  if (!Interpreter::IsEndOfStatement(in.NextChar())) Fail(ErrorCode::SyntaxError);
  return op;
}

// Keys and serial ports are numbered from 1, buttons from 0; the pen, timer and music ignore the
// index. A number out of range is ignored without an error.
void TrapFire(Interpreter& in, TrapSource source, unsigned index) {
  switch (source) {
    case TrapSource::Pen: Event(in, kPenRecord); break;
    case TrapSource::Key:
      if (index >= 1 && index <= 20) Event(in, kFirstKeyRecord + index - 1);
      break;
    case TrapSource::Com:
      if (index >= 1 && index <= 4) Event(in, kFirstComRecord + index - 1);
      break;
    case TrapSource::Strig:
      if (index <= 3) Event(in, kFirstStrigRecord + index);
      break;
    case TrapSource::Timer: Event(in, kTimerRecord); break;
    case TrapSource::Play: Event(in, kPlayRecord); break;
  }
}

void TrapReset(Interpreter& in) {
  // Clears flags and handler addresses directly, without TrapRecordOp, so the pending count has to
  // be zeroed along with them.
  std::memset(in.data + layout::kEventTrapTable, 0, 3 * kTrapRecords);
  PendingCount(in) = 0;
  ResetKeyEnables(in);
  MusicReset(in);
  PlayControl(in, 0xFF);
  PlayControl(in, 0);
  in.events.interval.counting = false;
  in.events.interval.fired = 0;
}

// Enters at most one handler per call. The scan starts at record 0, so of several pending records
// the lowest goes first and the others stay pending for later calls.
void TrapFireNext(Interpreter& in) {
  if (in.InErrorHandler() != 0 || !Running(in)) return;
  for (unsigned r = 0; r < kTrapRecords; ++r) {
    uint16_t at = RecordAddress(r);
    if (in.data[at] != kPending) continue;
    uint16_t line = in.ReadWord(static_cast<uint16_t>(at + 1));
    // Address 0 means no handler. The record stays pending, and the search goes on so that it does
    // not block those after it.
    if (line == 0) continue;
    // A handler line outside the program (a record changed through POKE)
    // is not entered.
    if (line < in.TextStart() || line >= in.VariableStart()) Fail(ErrorCode::UndefinedLineNumber);
    // Taking the event and then stopping the record keeps the handler from being entered again
    // while it runs. A new event is still noted and becomes pending when TrapReturnFrom rearms the
    // record.
    TrapRecordOp(in, r, TrapOp::Take);
    TrapRecordOp(in, r, TrapOp::Stop);
    core::CheckStackRoom(in, 3);
    // The record's address goes into the frame so that the return can tell which trap to rearm.
    core::PushGosubFrame(in, at, in.CurrentLine(), in.exec.text_pointer);
    // Execution resumes from the byte before the handler's line.
    in.exec.text_pointer = static_cast<uint16_t>(line - 1);
    return;
  }
}

void TrapReturnFrom(Interpreter& in, uint16_t record_address) {
  uint16_t first = RecordAddress(0);
  if (record_address < first || record_address >= RecordAddress(kTrapRecords)) return;
  if ((record_address - first) % 3 != 0) return;  // a frame damaged through POKE
  unsigned record = (record_address - first) / 3u;
  // A handler that switched its own trap off is not overruled: without the on bit, the record is
  // left alone.
  if (TrapFlags(in, record) & kTrapOn) TrapRecordOp(in, record, TrapOp::Rearm);
}

void TrapPollSources(Interpreter& in) {
  CatchUpTimer(in);
  TakeKeyTrapEvents(in);
  // Serial ports: their driver reports through TrapFire. The light pen is
  // the frontend's mouse, if it has one; buttons join the pointing device's.
  ReadFrontendPointers(in);
  // The press is taken only when it can become an event. Otherwise it is kept, and PEN(0) can
  // still report it.
  if (in.events.pointer.pen_pressed && (TrapFlags(in, kPenRecord) & kTrapOn) && Running(in)) {
    in.events.pointer.pen_pressed = false;
    Event(in, kPenRecord);
  }
  for (unsigned b = 0; b < 4; ++b) {
    unsigned record = kFirstStrigRecord + b;
    // The flag test comes first so that a press is not used up while the trap is off; STRIG(n)
    // then reads it itself.
    if ((TrapFlags(in, record) & kTrapOn) && TakePressed(in, b)) Event(in, record);
  }
  IntervalTimer& t = in.events.interval;
  // IntervalTick leaves FFFFh here as its signal. Intervals that run out several times between two
  // polls give one event.
  if (t.fired == 0xFFFF) {
    t.fired = 0;
    Event(in, kTimerRecord);
  }
  if (PlayControl(in, 0) != 0) Event(in, kPlayRecord);
}

void IntervalTick(Interpreter& in) {
  IntervalTimer& t = in.events.interval;
  // The zero test keeps the decrement below from wrapping to 255.
  if (!t.counting || t.tick_counter == 0) return;
  if (--t.tick_counter != 0) return;
  t.tick_counter = 19;
  // Approximates seconds with whole ticks. From a fresh start the seconds last 19, 19, 19, 19 and
  // 18 ticks; after that, three of 19 are followed by one of 18.
  if (--t.group_counter == 0) {
    t.tick_counter = 18;
    t.group_counter = 4;
  }
  if (t.seconds_left != 0 && --t.seconds_left != 0) return;
  // Only signals that the interval ran out and wakes the interpreter; the trap record itself is
  // changed later, by TrapPollSources. With an interval of 5 this is reached at the end of the
  // fifth second, and the countdown then reloads.
  t.fired = 0xFFFF;
  in.event_flag.fetch_or(platform::kWakeTimer, std::memory_order_relaxed);
  t.seconds_left = t.interval;
}

// Each branch steps over the event's token, checks its number and picks a record; the common tail
// reads GOSUB and the line. An event word it does not know is a syntax error.
void StatementOnEvent(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  uint16_t p = in.exec.text_pointer;
  uint8_t second = in.data[static_cast<uint16_t>(p + 1)];
  unsigned record;
  if (c == kKeyToken) {
    SkipToken(in, false);
    uint8_t n = SpecifierNumber(in);
    if (n < 1 || n > 20) Fail(ErrorCode::IllegalFunctionCall);
    record = kFirstKeyRecord + n - 1;
  } else if (c == token::kPrefixFE && second == kComSecond) {
    SkipToken(in, true);
    uint8_t n = SpecifierNumber(in);
    if (n < 1 || n > 4) Fail(ErrorCode::IllegalFunctionCall);
    record = kFirstComRecord + n - 1;
  } else if (c == token::kPrefixFE && second == kTimerSecond) {
    SkipToken(in, true);
    SetInterval(in, IntervalSeconds(in));
    record = kTimerRecord;
  } else if (c == token::kPrefixFE && second == kPlaySecond) {
    SkipToken(in, true);
    uint8_t n = SpecifierNumber(in);
    if (n < 1 || n > 32) Fail(ErrorCode::IllegalFunctionCall);
    PlayControl(in, 2, n);
    record = kPlayRecord;
  } else if (c == token::kPrefixFF && second == kStrigSecond) {
    SkipToken(in, true);
    uint8_t n = SpecifierNumber(in);
    if ((n & 1) != 0 || n > 6) Fail(ErrorCode::IllegalFunctionCall);
    // Buttons are written 0, 2, 4 and 6, so STRIG(4) picks the third button record. Odd numbers
    // are refused.
    record = kFirstStrigRecord + n / 2;
  } else if (c == token::kPrefixFF && second == kPenSecond) {
    SkipToken(in, true);
    record = kPenRecord;
  } else {
    Fail(ErrorCode::SyntaxError);
  }
  if (in.CurrentChar() != kGosubToken) Fail(ErrorCode::SyntaxError);
  in.NextChar();
  if (!in.OnConstant()) Fail(ErrorCode::SyntaxError);
  const ConstantCache& k = in.exec.constant;
  uint16_t line_address = 0;
  if (k.token == token::kLinePointer) {
    // This constant holds the address of the byte before the line, hence the 1; FindLine below
    // gives the line's own address.
    line_address = static_cast<uint16_t>(k.Word() + 1);
  } else if (k.token == token::kLineNumber) {
    uint16_t number = k.Word();
    // GOSUB 0 stores address 0, which TrapFireNext passes over, so the event no longer has a
    // handler.
    if (number != 0) {
      core::LineSearch found = core::FindLine(in, number, in.TextStart());
      if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
      line_address = found.address;
    }
  } else {
    Fail(ErrorCode::SyntaxError);
  }
  if (!Interpreter::IsEndOfStatement(in.NextChar())) Fail(ErrorCode::SyntaxError);
  // Only the address is written, after the whole statement has been checked. The flags stay as
  // they are, so a trap already on stays on with its new handler.
  in.WriteWord(static_cast<uint16_t>(RecordAddress(record) + 1), line_address);
}

void StatementCom(Interpreter& in) {
  uint8_t n = SpecifierNumber(in);
  if (n > 4) Fail(ErrorCode::IllegalFunctionCall);
  TrapOp op = ReadSwitchWord(in);
  // COM(0) applies the switch to all four ports.
  if (n == 0) ApplyToRange(in, kFirstComRecord, 4, op);
  else TrapRecordOp(in, kFirstComRecord + n - 1, op);
}

void StatementTimer(Interpreter& in) {
  TrapOp op = ReadSwitchWord(in);
  // STOP leaves the countdown as it is, so an interval that runs out meanwhile is noted in the
  // record and waits for ON.
  if (op == TrapOp::On) Counting(in, true);
  if (op == TrapOp::Off) Counting(in, false);
  TrapRecordOp(in, kTimerRecord, op);
}

void PlaySwitch(Interpreter& in, TrapOp op) {
  if (op == TrapOp::On) PlayControl(in, 0xFE);
  if (op == TrapOp::Off) PlayControl(in, 0xFF);
  TrapRecordOp(in, kPlayRecord, op);
}

void StatementStrig(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == kOnToken || c == kOffToken) {
    // STRIG ON and STRIG OFF without a button: accepted, nothing to do.
    if (!Interpreter::IsEndOfStatement(in.NextChar())) Fail(ErrorCode::SyntaxError);
    return;
  }
  uint8_t n = SpecifierNumber(in);
  if ((n & 1) != 0 || n > 6) Fail(ErrorCode::IllegalFunctionCall);
  // The switch word is read before the record changes, so a bad word leaves it untouched.
  TrapRecordOp(in, kFirstStrigRecord + n / 2, ReadSwitchWord(in));
}

void StatementPen(Interpreter& in) { TrapRecordOp(in, kPenRecord, ReadSwitchWord(in)); }

void FunctionTimer(Interpreter& in) {
  DosTime t = DosGetTime();
  // Hundredths since midnight, at most 8 639 999 and so below the 2^24 that SingleOfWhole needs.
  // 01:00:00.50 gives 60 * 6000 + 50 = 360050, which the multiplication turns into about 3600.5
  // seconds.
  uint32_t hundredths = (uint32_t{t.hour} * 60 + t.minute) * 6000 + uint32_t{t.second} * 100 + t.hundredths;
  num::SingleResult r = num::MulSingle(SingleOfWhole(hundredths), SingleOfHundredth());
  in.eval.acc = core::Value::Of(num::Number(r.value));
}

// PEN(n) with a pen (the frontend's mouse): 0 a press since the last PEN(0),
// 1 and 2 the pixel of the last press, 3 down now, 4 and 5 the pixel now,
// 6 and 7 the text row and column of the last press, 8 and 9 those now
// (character cells of 8 by 8 pixels, counted from 1). Without one, only
// PEN(0) reads the trap record's event and the rest are 0.
void FunctionPen(Interpreter& in) {
  uint8_t n = core::ByteOf(in.eval.acc);
  if (n > 9) Fail(ErrorCode::IllegalFunctionCall);
  ReadFrontendPointers(in);
  PointingDevice& d = in.events.pointer;
  int16_t result = 0;
  if (n == 0) {
    bool on = (TrapFlags(in, kPenRecord) & kTrapOn) != 0;
    bool pressed = d.pen_pressed;
    d.pen_pressed = false;
    if (pressed && on) Event(in, kPenRecord);  // not yet polled
    bool record = TrapRecordOp(in, kPenRecord, TrapOp::Take);
    // With the trap on, a press is reported through the record, and taking it there also withdraws
    // the pending handler call. With the trap off, the record notes nothing, so the remembered
    // press answers directly.
    result = record || (pressed && !on) ? -1 : 0;
  } else if (d.pen) {
    // Pixels 0 to 7 are cell 1, and pixel 319 is cell 40.
    auto cell = [](uint16_t pixel) { return static_cast<int16_t>(pixel / 8 + 1); };
    switch (n) {
      case 1: result = static_cast<int16_t>(d.pen_press_x); break;
      case 2: result = static_cast<int16_t>(d.pen_press_y); break;
      case 3: result = d.pen_down ? -1 : 0; break;
      case 4: result = static_cast<int16_t>(d.pen_x); break;
      case 5: result = static_cast<int16_t>(d.pen_y); break;
      case 6: result = cell(d.pen_press_y); break;
      case 7: result = cell(d.pen_press_x); break;
      case 8: result = cell(d.pen_y); break;
      default: result = cell(d.pen_x); break;
    }
  }
  in.eval.acc = core::Value::Integer(result);
}

// STICK(n): the pointing device's motion since the last call; with a
// frontend's game controller, stick A's position (n 0 and 1) and stick B's
// (2 and 3) instead.
void FunctionStick(Interpreter& in) {
  int16_t n = core::IntegerOf(in.eval.acc);
  PointingDevice& d = in.events.pointer;
  ReadFrontendPointers(in);
  if (d.joystick && n >= 0 && n <= 3) {
    in.eval.acc = core::Value::Integer(d.stick[n]);
    return;
  }
  if ((n != 0 && n != 1) || d.mode == 0) Fail(ErrorCode::IllegalFunctionCall);
  // A reference, so the reset below clears the axis that was read and leaves the other one's
  // motion waiting.
  int16_t& counter = n == 0 ? d.x : d.y;
  int16_t value = counter;
  counter = 0;
  in.eval.acc = core::Value::Integer(value);
}

void FunctionStrig(Interpreter& in) {
  uint8_t n = core::ByteOf(in.eval.acc);
  if (n > 7) Fail(ErrorCode::IllegalFunctionCall);
  ReadFrontendPointers(in);
  unsigned button = n / 2;
  bool result;
  // Odd numbers ask whether a button is down now, even ones whether it was pressed since last
  // asked. STRIG(5) is button 2 and tests bit 4.
  if (n & 1) {
    result = (in.events.pointer.buttons & (1u << (2 * button))) != 0;
  } else if (TrapFlags(in, kFirstStrigRecord + button) & kTrapOn) {
    // With the trap on, polling has moved the press into the record, so the answer comes from
    // there. Taking it also cancels a handler call that was still pending.
    result = TrapRecordOp(in, kFirstStrigRecord + button, TrapOp::Take);
  } else {
    result = TakePressed(in, button);
  }
  in.eval.acc = core::Value::Integer(result ? -1 : 0);
}

void PointingDeviceControl(Interpreter& in, uint8_t p, bool q_given, uint8_t q) {
  PointingDevice& d = in.events.pointer;
  switch (p) {
    // Mode 0 makes STICK fail unless a frontend joystick answers; the motion counters are kept.
    case 0xFD: d.mode = 0; break;
    case 0xFE:
      d.mode = 1;
      break;
    case 0xFF:
      if (q_given) d.parameter = q;
      d.mode = 1;
      break;
    default:
      // A single command byte for a device we do not have.
      if (!q_given) Fail(ErrorCode::IllegalFunctionCall);
      break;
  }
}

}  // namespace zz::sound_events
