// What the keyboard layer asks of event trapping: KEY(n) ON/OFF/STOP, and
// whether an arriving key is a trap key that the interrupt keeps.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

// Entered after KEY with the text pointer on "(".
void StatementKeyTrap(Interpreter& in);

// The keyboard interrupt's check: true when the key (character, scan code,
// BIOS shift state) is an enabled trap key and was taken as its event.
bool CheckTrapKey(Interpreter& in, uint8_t ascii, uint8_t scan, uint8_t shift);

}  // namespace zz::sound_events
