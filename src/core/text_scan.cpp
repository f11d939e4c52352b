/*
 * Steps through tokenised text one item at a time, so that value bytes inside constants are not
 * taken for tokens or terminators. TextScanner holds a position and a mode, Advance changes both,
 * and the two skip functions repeat it until their end test holds. No length is passed: the zero
 * terminator alone stops a scan.
 */
#include "core/text_scan.h"

#include "core/interpreter.h"

namespace zz::core {

// The size counts the token byte itself, so an integer is 3: token plus word.
uint8_t ConstantSize(uint8_t b) {
  switch (b) {
    case token::kOctal:
    case token::kHex:
    case token::kLinePointer:
    case token::kLineNumber:
    case token::kInteger:
      return 3;
    case token::kByteInteger:
      return 2;
    case token::kSingle:
      return 5;
    case token::kDouble:
      return 9;
    default:
      return (b >= token::kSmallIntegerBase && b <= 0x1B) ? 1 : 0;
  }
}

TextScanner::TextScanner(const Interpreter& in, uint16_t position, Mode mode)
    : data_(in.data), pos_(position), mode_(mode) {}

void TextScanner::Advance() {
  uint8_t b = data_[pos_];
  if (b == 0) return;
  switch (mode_) {
    case Mode::Code: {
      if (b == '"') {
        mode_ = Mode::Quote;
        ++pos_;
        return;
      }
      // A constant is stepped over whole because its value may contain zeros: 256 is stored as 00
      // 01, and that 00 would look like a line end.
      uint8_t size = ConstantSize(b);
      if (size != 0) {
        pos_ = static_cast<uint16_t>(pos_ + size);
        return;
      }
      if (b == token::kPrefixFF || b == token::kPrefixFE || b == token::kPrefixFD) {
        // A prefix before the terminator (only in damaged text) stops there.
        pos_ = static_cast<uint16_t>(pos_ + (data_[static_cast<uint16_t>(pos_ + 1)] == 0 ? 1 : 2));
        return;
      }
      if (b == token::kRem) mode_ = Mode::Rem;
      if (b == token::kData) mode_ = Mode::Data;
      ++pos_;
      return;
    }
    case Mode::Quote:
      if (b == '"') mode_ = Mode::Code;
      ++pos_;
      return;
    case Mode::DataQuote:
      if (b == '"') mode_ = Mode::Data;
      ++pos_;
      return;
    case Mode::Rem:
      ++pos_;
      return;
    case Mode::Data:
      if (b == '"') mode_ = Mode::DataQuote;
      if (b == ':') mode_ = Mode::Code;
      ++pos_;
      return;
  }
}

uint16_t SkipToLineEnd(const Interpreter& in, uint16_t p, TextScanner::Mode mode) {
  TextScanner s(in, p, mode);
  while (!s.AtLineEnd()) s.Advance();
  return s.position();
}

uint16_t SkipStatement(const Interpreter& in, uint16_t p, TextScanner::Mode mode) {
  // The test comes before the first step, so a position already on a separator is returned
  // unchanged.
  TextScanner s(in, p, mode);
  while (!s.AtStatementEnd()) s.Advance();
  return s.position();
}

}  // namespace zz::core
