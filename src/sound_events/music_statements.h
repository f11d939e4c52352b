// BEEP, SOUND and PLAY (the music string language), the functions PLAY(n)
// and VARPTR$, and the music string reader that PLAY (and DRAW) read their
// strings with. Called from the dispatch tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

void StatementBeep(Interpreter& in);
void StatementSound(Interpreter& in);
void StatementPlay(Interpreter& in);
// PLAY(n), entered after the token.
void FunctionPlay(Interpreter& in);

// Reads a music string: blanks skipped, lower case as upper, X substrings
// (suspended strings take room on the interpreter stack), numbers with
// "+", "-", "=" variable references and up to five digits.
class MusicReader {
 public:
  MusicReader(Interpreter& in, std::string text);
  ~MusicReader();
  MusicReader(const MusicReader&) = delete;
  MusicReader& operator=(const MusicReader&) = delete;

  // The next command character (consumed); false when every string ended.
  bool NextCommand(uint8_t& c);
  // The next character of the current string without consuming it; false
  // at its end.
  bool Peek(uint8_t& c);
  // The byte right after the last one taken, as it is (no blank skipped).
  bool PeekRaw(uint8_t& c) const;
  void Skip();  // consumes what Peek or PeekRaw gave
  bool AtStringEnd();

  // A command's number when one follows (not at the end, not a letter).
  bool NumberFollows();
  // Step 4: a signed number, "=" reference, or digits.
  int32_t ReadNumber();
  // Up to five plain digits, ended by ";" (taken) or any other character.
  int32_t ReadDigits();
  // "X" reference: the string variable's text read next, the current one
  // suspended.
  void EnterSubstring();

 private:
  struct Frame {
    std::string text;
    size_t position = 0;
  };
  // The variable a reference names: its value's address and type.
  struct Reference {
    uint16_t address = 0;  // 0: a variable that does not exist
    uint8_t type = 0;
  };
  Reference ReadReference();
  void DropFinished();

  Interpreter& in_;
  std::vector<Frame> frames_;
  uint16_t saved_stack_;
};

}  // namespace zz::sound_events
