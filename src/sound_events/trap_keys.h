// Key trapping at keyboard level: the table of trap keys (function keys,
// cursor keys, six user-defined keys 15-20), the keyboard interrupt's check
// of an arriving key, KEY(n) ON/OFF/STOP and KEY n, string for n 15-20.
// The keyboard layer calls CheckTrapKey before it buffers a key; the KEY
// statement hands its "(" form and its definitions of keys 15-20 here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

// Entered after KEY with the text pointer on "(".
void StatementKeyTrap(Interpreter& in);

// KEY n, string for n other than 1..10: entered after the ",", with the text
// pointer on the string expression. Keys 15-20 become trap keys; anything
// else is "Illegal function call".
void StatementKeyDefinition(Interpreter& in, unsigned n);
// The definition itself: 0 bytes clear it, 2 bytes are the shift mask and
// the scan code; anything else is "Illegal function call".
void DefineTrapKey(Interpreter& in, unsigned n, const uint8_t* text, size_t length);

// The keyboard interrupt's check: true when the key (character, scan code,
// BIOS shift state) is an enabled trap key and was taken as its event.
bool CheckTrapKey(Interpreter& in, uint8_t ascii, uint8_t scan, uint8_t shift);

// The events the keyboard level has seen, given to the trap records (poll).
void TakeKeyTrapEvents(Interpreter& in);
// Keys 1-20 disabled at keyboard level (trap reset).
void ResetKeyEnables(Interpreter& in);

}  // namespace zz::sound_events
