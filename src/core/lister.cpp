/*
 * Turns one line of tokenised text back into readable text and leaves it in the line buffer.
 * ExpandLine runs a fresh Lister, whose Expand loop hands each byte to Plain, Constant or Token
 * according to the quote, REM and DATA flags and the byte's value. The three share spacing_, which
 * records what was written last, so that blanks appear just where words would otherwise run
 * together. The text is collected in a string first and copied to the buffer at the end.
 */
#include "core/lister.h"

#include <cstring>

#include "core/interpreter.h"
#include "core/keywords.h"
#include "core/program_store.h"
#include "core/text_scan.h"
#include "numeric/number_text.h"

namespace zz::core {

namespace {

// What the output ends with: None needs no blank after it, Alphanumeric needs one before a
// keyword, and Keyword needs one before a name, a number or another keyword. Thus PRINT, CHR$ and
// "(" give "PRINT CHR$(".
enum class Spacing { None, Alphanumeric, Keyword };

constexpr size_t kMaxListed = 255;

bool IsAlphanumeric(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

class Lister {
 public:
  explicit Lister(Interpreter& in) : in_(in) {}

  std::string Expand(uint16_t p) {
    for (;;) {
      uint8_t b = in_.data[p];
      if (b == 0 || out_.size() >= kMaxListed) break;
      // Tested before the DATA state, so a colon inside a quoted DATA item does not end the DATA
      // statement. data_ stays set and takes over again after the closing quote.
      if (quote_) {
        Plain(b);
        if (b == '"') quote_ = false;
        ++p;
        continue;
      }
      if (rem_) {
        // A comment typed with an apostrophe is stored as a colon, REM and the apostrophe token.
        // The colon and REM have already been written, so they are taken back: "X=1:REM" becomes
        // "X=1'". The position test limits this to an apostrophe directly after REM.
        if (b == token::kApostrophe && p == rem_token_end_ && EndsWith(":REM")) {
          out_.resize(out_.size() - 4);
          Put('\'');
          spacing_ = Spacing::None;
        } else {
          Plain(b);
        }
        ++p;
        continue;
      }
      if (data_) {
        if (b == '"') quote_ = true;
        if (b == ':') data_ = false;
        Plain(b);
        ++p;
        continue;
      }
      if (b == '"') {
        quote_ = true;
        Plain(b);
        ++p;
        continue;
      }
      uint8_t size = ConstantSize(b);
      if (size != 0) {
        Constant(p);
        // Steps over the whole constant, since its operand bytes can be zero or look like tokens
        // and must not be read as text.
        p = static_cast<uint16_t>(p + size);
        continue;
      }
      if (b >= 0x81) {
        p = Token(p);
        continue;
      }
      Plain(b);
      ++p;
    }
    if (out_.size() > kMaxListed) out_.resize(kMaxListed);
    return out_;
  }

 private:
  void Put(char c) {
    if (out_.size() < kMaxListed) out_.push_back(c);
  }
  void PutText(std::string_view s) {
    for (char c : s) Put(c);
  }
  bool EndsWith(std::string_view s) const {
    return out_.size() >= s.size() && out_.compare(out_.size() - s.size(), s.size(), s) == 0;
  }

  void Plain(uint8_t b) {
    bool alnum = IsAlphanumeric(b);
    if (alnum && spacing_ == Spacing::Keyword) Put(' ');
    Put(static_cast<char>(b));
    spacing_ = alnum ? Spacing::Alphanumeric : Spacing::None;
  }

  void Constant(uint16_t p) {
    uint8_t b = in_.data[p];
    uint16_t word = in_.ReadWord(static_cast<uint16_t>(p + 1));
    std::string text;
    switch (b) {
      case token::kOctal:
        text = "&O" + num::OctText(word);
        break;
      case token::kHex:
        text = "&H" + num::HexText(word);
        break;
      // The text holds an address here, so the number to show is looked up through it.
      case token::kLinePointer:
        text = num::UnsignedText(LineNumberOf(in_, static_cast<uint16_t>(word + 1)));
        break;
      case token::kLineNumber:
        text = num::UnsignedText(word);
        break;
      case token::kByteInteger:
        text = num::UnsignedText(in_.data[static_cast<uint16_t>(p + 1)]);
        break;
      case token::kInteger:
        // Signed, unlike a line number: the word 0xFFF0 lists as -16 here but as 65520 there.
        text = Free(num::Number::Int(static_cast<int16_t>(word)));
        break;
      case token::kSingle: {
        uint8_t image[4];
        for (int i = 0; i < 4; ++i) image[i] = in_.data[static_cast<uint16_t>(p + 1 + i)];
        text = Free(num::LoadImage(num::ValueType::Single, image));
        // Keeps the type when the line is typed in again: a bare 5 would come back as an integer,
        // so it is listed as 5!.
        if (text.find_first_of(".DE") == std::string::npos) text += '!';
        break;
      }
      case token::kDouble: {
        uint8_t image[8];
        for (int i = 0; i < 8; ++i) image[i] = in_.data[static_cast<uint16_t>(p + 1 + i)];
        text = Free(num::LoadImage(num::ValueType::Double, image));
        // A decimal point does not mark a double, so 1.5 still gets its "#".
        if (text.find_first_of("DE") == std::string::npos) text += '#';
        break;
      }
      default:
        text = num::UnsignedText(static_cast<uint16_t>(b - token::kSmallIntegerBase));
        break;
    }
    if (spacing_ == Spacing::Keyword) Put(' ');
    PutText(text);
    spacing_ = Spacing::Alphanumeric;
  }

  // Free format without the sign position's blank.
  static std::string Free(const num::Number& n) {
    std::string s = num::FormatNumber(n);
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return s;
  }

  uint16_t Token(uint16_t p) {
    uint8_t b = in_.data[p];
    uint8_t prefix = 0;
    uint8_t token = b;
    uint16_t next = static_cast<uint16_t>(p + 1);
    if (b == token::kPrefixFF || b == token::kPrefixFE || b == token::kPrefixFD) {
      uint8_t second = in_.data[next];
      // The line's zero byte must not be taken as the second half of a token; returning its
      // position lets Expand stop on it.
      if (second == 0) {
        Plain(b);
        return next;
      }
      prefix = b;
      token = second;
      next = static_cast<uint16_t>(p + 2);
    }
    std::string_view name = TokenName(prefix, token);
    if (name.empty()) {
      // A byte no keyword owns (only in damaged or hand-made text).
      Plain(b);
      // Only one byte is used up, so the second byte of an unknown pair is examined again on its
      // own.
      return static_cast<uint16_t>(p + 1);
    }
    // The stored colon before ELSE is left out of the listing.
    if (prefix == 0 && token == token::kElse && EndsWith(":")) out_.pop_back();
    if (prefix == 0 && IsSymbolToken(token)) {
      PutText(name);
      spacing_ = Spacing::None;
    } else if (prefix == 0 && (token == token::kFn || token == token::kUsr)) {
      // FN and USR get a blank before them but none after, so the name or digit joins on: "PRINT
      // FNA".
      if (spacing_ != Spacing::None) Put(' ');
      PutText(name);
      spacing_ = Spacing::None;
    } else {
      if (spacing_ != Spacing::None) Put(' ');
      PutText(name);
      spacing_ = name.back() == '(' ? Spacing::None : Spacing::Keyword;
    }
    // Without this test a two-byte token could switch modes: 0x84 is DATA alone but SGN after
    // 0xFF.
    if (prefix == 0) {
      if (token == token::kRem) {
        rem_ = true;
        rem_token_end_ = next;
      } else if (token == token::kData) {
        data_ = true;
      } else if (token == token::kWhile && in_.data[next] == token::kPlus) {
        ++next;
      }
    }
    return next;
  }

  Interpreter& in_;
  std::string out_;
  bool quote_ = false;
  bool rem_ = false;
  bool data_ = false;
  uint16_t rem_token_end_ = 0;
  Spacing spacing_ = Spacing::None;
};

}  // namespace

uint16_t ExpandLine(Interpreter& in, uint16_t text) {
  std::string s = Lister(in).Expand(text);
  // At most 255 characters arrive here, so the buffer needs room for 256 bytes with the closing
  // zero.
  std::memcpy(in.data + layout::kLineBuffer, s.data(), s.size());
  in.data[layout::kLineBuffer + s.size()] = 0;
  return static_cast<uint16_t>(s.size());
}

std::string ExpandLineText(Interpreter& in, uint16_t text) {
  uint16_t n = ExpandLine(in, text);
  return std::string(reinterpret_cast<const char*>(in.data + layout::kLineBuffer), n);
}

}  // namespace zz::core
