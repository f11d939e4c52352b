// The sound engine's queue as PLAY, SOUND and BEEP fill it, the WAV file of
// what the speaker plays, and the trap records, the ON TIMER countdown and
// the keyboard level of key trapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "core_fixture.h"
#include "sound_events/event_traps.h"
#include "sound_events/sound_engine.h"
#include "sound_events/trap_keys.h"
#include "vars/variables.h"

namespace zz::testing {
namespace {

using sound_events::TrapOp;

struct Entry {
  uint16_t frequency;
  uint16_t units;
  bool counted;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.frequency << ", " << e.units << (e.counted ? ", counted}" : ", gap}");
}

class SoundTest : public CoreFixture {
 protected:
  std::vector<Entry> Queue() {
    const sound_events::SoundEngine& s = in->events.sound;
    std::vector<Entry> out;
    for (unsigned i = s.head; i != s.tail; i = (i + 1) % sound_events::SoundEngine::kSlots) {
      const sound_events::NoteSlot& n = s.queue[i];
      out.push_back({n.frequency, n.duration, (n.flags >> 8) == 0xFF});
    }
    return out;
  }
};

// Each statement runs after a legato whole note at tempo 32 has started in
// the background (7.5 s): everything it plays waits in the queue.
TEST_F(SoundTest, BackgroundQueueHoldsEachNoteAndItsGap) {
  constexpr uint16_t kRest = 32767;
  struct Case {
    const char* statement;
    std::vector<Entry> queue;
  };
  const Case cases[] = {
      {"PLAY \"C\"", {{1047, 175, true}, {kRest, 25, false}}},
      {"PLAY \"MLC\"", {{1047, 200, true}}},
      {"PLAY \"MSC\"", {{1047, 150, true}, {kRest, 50, false}}},
      {"PLAY \"C.\"", {{1047, 262, true}, {kRest, 37, false}}},
      {"PLAY \"C..\"", {{1047, 306, true}, {kRest, 43, false}}},
      {"PLAY \"L8C\"", {{1047, 87, true}, {kRest, 12, false}}},
      {"PLAY \"C8\"", {{1047, 87, true}, {kRest, 12, false}}},
      {"PLAY \"T255L64C\"", {{1047, 4, true}}},
      {"PLAY \"T32L1C\"", {{1047, 2625, true}, {kRest, 375, false}}},
      {"PLAY \"O6B\"", {{7902, 175, true}, {kRest, 25, false}}},
      {"PLAY \"O0C\"", {{65, 175, true}, {kRest, 25, false}}},
      {"PLAY \"<C\"", {{523, 175, true}, {kRest, 25, false}}},
      {"PLAY \"C#\"", {{1109, 175, true}, {kRest, 25, false}}},
      {"PLAY \"E-\"", {{1245, 175, true}, {kRest, 25, false}}},
      {"PLAY \"N0\"", {{kRest, 200, true}}},
      {"PLAY \"N1N84\"", {{65, 175, true}, {kRest, 25, false}, {7902, 175, true}, {kRest, 25, false}}},
      {"PLAY \"P4P0P8.\"", {{kRest, 200, true}, {kRest, 150, true}}},
      {"A$=\"L8C\": PLAY \"X\"+VARPTR$(A$)+\"D\"",
       {{1047, 87, true}, {kRest, 12, false}, {1175, 87, true}, {kRest, 12, false}}},
      {"Z%=6: PLAY \"O=Z%;C\"", {{4186, 175, true}, {kRest, 25, false}}},
      {"SOUND 440, 1", {{440, 22, true}}},
      {"SOUND 0, 2", {{kRest, 44, true}}},
      {"SOUND 440, 10000", {{440, 65535, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(Enter("PLAY \"MBT32L1O4MLC T120L4MN\""), 0);
    ASSERT_TRUE(in->events.sound.background_active);
    ASSERT_EQ(Queue(), std::vector<Entry>{});
    Enter(c.statement);
    EXPECT_EQ(Queue(), c.queue);
    Enter("SOUND 1000, 0");
    EXPECT_EQ(Queue(), std::vector<Entry>{});
    EXPECT_FALSE(in->events.sound.background_active);
  }
}

TEST_F(SoundTest, MusicResetRestoresThePlaySettings) {
  Enter("PLAY \"MBT200L16O2MS\"");
  Enter("CLEAR");
  const sound_events::MusicState& m = in->events.music;
  EXPECT_EQ(m.tempo, 120);
  EXPECT_EQ(m.length, 4);
  EXPECT_EQ(m.octave, 4);
  EXPECT_EQ(m.articulation, 3);
  EXPECT_EQ(m.mode, sound_events::kForeground);
}

// The speaker's ports as a program's OUT sees them drive the same tone.
TEST_F(SoundTest, TimerPortsTakeTheToneDivisor) {
  in->ports.Out(0x43, 0xB6);
  in->ports.Out(0x42, 0xA9);
  in->ports.Out(0x42, 0x04);
  in->ports.Out(0x61, in->ports.In(0x61) | 3);
  EXPECT_EQ(in->events.timer.Channel2Divisor(), 0x04A9u);
  EXPECT_TRUE(in->events.timer.SpeakerSounding());
  in->ports.Out(0x61, in->ports.In(0x61) & 0xFC);
  EXPECT_FALSE(in->events.timer.SpeakerSounding());
}

// --- the WAV file ---

struct Segment {
  size_t start, length, crossings;
};

std::vector<int16_t> ReadWav(const std::string& path, uint32_t& rate) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(bytes[22], 1);   // mono
  EXPECT_EQ(bytes[34], 16);  // 16-bit
  rate = u32(24);
  EXPECT_EQ(u32(40), bytes.size() - 44);  // the header was completed
  EXPECT_EQ(u32(4), bytes.size() - 8);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
  return samples;
}

// Stretches of sound separated by at least `quiet` silent samples.
std::vector<Segment> Segments(const std::vector<int16_t>& s, size_t quiet) {
  std::vector<Segment> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::abs(s[i]) < 200) ++i;
    if (i == s.size()) break;
    Segment seg{i, 0, 0};
    size_t last_loud = i, silent = 0;
    int sign = s[i] > 0 ? 1 : -1;
    for (; i < s.size() && silent < quiet; ++i) {
      if (std::abs(s[i]) < 200) {
        ++silent;
        continue;
      }
      silent = 0;
      last_loud = i;
      int now = s[i] > 0 ? 1 : -1;
      if (now != sign) ++seg.crossings;
      sign = now;
    }
    seg.length = last_loud + 1 - seg.start;
    out.push_back(seg);
  }
  return out;
}

TEST_F(SoundTest, WavFileHoldsEachNoteAtItsPitchAndLength) {
  char name[] = "/tmp/zz_wav_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  sound_events::AudioSettings settings;
  settings.wav_path = name;
  settings.device = false;
  std::string error;
  ASSERT_TRUE(sound_events::ConfigureAudio(*in, settings, error)) << error;
  // Eighths at 120 (100 units: 87 sounding, 12 of gap), then a half second
  // of SOUND 440 (9 ticks = 198 units) after a rest.
  ASSERT_EQ(Enter("PLAY \"T120L8O4CEGA\": SOUND 0, 9: SOUND 440, 9: SOUND 0, 2"), 0);
  sound_events::ShutdownSound(*in);
  uint32_t rate = 0;
  std::vector<int16_t> samples = ReadWav(name, rate);
  std::remove(name);
  ASSERT_EQ(rate, 44100u);

  struct Note {
    double frequency;
    double seconds;
  };
  // A note of u units lasts ((u * 250 + 167) div 333) + 1 ticks of 1/300 s.
  auto ticks = [](unsigned u) { return ((u * 250 + 167) / 333 + 1) / 300.0; };
  const Note expected[] = {{1047, ticks(87)}, {1319, ticks(87)}, {1568, ticks(87)}, {1760, ticks(87)}, {440, ticks(198)}};
  std::vector<Segment> segments = Segments(samples, 200);
  ASSERT_EQ(segments.size(), std::size(expected));
  for (size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    double seconds = segments[i].length / 44100.0;
    EXPECT_NEAR(seconds, expected[i].seconds, 0.005);
    double frequency = segments[i].crossings / 2.0 / seconds;
    EXPECT_NEAR(frequency, expected[i].frequency, expected[i].frequency * 0.01);
  }
  // The gaps: 12 units after each note, the rest before the SOUND.
  for (size_t i = 0; i + 2 < segments.size(); ++i) {
    double gap = (segments[i + 1].start - segments[i].start - segments[i].length) / 44100.0;
    EXPECT_NEAR(gap, ticks(12), 0.005);
  }
  double rest = (segments[4].start - segments[3].start - segments[3].length) / 44100.0;
  EXPECT_NEAR(rest, ticks(12) + ticks(198), 0.005);
}

// --- trap records ---

TEST_F(SoundTest, TrapRecordOperationsKeepThePendingCount) {
  struct Step {
    TrapOp op;
    uint8_t flags;
    uint16_t pending;
  };
  const std::vector<std::vector<Step>> sequences = {
      // ON, an event, STOP while pending, re-armed, taken, OFF.
      {{TrapOp::On, 1, 0}, {TrapOp::Event, 5, 1}, {TrapOp::Stop, 7, 0}, {TrapOp::Rearm, 5, 1},
       {TrapOp::Take, 1, 0}, {TrapOp::Off, 0, 0}},
      // An event while OFF is lost; one while STOPPED is kept for ON.
      {{TrapOp::Event, 0, 0}, {TrapOp::On, 1, 0}, {TrapOp::Stop, 3, 0}, {TrapOp::Event, 7, 0},
       {TrapOp::On, 5, 1}, {TrapOp::On, 5, 1}, {TrapOp::Off, 0, 0}, {TrapOp::Take, 0, 0}},
      // OFF forgets a remembered event.
      {{TrapOp::On, 1, 0}, {TrapOp::Stop, 3, 0}, {TrapOp::Event, 7, 0}, {TrapOp::Off, 0, 0},
       {TrapOp::On, 1, 0}, {TrapOp::Rearm, 1, 0}},
  };
  for (const auto& steps : sequences) {
    for (unsigned record : {0u, 15u, 30u}) {
      for (const Step& s : steps) {
        sound_events::TrapRecordOp(*in, record, s.op);
        EXPECT_EQ(sound_events::TrapFlags(*in, record), s.flags) << "record " << record;
        EXPECT_EQ(in->exec.pending_trap_count, s.pending) << "record " << record;
      }
    }
  }
}

TEST_F(SoundTest, IntervalSecondsTakeNineteenAndEighteenTicks) {
  for (auto [interval, fires] : std::vector<std::pair<const char*, std::vector<int>>>{
           {"1", {19, 38, 57, 76, 94, 113, 132, 151, 169}}, {"2", {38, 76, 113, 151}}}) {
    Enter(std::string("ON TIMER(") + interval + ") GOSUB 0");
    in->events.interval.counting = true;
    std::vector<int> seen;
    for (int tick = 1; tick <= 170; ++tick) {
      sound_events::IntervalTick(*in);
      if (in->events.interval.fired == 0xFFFF) {
        seen.push_back(tick);
        in->events.interval.fired = 0;
      }
    }
    EXPECT_EQ(seen, fires) << "ON TIMER(" << interval << ")";
  }
}

// --- the keyboard level ---

TEST_F(SoundTest, TrapKeysMatchScanCodeAndShiftState) {
  Enter("KEY 15, CHR$(4)+CHR$(30)");   // Ctrl+A, exactly
  Enter("KEY 16, CHR$(1)+CHR$(30)");   // either Shift with A
  Enter("KEY 17, CHR$(0)+CHR$(59)");   // plain F1, shadowed by key 1
  Enter("KEY 18, CHR$(8)+CHR$(31)");   // Alt+S, not enabled
  Enter("KEY 19, CHR$(8)+CHR$(31)");   // Alt+S again, enabled
  sound_events::KeyTraps& k = in->events.keys;
  for (unsigned n : {15u, 16u, 17u, 19u}) k.table[n + 2] |= sound_events::KeyTraps::kEnabled;
  struct Case {
    uint8_t scan, shift;
    bool taken;
    int key;  // whose event, 0 for none
  };
  const Case cases[] = {
      {0x1E, 0x04, true, 15}, {0x1E, 0x84, true, 15},  // Insert does not count
      {0x1E, 0x44, false, 0},                          // Caps Lock does
      {0x1E, 0x02, true, 16}, {0x1E, 0x01, true, 16}, {0x1E, 0x00, false, 0},
      {0x3B, 0x00, false, 0},  // F1's own entry is not enabled and ends the search
      {0x1F, 0x08, true, 19},  // a disabled exact entry lets the search go on
  };
  in->CurrentLine() = 10;  // as while a program runs
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scan " << int(c.scan) << " shift " << int(c.shift));
    EXPECT_EQ(sound_events::CheckTrapKey(*in, 0, c.scan, c.shift), c.taken);
    for (unsigned n = 1; n <= 20; ++n) {
      bool occurred = (k.table[n + 2] & sound_events::KeyTraps::kOccurred) != 0;
      EXPECT_EQ(occurred, static_cast<int>(n) == c.key) << "key " << n;
      k.table[n + 2] &= static_cast<uint8_t>(~sound_events::KeyTraps::kOccurred);
    }
  }
  in->CurrentLine() = core::kDirectModeLine;
  EXPECT_FALSE(sound_events::CheckTrapKey(*in, 1, 0x1E, 0x04));  // no trap keys in direct mode
}

}  // namespace
}  // namespace zz::testing

namespace zz::testing {
namespace {

// A frontend with a game controller and a mouse the test moves.
class PointerFrontend : public platform::Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close() override {}
  void Suspend() override {}
  void Resume() override {}
  void Refresh(const platform::AddressSpace&, bool) override {}
  void TakeKeys(std::vector<platform::HostKey>&) override {}
  void WaitForInput(int) override {}
  void SetWakeFlag(std::atomic<uint8_t>*) override {}
  void ReadPointers(platform::PointerState& s) override {
    s = state;
    state.pressed = 0;
  }
  platform::PointerState state;
};

class PointerTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    in->frontend = &frontend;
  }
  void TearDown() override { in->frontend = nullptr; }
  // A function's value, through a variable.
  int Value(const std::string& expression) {
    Enter("V%=" + expression);
    vars::StoredName name;
    name.first = 'V';
    name.type = 2;
    return static_cast<int16_t>(in->ReadWord(vars::PeekSimple(*in, name)));
  }
  PointerFrontend frontend;
};

TEST_F(PointerTest, StrigReportsButtonsHeldAndPressed) {
  frontend.state.joystick_present = true;
  EXPECT_EQ(Value("STRIG(0)"), 0);
  frontend.state.buttons = 0x01;
  frontend.state.pressed = 0x01;
  EXPECT_EQ(Value("STRIG(1)"), -1);  // held now
  EXPECT_EQ(Value("STRIG(0)"), -1);  // pressed since the last read, once
  EXPECT_EQ(Value("STRIG(0)"), 0);
  EXPECT_EQ(Value("STRIG(3)"), 0);
  frontend.state.buttons = 0;
  EXPECT_EQ(Value("STRIG(1)"), 0);
  frontend.state.pressed = 0x02;
  EXPECT_EQ(Value("STRIG(2)"), -1);  // button 1
}

TEST_F(PointerTest, StickGivesTheControllersPosition) {
  // (Without a controller and with the pointing device off it is an
  // error: the trap_errors program shows it.)
  frontend.state.joystick_present = true;
  frontend.state.stick[0] = 17;
  frontend.state.stick[1] = 200;
  frontend.state.stick[3] = 99;
  EXPECT_EQ(Value("STICK(0)"), 17);
  EXPECT_EQ(Value("STICK(1)"), 200);
  EXPECT_EQ(Value("STICK(3)"), 99);
}

TEST_F(PointerTest, PenFollowsTheMouse) {
  frontend.state.pen_present = true;
  frontend.state.pen_x = 100;
  frontend.state.pen_y = 50;
  EXPECT_EQ(Value("PEN(0)"), 0);
  EXPECT_EQ(Value("PEN(3)"), 0);
  frontend.state.pen_down = true;
  EXPECT_EQ(Value("PEN(3)"), -1);
  frontend.state.pen_x = 120;
  frontend.state.pen_y = 60;
  EXPECT_EQ(Value("PEN(0)"), -1);  // the press, once
  EXPECT_EQ(Value("PEN(0)"), 0);
  EXPECT_EQ(Value("PEN(1)"), 100);
  EXPECT_EQ(Value("PEN(2)"), 50);
  EXPECT_EQ(Value("PEN(4)"), 120);
  EXPECT_EQ(Value("PEN(5)"), 60);
  EXPECT_EQ(Value("PEN(6)"), 50 / 8 + 1);
  EXPECT_EQ(Value("PEN(7)"), 100 / 8 + 1);
  EXPECT_EQ(Value("PEN(8)"), 60 / 8 + 1);
  EXPECT_EQ(Value("PEN(9)"), 120 / 8 + 1);
}

}  // namespace
}  // namespace zz::testing
