// The one entry the trap sources outside this subsystem use (the serial
// driver for COM(n)): an event for a source's trap record. Call it on the
// interpreter's thread (from a poll), never from a host thread. It does
// nothing in direct mode or for a trap that is not ON; a STOPPED trap
// remembers the event.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

enum class TrapSource : unsigned char {
  Pen,     // index ignored
  Key,     // 1..20
  Com,     // 1..4
  Strig,   // button 0..3
  Timer,   // index ignored
  Play,    // index ignored
};

void TrapFire(Interpreter& in, TrapSource source, unsigned index);

}  // namespace zz::sound_events
