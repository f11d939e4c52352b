// The sound engine: one note queue shared by BEEP, SOUND and PLAY, the
// speaker programmed through our PC's timer ports, and the timer "interrupt"
// (note ends, the fast tick, the ON TIMER countdown), which runs on the
// interpreter's thread for every tick the host clock says has passed.
// Called by the music statements, the trap poll, start-up and exit.
#pragma once

#include <cstdint>

#include "sound_events/event_state.h"

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

constexpr uint8_t kForeground = 0, kBackground = 1, kStopSound = 0xFF;

// Start-up: maps the timer and speaker ports.
void StartSound(Interpreter& in);
// The host's audio as the command line asks; false with `error` when the
// WAV file cannot be created.
bool ConfigureAudio(Interpreter& in, const AudioSettings& settings, std::string& error);
// Exit: the speaker off, the WAV file finished, the sound card closed.
void ShutdownSound(Interpreter& in);

// Runs every timer tick that has passed by the host clock.
void CatchUpTimer(Interpreter& in);
// The timer now needs ticks (ON TIMER counting started): keep them coming.
void WantTicks(Interpreter& in);

// False for a frequency outside 37..32767 (0 is 32767, a silent tone).
bool SoundPlay(Interpreter& in, uint8_t mode, uint16_t frequency, uint16_t units, bool counted);
void SoundStopAll(Interpreter& in);
// 0: take the play event (-1 or 0); 1: note count; 2: threshold (false
// above 32); FEh arm, FFh disarm the play trap.
int16_t PlayControl(Interpreter& in, uint8_t op, uint16_t value = 0);
// PLAY's defaults back, all sound stopped (RUN, CLEAR, NEW).
void MusicReset(Interpreter& in);

// Fast ticks a duration in sound units lasts.
constexpr uint32_t FastTicks(uint16_t units) { return (uint32_t{units} * 250 + 167) / 333 + 1; }

}  // namespace zz::sound_events
