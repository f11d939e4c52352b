// Keys typed at a terminal, as ncurses reports them (characters, key codes,
// the xterm modifier keys by their extended names such as kLFT5), turned
// into the PC's keys. An Esc prefix is Alt; Ctrl+C and the terminal's own
// interrupt character are Break. Used by the terminal frontend on the
// interpreter's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend.h"
#include "platform/pc_keys.h"

struct _win_st;  // ncurses' WINDOW

namespace zz::platform {

class TerminalKeyDecoder {
 public:
  // `interrupt_character`: the terminal's interrupt key as the user set it
  // (VINTR), also Break; 0 for none beyond Ctrl+C.
  explicit TerminalKeyDecoder(uint8_t interrupt_character = 3)
      : interrupt_character_(interrupt_character) {}

  // Takes every key ncurses has waiting for `window` (keypad on, no delay)
  // and appends the PC keys. `resized` is set when the terminal reported a
  // new size.
  void ReadAll(_win_st* window, std::vector<HostKey>& keys, bool& resized);

  // The PC key of one ncurses key code (get_wch's KEY_CODE_YES result).
  // False for codes that stand for no PC key.
  static bool FromKeyCode(int code, PcKey& key, uint8_t& modifiers);

  // Teaches the current ncurses screen the sequences its terminfo entry
  // lacks but terminals send anyway: the cursor and function keys with
  // xterm's modifier parameter (ESC [ 1 ; 5 D for Ctrl+Left), made from the
  // entry's own plain key sequences, and the other of the two cursor-key
  // forms (ESC O A / ESC [ A). Call after keypad() on the screen.
  static void LearnMissingKeys();

 private:
  void AddCharacter(uint32_t character, uint8_t modifiers, std::vector<HostKey>& keys);
  void Add(HostKey key, std::vector<HostKey>& keys);

  uint8_t interrupt_character_;
  // The Ins key toggles the BIOS insert state, which every key then carries.
  bool insert_on_ = false;
};

}  // namespace zz::platform
