#include "sound_events/sound_engine.h"

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "platform/audio_output.h"
#include "platform/quiet_stderr.h"
#include "platform/tick_clock.h"
#include "platform/wake_flags.h"
#include "screen/text_cursor.h"
#include "sound_events/event_traps.h"

namespace zz::sound_events {

using platform::kTimerInputHz;

// The host side of the timer and speaker: the clock the ticks follow, the
// thread that wakes the interpreter for them, and what the speaker sounds
// like. Made when the first thing needs ticks or sound.
class HostSound {
 public:
  explicit HostSound(std::atomic<uint8_t>& flag) : ticker(flag) {}
  platform::TickClock clock;
  platform::Ticker ticker;
  platform::AudioOutput audio;
  uint64_t ticked = 0;          // input cycles up to the last tick run
  uint64_t sample_credit = 0;   // input cycles x 44100 not yet rendered
  bool in_tick = false;
  bool device_tried = false;    // the sound card is opened at the first sound
};

EventState::EventState() = default;
EventState::~EventState() = default;

namespace {

constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint16_t kTimerControl = 0x43;
// More ticks than this behind (the process stopped, the machine asleep):
// the time is skipped rather than replayed.
constexpr uint64_t kLongestCatchUp = uint64_t{kTimerInputHz} * 3600;
// Audio older than this is written to the file but not sent to the card.
constexpr uint64_t kLiveWindow = kTimerInputHz / 10;

HostSound& Host(Interpreter& in) {
  EventState& ev = in.events;
  if (!ev.host) {
    ev.host = std::make_unique<HostSound>(in.event_flag);
    ev.host->clock.SetInstant(ev.audio.instant_time);
  }
  return *ev.host;
}

// Renders the speaker over `cycles` input cycles that ended `age` cycles ago.
void RenderSpan(Interpreter& in, HostSound& h, uint64_t cycles, uint64_t age) {
  h.sample_credit += cycles * platform::kAudioRate;
  uint64_t samples = h.sample_credit / kTimerInputHz;
  h.sample_credit %= kTimerInputHz;
  const platform::PcTimer& t = in.events.timer;
  h.audio.Render(t.SpeakerSounding(), t.Channel2Divisor(), static_cast<uint32_t>(samples), age < kLiveWindow);
}

// The sound card is opened when the speaker first sounds: ticks alone
// (ON TIMER, a blinking cursor) leave it closed.
void OpenCardWhenSounding(Interpreter& in) {
  EventState& ev = in.events;
  if (!ev.timer.SpeakerSounding() || !ev.host || ev.host->device_tried) return;
  ev.host->device_tried = true;
  if (!ev.audio.device || ev.audio.mute) return;
  // A machine without a sound card plays nothing; what the sound system
  // says about it would land on the program's screen.
  platform::QuietStandardError quiet;
  ev.host->audio.OpenDevice();
}

void Speaker(Interpreter& in, bool on) {
  platform::PcTimer& t = in.events.timer;
  uint8_t v = t.Port61();
  t.Out(kSpeakerPort, static_cast<uint8_t>(on ? (v | 3) : (v & ~3)));
  OpenCardWhenSounding(in);
}

void ProgramTone(Interpreter& in, uint16_t frequency) {
  uint16_t divisor = frequency == 32767 ? 0x3D : static_cast<uint16_t>(kTimerInputHz / frequency);
  platform::PcTimer& t = in.events.timer;
  t.Out(0x42, static_cast<uint8_t>(divisor));
  t.Out(0x42, static_cast<uint8_t>(divisor >> 8));
}

void SetTickRate(Interpreter& in, uint16_t divisor) {
  platform::PcTimer& t = in.events.timer;
  t.Out(kTimerControl, 0x36);
  t.Out(0x40, static_cast<uint8_t>(divisor));
  t.Out(0x40, static_cast<uint8_t>(divisor >> 8));
}

// A new channel-0 count starts a fresh tick now (between ticks, the part
// of the tick gone so far is rendered and dropped).
void RestartTick(Interpreter& in, HostSound& h) {
  if (h.in_tick) return;
  uint64_t now = h.clock.Now();
  if (now > h.ticked) {
    RenderSpan(in, h, now - h.ticked, 0);
    h.ticked = now;
  }
}

bool NeedsTicks(const Interpreter& in) {
  const EventState& ev = in.events;
  return ev.sound.ticks_left != 0 || ev.sound.fast_divider != 0 || ev.interval.counting ||
         (ev.timer.SpeakerSounding() && ev.host && ev.host->audio.Active()) || screen::GraphicsCursorBlinking(in);
}

void StartNote(Interpreter& in, uint16_t frequency, uint16_t units) {
  SoundEngine& s = in.events.sound;
  if (s.fast_divider == 0) {
    RestartTick(in, Host(in));
    SetTickRate(in, 0x1000);
    s.fast_divider = 16;
  }
  ProgramTone(in, frequency);
  Speaker(in, true);
  s.ticks_left = static_cast<uint16_t>(FastTicks(units));
}

bool QueueFull(const SoundEngine& s) { return (s.tail + 1) % SoundEngine::kSlots == s.head; }

void Enqueue(Interpreter& in, uint16_t frequency, uint16_t units, bool counted) {
  SoundEngine& s = in.events.sound;
  s.queue[s.tail] = NoteSlot{units, frequency, static_cast<uint16_t>(counted ? 0xFF00 : 0)};
  s.tail = static_cast<uint8_t>((s.tail + 1) % SoundEngine::kSlots);
  s.note_waiting = true;
  if (counted) ++s.note_count;
}

// The note that was sounding has run out.
void NoteEnd(Interpreter& in) {
  SoundEngine& s = in.events.sound;
  s.note_waiting = false;
  if (s.head == s.tail) {
    Speaker(in, false);
    s.foreground_playing = false;
    s.background_active = false;
    SetTickRate(in, 0);
    s.fast_divider = 0;
    return;
  }
  NoteSlot slot = s.queue[s.head];
  s.head = static_cast<uint8_t>((s.head + 1) % SoundEngine::kSlots);
  if ((slot.flags >> 8) == 0xFF) {
    if (s.play_trap_armed && s.note_count <= s.play_threshold) {
      s.play_event = true;
      in.event_flag.fetch_or(platform::kWakeTimer, std::memory_order_relaxed);
    }
    if (s.note_count != 0) --s.note_count;
  }
  ProgramTone(in, slot.frequency);
  s.ticks_left = static_cast<uint16_t>(FastTicks(slot.duration));
}

// One timer interrupt.
void TimerTick(Interpreter& in) {
  SoundEngine& s = in.events.sound;
  if (s.ticks_left != 0 && --s.ticks_left == 0) NoteEnd(in);
  if (s.fast_divider != 0) {
    if (--s.fast_divider != 0) return;
    s.fast_divider = 16;
  }
  screen::GraphicsCursorTick(in);
  IntervalTick(in);
}

// Waits, tick by tick, until `done` holds; Break stops the program.
template <typename Done>
void WaitFor(Interpreter& in, Done done) {
  for (;;) {
    CatchUpTimer(in);
    if (done()) return;
    if (console::KeyboardPoll(in)) core::BreakStop(in);
    HostSound& h = Host(in);
    h.clock.SleepUntil(h.ticked + in.events.timer.Channel0Divisor());
  }
}

// The port writes a program makes (OUT) land at the time they are made.
void MapTimerPorts(Interpreter& in) {
  auto reader = [&in](uint16_t port) { return in.events.timer.In(port); };
  auto writer = [&in](uint16_t port, uint8_t value) {
    HostSound& h = Host(in);
    CatchUpTimer(in);
    uint32_t before = in.events.timer.Channel0Divisor();
    in.events.timer.Out(port, value);
    OpenCardWhenSounding(in);
    if (port == 0x40 && in.events.timer.Channel0Divisor() != before) RestartTick(in, h);
    h.ticker.SetPeriod(NeedsTicks(in) ? in.events.timer.Channel0Divisor() : 0);
  };
  in.ports.Unmap(0x40, 0x43);
  in.ports.Unmap(0x61, 0x61);
  in.ports.Map(0x40, 0x43, reader, writer);
  in.ports.Map(0x61, 0x61, reader, writer);
}

}  // namespace

void StartSound(Interpreter& in) { MapTimerPorts(in); }

bool ConfigureAudio(Interpreter& in, const AudioSettings& settings, std::string& error) {
  EventState& ev = in.events;
  ev.host.reset();
  ev.audio = settings;
  // The file starts now, so that a bad path is reported before anything runs.
  if (!settings.wav_path.empty() && !Host(in).audio.OpenFile(settings.wav_path, error)) {
    ev.host.reset();
    return false;
  }
  return true;
}

void ShutdownSound(Interpreter& in) {
  EventState& ev = in.events;
  if (!ev.host) return;
  CatchUpTimer(in);
  Speaker(in, false);
  // What sounded until now is rendered; the file ends here.
  RestartTick(in, *ev.host);
  ev.host->audio.Close();
  ev.host.reset();
}

void CatchUpTimer(Interpreter& in) {
  EventState& ev = in.events;
  if (!ev.host) return;
  HostSound& h = *ev.host;
  if (h.in_tick) return;
  h.in_tick = true;
  uint64_t now = h.clock.Now();
  if (now - h.ticked > kLongestCatchUp) h.ticked = now - kLongestCatchUp;
  for (;;) {
    uint32_t divisor = ev.timer.Channel0Divisor();
    if (h.ticked + divisor > now) break;
    h.ticked += divisor;
    RenderSpan(in, h, divisor, now - h.ticked);
    TimerTick(in);
  }
  h.in_tick = false;
  h.ticker.SetPeriod(NeedsTicks(in) ? ev.timer.Channel0Divisor() : 0);
}

void WantTicks(Interpreter& in) {
  HostSound& h = Host(in);
  CatchUpTimer(in);
  h.ticker.SetPeriod(NeedsTicks(in) ? in.events.timer.Channel0Divisor() : 0);
}

bool SoundPlay(Interpreter& in, uint8_t mode, uint16_t frequency, uint16_t units, bool counted) {
  SoundEngine& s = in.events.sound;
  HostSound& h = Host(in);
  CatchUpTimer(in);
  if (!s.channel2_programmed) {
    in.events.timer.Out(kTimerControl, 0xB6);
    s.channel2_programmed = true;
  }
  if (mode == kStopSound) {
    Speaker(in, false);
    s.foreground_playing = false;
    s.note_waiting = false;
    // A foreground note left waiting (Break came during its wait) goes too.
    s.background_active = false;
    s.note_count = 0;
    s.head = s.tail;
    // The silenced note ends at the next tick: a note that follows would
    // otherwise wait out the rest of one nobody hears.
    if (s.ticks_left > 1) s.ticks_left = 1;
    return true;
  }
  if (frequency == 0) frequency = 32767;
  if (frequency < 37 || frequency > 32767) return false;
  if (units == 0) units = 1;
  if (mode == kBackground) {
    if (!s.background_active) {
      s.head = s.tail;
      StartNote(in, frequency, units);
      s.background_active = true;
    } else {
      WaitFor(in, [&s] { return !QueueFull(s); });
      Enqueue(in, frequency, units, counted);
    }
  } else {
    WaitFor(in, [&s] { return !s.background_active; });
    if (s.ticks_left == 0) {
      s.head = s.tail;
      StartNote(in, frequency, units);
      s.foreground_playing = true;
    } else {
      Enqueue(in, frequency, units, counted);
      s.foreground_playing = true;
      WaitFor(in, [&s] { return !s.note_waiting; });
    }
  }
  h.ticker.SetPeriod(NeedsTicks(in) ? in.events.timer.Channel0Divisor() : 0);
  return true;
}

void SoundStopAll(Interpreter& in) {
  if (!in.events.host) return;  // nothing ever sounded
  SoundPlay(in, kStopSound, 0, 0, false);
}

int16_t PlayControl(Interpreter& in, uint8_t op, uint16_t value) {
  SoundEngine& s = in.events.sound;
  CatchUpTimer(in);
  switch (op) {
    case 0: {
      bool was = s.play_event;
      s.play_event = false;
      return was ? -1 : 0;
    }
    case 1: return static_cast<int16_t>(s.note_count);
    case 2:
      if (value > 32) return 0;
      s.play_threshold = value;
      return -1;
    case 0xFE: s.play_trap_armed = true; return 0;
    case 0xFF: s.play_trap_armed = false; return 0;
    default: return 0;
  }
}

void MusicReset(Interpreter& in) {
  in.events.music = MusicState{};
  SoundStopAll(in);
}

}  // namespace zz::sound_events
