// The keyboard as programs read it: INKEY$, the raw key of INPUT$ from the
// console, and the KYBD: device's reads and tests. Called by the evaluator's
// function table and the console devices of the stream layer.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::console {

// INKEY$: entered after the token; the result in the Accumulator.
void FunctionInkey(Interpreter& in);

// One character of INPUT$ from the console: waits for a key; a special key
// gives 0 (a typed 0xFE and 0xFF themselves), Ctrl-C is Break.
uint8_t ReadConsoleCharacter(Interpreter& in);

// A KYBD: file's read: a special key gives its prefix now and its code at
// the next read; function keys that typed nothing are skipped. -1 at a
// plain Ctrl-Z, the end of the data.
int ReadKeyboardFileCharacter(Interpreter& in);

// What waits on the keyboard without taking it: -1 nothing (only when
// `wait` is false), 26 a plain Ctrl-Z, otherwise 1.
int PeekKeyboard(Interpreter& in, bool wait);

}  // namespace zz::console
