// The state of sound and event trapping that lives outside the DataArea:
// the sound engine's queue and flags, the PLAY settings, the ON TIMER
// interval, the keyboard-level key traps, the pointing device, our PC's
// timer and speaker, and the host side (clock, ticker, audio) made at the
// first sound. The trap records themselves are in the DataArea.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc_timer.h"

namespace zz::sound_events {

struct NoteSlot {
  uint16_t duration = 0;   // sound units
  uint16_t frequency = 0;  // Hz
  uint16_t flags = 0;      // high byte FFh: counts as a note
};

struct SoundEngine {
  static constexpr unsigned kSlots = 32;
  NoteSlot queue[kSlots];
  uint8_t head = 0, tail = 0;
  uint16_t note_count = 0;
  bool foreground_playing = false;
  bool background_active = false;
  bool note_waiting = false;
  uint16_t ticks_left = 0;    // fast ticks until the sounding note ends
  uint8_t fast_divider = 0;   // 16 while the timer runs fast
  bool play_trap_armed = false;
  uint16_t play_threshold = 1;
  bool play_event = false;
  bool channel2_programmed = false;
};

struct MusicState {
  uint8_t tempo = 120;
  uint8_t length = 4;
  uint8_t octave = 4;
  uint8_t articulation = 3;  // 1 legato, 2 staccato, 3 normal
  uint8_t mode = 0;          // 0 foreground, 1 background
};

// ON TIMER's interval, counted in standard ticks (19, 19, 19, 19, 18, ...).
struct IntervalTimer {
  bool counting = false;
  uint16_t fired = 0;
  uint8_t tick_counter = 19;
  uint8_t group_counter = 4;
  uint32_t seconds_left = 0;
  uint32_t interval = 0;
};

struct PointingDevice {
  uint8_t mode = 0;  // 0 off, 1 on
  int16_t x = 319, y = 199;
  uint8_t buttons = 0;  // bit 2k button k down now, bit 2k+1 pressed since read
  uint8_t packet_state = 0;
  uint8_t parameter = 2;
  // From a frontend's game controller and mouse, when it has them.
  bool joystick = false;
  uint8_t stick[4] = {};
  bool pen = false;
  bool pen_down = false;
  bool pen_pressed = false;        // a press not yet given to PEN
  uint16_t pen_x = 0, pen_y = 0;   // now
  uint16_t pen_press_x = 0, pen_press_y = 0;  // at the last press
};

// The keyboard level of key trapping.
struct KeyDefinition {
  uint8_t scan = 0;
  uint8_t mask = 0;  // FFh: any shift state
  uint8_t index = 0;  // into KeyTraps::table
};
struct KeyTraps {
  KeyTraps();  // the initial table and the fixed definitions
  static constexpr uint8_t kDefined = 1, kEnabled = 2, kOccurred = 4;
  static constexpr unsigned kEntries = 23;  // printer echo, pause, Break, keys 1-20
  uint8_t table[kEntries] = {};
  KeyDefinition definitions[24];
  bool paused = false;
};

// How the host hears the speaker, from the command line.
struct AudioSettings {
  std::string wav_path;  // empty: no file
  bool mute = false;     // never open the sound card
  bool device = false;   // the sound card may be used (the host says so)
  bool instant_time = false;  // waits for notes take no time (fuzzing)
};

class HostSound;  // clock, ticker and audio output (sound_engine.cpp)

struct EventState {
  EventState();
  ~EventState();
  SoundEngine sound;
  MusicState music;
  IntervalTimer interval;
  PointingDevice pointer;
  KeyTraps keys;
  platform::PcTimer timer;
  AudioSettings audio;
  std::unique_ptr<HostSound> host;
};

}  // namespace zz::sound_events
