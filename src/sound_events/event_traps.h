// Event trapping: the trap records in the DataArea and their operations,
// PendingTrapCount, the poll of the sources between statements, the firing
// of a handler as a GOSUB, ON source GOSUB, the ON/OFF/STOP switches of
// COM, TIMER, PLAY, STRIG and PEN, the ON TIMER interval, and the functions
// TIMER, PEN, STICK and STRIG. Called through the core's hooks, the
// dispatch tables and the timer tick.
#pragma once

#include <cstdint>

#include "sound_events/trap_fire.h"

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

constexpr unsigned kTrapRecords = 31;
constexpr unsigned kPenRecord = 0, kFirstKeyRecord = 1, kFirstComRecord = 21, kFirstStrigRecord = 25;
constexpr unsigned kTimerRecord = 29, kPlayRecord = 30;
constexpr uint8_t kTrapOn = 1, kTrapStopped = 2, kTrapOccurred = 4;

enum class TrapOp : uint8_t { On, Off, Stop, Rearm, Event, Take };
// A record operation; keeps PendingTrapCount exact. Take gives whether the
// record had its event.
bool TrapRecordOp(Interpreter& in, unsigned record, TrapOp op);
uint8_t TrapFlags(const Interpreter& in, unsigned record);
// Reads ON, OFF or STOP and the end of the statement.
TrapOp ReadSwitchWord(Interpreter& in);

// The core's hooks.
void TrapReset(Interpreter& in);
void TrapFireNext(Interpreter& in);
void TrapReturnFrom(Interpreter& in, uint16_t record_address);
void TrapPollSources(Interpreter& in);

// ON source GOSUB line, entered on the source's token.
void StatementOnEvent(Interpreter& in);
// After the token: COM(n), TIMER, STRIG and PEN switches.
void StatementCom(Interpreter& in);
void StatementTimer(Interpreter& in);
void StatementStrig(Interpreter& in);
void StatementPen(Interpreter& in);
// PLAY ON/OFF/STOP (the music statement hands these over).
void PlaySwitch(Interpreter& in, TrapOp op);

// Functions, entered as the function tables enter them.
void FunctionTimer(Interpreter& in);  // self-parsed, after the token
void FunctionPen(Interpreter& in);    // argument in the accumulator
void FunctionStick(Interpreter& in);
void FunctionStrig(Interpreter& in);

// Pointing-device control (SCREEN ,p[,q] with p >= 2).
void PointingDeviceControl(Interpreter& in, uint8_t p, bool q_given, uint8_t q);

// The ON TIMER countdown, once per standard tick (timer interrupt).
void IntervalTick(Interpreter& in);

}  // namespace zz::sound_events
