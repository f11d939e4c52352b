// The ControlStack records FOR, GOSUB and WHILE keep on the emulated stack,
// byte for byte as a program sees them through PEEK, and the searches that
// NEXT, RETURN, FOR, WHILE and WEND make through them. Records are pushed
// towards lower addresses; the zero word a stack reset leaves at the bottom
// stops every search. Used by the control-flow statements, the error routine
// and the event traps (which call through a GosubFrame).
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// A record's kind is the high byte of its first word.
constexpr uint8_t kForMarker = 0x82;
constexpr uint8_t kGosubMarker = 0x8D;
constexpr uint8_t kWhileMarker = 0xB1;

// ForFrame: offsets from the record's first byte.
constexpr uint16_t kForVariable = 2;      // address of the loop variable's value
constexpr uint16_t kForNextPosition = 4;  // the matching NEXT's variable position
constexpr uint16_t kForStepSign = 6;      // 0x01, 0xFF, or 0x02 for a zero step
constexpr uint16_t kForLoopType = 7;      // 0xFF integer, 0x01 single
constexpr uint16_t kForSingleStep = 8;
constexpr uint16_t kForSingleLimit = 12;
constexpr uint16_t kForIntegerStep = 12;
constexpr uint16_t kForIntegerLimit = 14;
constexpr uint16_t kForLine = 16;
constexpr uint16_t kForEnd = 18;  // the ":" or terminator that ends the FOR
constexpr uint16_t kForFrameSize = 20;

constexpr uint8_t kStepPositive = 0x01;
constexpr uint8_t kStepNegative = 0xFF;
constexpr uint8_t kStepZero = 0x02;
constexpr uint8_t kIntegerLoop = 0xFF;
constexpr uint8_t kSingleLoop = 0x01;

// GosubFrame.
constexpr uint16_t kGosubTrapEntry = 2;  // event-trap record, 0 for GOSUB
constexpr uint16_t kGosubLine = 4;
constexpr uint16_t kGosubPosition = 6;
constexpr uint16_t kGosubFrameSize = 8;

// WhileFrame.
constexpr uint16_t kWhileWendPosition = 2;  // just after the WEND token
constexpr uint16_t kWhileCondition = 4;     // the 0xE9 stored after WHILE
constexpr uint16_t kWhileLine = 6;
constexpr uint16_t kWhileFrameSize = 8;

// The kind of the record at `at` (its marker byte), or 0 at the bottom or
// past the stack's top.
uint8_t FrameKind(const Interpreter& in, uint16_t at);

// The search NEXT, FOR and RETURN make: from the top record down, WHILE
// records are passed, a FOR record stops the search if `variable` is 0
// ("any") or its own variable, and any other record stops it. `found` tells
// whether a FOR record stopped it; `at` is the record (or bottom) reached.
struct FrameSearch {
  bool found = false;
  uint16_t at = 0;
};
FrameSearch FindForFrame(const Interpreter& in, uint16_t variable);
// The same search when no variable can match: passes every FOR and WHILE
// record and stops at the first other one (RETURN).
uint16_t FindNonLoopFrame(const Interpreter& in);

// Pushes a GosubFrame (the caller has checked room for 3 words): GOSUB,
// ON ... GOSUB and the event traps, which record their trap entry.
void PushGosubFrame(Interpreter& in, uint16_t trap_entry, uint16_t line, uint16_t position);

}  // namespace zz::core
