/*
 * Keeps the keyboard side of KEY trapping: which scan code and shift state belong to which key,
 * and whether that key is defined, enabled or has occurred. CheckTrapKey looks an arriving key up
 * in the definitions, marks its table entry and raises the keyboard wake flag; TakeKeyTrapEvents
 * turns the marks into TrapFire calls. The KEY statements change the same table and definitions,
 * so all of them meet in in.events.keys.
 */
#include "sound_events/trap_keys.h"

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "platform/wake_flags.h"
#include "sound_events/event_traps.h"
#include "vars/string_space.h"

namespace zz::sound_events {

namespace {

constexpr unsigned kKeyIndexBase = 2;  // table index of key n is n + 2
constexpr unsigned kUserKeys = 18;     // definitions of keys 15-20 start here
constexpr uint8_t kAnyShift = 0xFF;
constexpr uint8_t kShiftKeys = 0x03;
constexpr uint8_t kInsertAndScrollLock = 0x90;

unsigned IndexOfKey(unsigned n) { return n + kKeyIndexBase; }

}  // namespace

KeyTraps::KeyTraps() {
  table[0] = table[1] = table[2] = kDefined | kEnabled;  // printer echo, pause, Break
  for (unsigned n = 1; n <= 14; ++n) table[IndexOfKey(n)] = kDefined;
  // The 10 and 8 definitions filled in first must add up to kUserKeys (18), where DefineTrapKey
  // looks for key 15.
  unsigned d = 0;
  for (unsigned n = 1; n <= 10; ++n) definitions[d++] = {static_cast<uint8_t>(0x3A + n), kAnyShift, static_cast<uint8_t>(IndexOfKey(n))};
  const uint8_t cursor[] = {0x48, 0x4B, 0x4D, 0x50, 0x5B, 0x58, 0x5A, 0x59};
  // Entries i and i + 4 belong to the same key: i = 1 and i = 5 both give key 12, table index 14.
  for (unsigned i = 0; i < 8; ++i) definitions[d++] = {cursor[i], kAnyShift, static_cast<uint8_t>(IndexOfKey(11 + i % 4))};
  for (unsigned n = 15; n <= 20; ++n) definitions[d++] = {0, 0, static_cast<uint8_t>(IndexOfKey(n))};
}

void ResetKeyEnables(Interpreter& in) {
  KeyTraps& k = in.events.keys;
  // Masking with kDefined drops the enabled bit and an untaken occurrence but keeps the
  // definition.
  for (unsigned n = 1; n <= 20; ++n) k.table[IndexOfKey(n)] &= KeyTraps::kDefined;
}

bool CheckTrapKey(Interpreter& in, uint8_t, uint8_t scan, uint8_t shift) {
  // Key trapping is live while a program runs (its line is current).
  uint16_t line = in.CurrentLine();
  // A cleared user definition has scan code 0, so refusing 0 here keeps it from matching.
  if (line == core::kDirectModeLine || line == core::kStartupLine || scan == 0) return false;
  shift &= static_cast<uint8_t>(~kInsertAndScrollLock);
  // Either shift key counts as both, the form DefineTrapKey stores too: 0x01 and 0x02 become 0x03.
  if (shift & kShiftKeys) shift |= kShiftKeys;
  KeyTraps& k = in.events.keys;
  for (const KeyDefinition& d : k.definitions) {
    bool any = d.mask == kAnyShift;
    if (d.scan != scan || (!any && d.mask != shift)) continue;
    uint8_t& entry = k.table[d.index];
    if (entry & KeyTraps::kEnabled) {
      entry |= KeyTraps::kOccurred;
      in.event_flag.fetch_or(platform::kWakeKeyboard, std::memory_order_relaxed);
      return true;
    }
    // A disabled key that accepts any shift state ends the search, so a user definition of the
    // same scan code is not tried.
    if (any) return false;
  }
  return false;
}

void TakeKeyTrapEvents(Interpreter& in) {
  KeyTraps& k = in.events.keys;
  for (unsigned n = 1; n <= 20; ++n) {
    uint8_t& entry = k.table[IndexOfKey(n)];
    if (entry & KeyTraps::kOccurred) {
      // One bit holds the event, so several presses between two polls fire once.
      entry &= static_cast<uint8_t>(~KeyTraps::kOccurred);
      TrapFire(in, TrapSource::Key, n);
    }
  }
}

void StatementKeyTrap(Interpreter& in) {
  uint8_t n = core::ByteOf(core::EvaluateParenthesized(in));
  if (n > 20) Fail(ErrorCode::IllegalFunctionCall);
  TrapOp op = ReadSwitchWord(in);
  KeyTraps& k = in.events.keys;
  bool running = in.CurrentLine() != core::kDirectModeLine;
  // STOP leaves the keyboard table alone, so an enabled key is still taken and its event still
  // reaches TrapFire. In direct mode only the trap records change.
  if (running && op != TrapOp::Stop) {
    if (op == TrapOp::On) {
      if (n == 0 || !(k.table[IndexOfKey(n)] & KeyTraps::kDefined)) Fail(ErrorCode::IllegalFunctionCall);
      k.table[IndexOfKey(n)] |= KeyTraps::kEnabled;
      // The keyboard is looked at from the next statement on, so keys that
      // are already waiting to be typed arrive.
      in.event_flag.fetch_or(platform::kWakeKeyboard, std::memory_order_relaxed);
    } else {
      for (unsigned i = n == 0 ? 1 : n; i <= (n == 0 ? 20u : n); ++i) {
        k.table[IndexOfKey(i)] &= static_cast<uint8_t>(~(KeyTraps::kEnabled | KeyTraps::kOccurred));
      }
    }
  }
  // KEY(0) names every key (in a program, OFF and STOP; ON needs a key).
  if (n == 0) {
    for (unsigned r = kFirstKeyRecord; r < kFirstKeyRecord + 20; ++r) TrapRecordOp(in, r, op);
  } else {
    TrapRecordOp(in, kFirstKeyRecord + n - 1, op);
  }
}

void DefineTrapKey(Interpreter& in, unsigned n, const uint8_t* text, size_t length) {
  if (n < 15 || n > 20 || (length != 0 && length != 2)) Fail(ErrorCode::IllegalFunctionCall);
  KeyTraps& k = in.events.keys;
  KeyDefinition& d = k.definitions[kUserKeys + (n - 15)];
  uint8_t& entry = k.table[IndexOfKey(n)];
  if (length == 0) {
    entry &= static_cast<uint8_t>(~KeyTraps::kDefined);
    d.scan = 0;
    d.mask = 0;
    return;
  }
  uint8_t mask = text[0];
  if (mask & kShiftKeys) mask |= kShiftKeys;
  d.mask = mask;
  d.scan = text[1];
  // The enabled bit is not touched: a key that was already on is trapped under its new definition
  // at once.
  entry |= KeyTraps::kDefined;
}

void StatementKeyDefinition(Interpreter& in, unsigned n) {
  uint16_t descriptor = core::EvaluateString(in);
  vars::StringDescriptor s = vars::ReadDescriptor(in, descriptor);
  uint8_t bytes[2] = {};
  // Copied out before the temporary is released. The full s.length is passed on, so a string of 3
  // bytes is refused rather than cut to 2.
  for (unsigned i = 0; i < s.length && i < 2; ++i) bytes[i] = in.data[static_cast<uint16_t>(s.address + i)];
  vars::ReleaseTemp(in, descriptor);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  DefineTrapKey(in, n, bytes, s.length);
}

}  // namespace zz::sound_events
