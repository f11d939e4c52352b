// Walking tokenised text item by item: a numeric constant or a two-byte
// token is one item, and strings, REM text and DATA items are raw bytes in
// which nothing but their own end counts. Used wherever text is skipped
// rather than run: relinking, REM/ELSE/DATA, IF, the loop scans, RENUM.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// Size of the constant that starts with token byte b, or 0 if b starts none.
uint8_t ConstantSize(uint8_t b);

class TextScanner {
 public:
  enum class Mode : uint8_t {
    Code,         // tokens and constants
    Quote,        // inside a string in code
    DataQuote,    // inside a string in a DATA statement
    Rem,          // the rest of the line is raw
    Data,         // DATA items up to a ":" outside quotes
  };

  TextScanner(const Interpreter& in, uint16_t position, Mode mode = Mode::Code);

  uint16_t position() const { return pos_; }
  Mode mode() const { return mode_; }
  uint8_t byte() const { return data_[pos_]; }
  bool AtLineEnd() const { return data_[pos_] == 0; }
  // A ":" that separates statements, or the line end.
  bool AtStatementEnd() const {
    return data_[pos_] == 0 || (data_[pos_] == ':' && (mode_ == Mode::Code || mode_ == Mode::Data));
  }
  // Steps over the current item. Never steps over the line end.
  void Advance();

 private:
  const uint8_t* data_;
  uint16_t pos_;
  Mode mode_;
};

// The terminator of the line whose text (or a code position in it) is at p.
uint16_t SkipToLineEnd(const Interpreter& in, uint16_t p, TextScanner::Mode mode = TextScanner::Mode::Code);
// The ":" or terminator that ends the statement at p.
uint16_t SkipStatement(const Interpreter& in, uint16_t p, TextScanner::Mode mode = TextScanner::Mode::Code);

}  // namespace zz::core
