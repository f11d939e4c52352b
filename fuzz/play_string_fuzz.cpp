// Arbitrary music strings for PLAY, with a string variable for X to name
// (by name or by VARPTR$ bytes that may be forged) and numeric variables
// for "=". Notes take no time here: the engine's clock jumps over every
// wait. Beyond "no crash, nothing read outside the DataArea" it checks that
// the statement leaves the interpreter stack where it found it and the
// sound engine's state in its ranges.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"
#include "sound_events/sound_engine.h"
#include "vars/string_space.h"
#include "vars/variables.h"
#include "fuzz_support.h"

namespace {

using zz::fuzz::Check;

void Enter(zz::Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  } catch (const zz::ExitInterpreter&) {
  }
}

// Fills the string variable `letter`$ (made as SPACE$(n) first) with bytes.
void SetString(zz::Interpreter& in, char letter, const uint8_t* bytes, size_t n) {
  Enter(in, std::string(1, letter) + "$=SPACE$(" + std::to_string(n) + ")");
  zz::vars::StoredName stored;
  stored.first = static_cast<uint8_t>(letter);
  stored.type = 3;
  uint16_t at = zz::vars::PeekSimple(in, stored);
  Check(at != 0);
  zz::vars::StringDescriptor s = zz::vars::ReadDescriptor(in, at);
  Check(s.length == n);
  for (size_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(s.address + i)] = bytes[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  zz::platform::MemoryHostIo host;
  zz::Interpreter in(host);
  zz::sound_events::AudioSettings settings;
  settings.device = false;
  settings.instant_time = true;
  std::string error;
  Check(zz::sound_events::ConfigureAudio(in, settings, error));
  zz::core::Startup(in, {});
  // The first byte splits the rest: the substring for X, then the string.
  size_t split = std::min<size_t>(data[0], size - 1);
  size_t sub = std::min<size_t>(split, 255);
  size_t main = std::min<size_t>(size - 1 - split, 255);
  Enter(in, "Z%=3: T=120: L#=8");
  SetString(in, 'A', data + 1, sub);
  SetString(in, 'P', data + 1 + split, main);
  uint16_t stack = in.exec.stack_pointer;
  Enter(in, "PLAY P$");
  Check(in.exec.stack_pointer == stack);
  const zz::sound_events::MusicState& m = in.events.music;
  Check(m.octave <= 6 && m.length >= 1 && m.length <= 64 && m.tempo >= 32);
  Check(m.articulation >= 1 && m.articulation <= 3 && m.mode <= 1);
  const zz::sound_events::SoundEngine& s = in.events.sound;
  Check(s.head < 32 && s.tail < 32 && s.note_count <= 31);
  return 0;
}
