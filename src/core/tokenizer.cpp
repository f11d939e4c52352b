/*
 * Turns a typed line into tokenised text: keywords become tokens, numbers become binary constants,
 * and strings, remarks and DATA items are kept as text. Crunch makes one pass from left to right,
 * with context deciding how digits are read and data_mode marking DATA items. The result gathers
 * in a CrunchOutput and reaches the crunch buffer only after the whole line has been converted, so
 * a line that raises an error on the way leaves that buffer as it was.
 */
#include "core/tokenizer.h"

#include <array>

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/keywords.h"
#include "numeric/number_text.h"
#include "vars/variables.h"

namespace zz::core {

namespace {

// What a digit means at this point: a numeric constant, a line number, or a plain character
// belonging to the name before it.
enum class NumberContext { Normal, LineNumber, Name };

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
bool IsLetter(uint8_t c) { c = Upper(c); return c >= 'A' && c <= 'Z'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Keywords after which digits are line numbers.
bool StartsLineNumberContext(uint8_t token) {
  switch (token) {
    case 0x8C:  // RESTORE
    case 0xAA:  // AUTO
    case 0xAB:  // RENUM
    case 0xA9:  // DELETE
    case 0xA6:  // EDIT
    case 0xA8:  // RESUME
    case 0xD4:  // ERL
    case 0xA1:  // ELSE
    case 0x8A:  // RUN
    case 0x93:  // LIST
    case 0x9E:  // LLIST
    case 0x89:  // GOTO
    case 0x8E:  // RETURN
    case 0xCD:  // THEN
    case 0x8D:  // GOSUB
      return true;
    default:
      return false;
  }
}

class CrunchOutput {
 public:
  void Put(uint8_t b) {
    // Checked before the store: a line may fill the limit exactly, and the next byte raises the
    // error.
    if (size_ >= layout::kCrunchLimit) Fail(ErrorCode::LineBufferOverflow);
    bytes_[size_++] = b;
  }
  void PutWord(uint16_t v) {
    // Low byte first, so 300 is stored as 2C 01.
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
  }
  uint16_t size() const { return size_; }
  const uint8_t* bytes() const { return bytes_.data(); }

 private:
  std::array<uint8_t, layout::kCrunchLimit> bytes_{};
  uint16_t size_ = 0;
};

// Integers take the shortest form: 7 is the single byte kSmallIntegerBase + 7, 200 takes two
// bytes, and 300 or a negative value takes three. The sizes have to agree with ConstantSize, or a
// scan would lose its place.
void PutNumber(CrunchOutput& out, const num::Number& n) {
  switch (n.type) {
    case num::ValueType::Integer: {
      int16_t v = n.i;
      if (v >= 0 && v <= 9) {
        out.Put(static_cast<uint8_t>(token::kSmallIntegerBase + v));
      } else if (v >= 10 && v <= 255) {
        out.Put(token::kByteInteger);
        out.Put(static_cast<uint8_t>(v));
      } else {
        out.Put(token::kInteger);
        out.PutWord(static_cast<uint16_t>(v));
      }
      return;
    }
    case num::ValueType::Single: {
      uint8_t image[4];
      num::StoreImage(n, image);
      out.Put(token::kSingle);
      for (uint8_t b : image) out.Put(b);
      return;
    }
    default: {
      uint8_t image[8];
      num::StoreImage(n, image);
      out.Put(token::kDouble);
      for (uint8_t b : image) out.Put(b);
      return;
    }
  }
}

}  // namespace

// Returns how many characters the number took, 0 when the text does not start with a digit. For
// "12 3 X" the value is 123 and the result 4, which leaves the blank before X unread.
size_t ReadLineNumberText(std::string_view text, uint16_t& value, bool& overflowed) {
  value = 0;
  overflowed = false;
  size_t i = 0;
  size_t end = 0;  // just after the last digit taken
  uint32_t v = 0;
  while (i < text.size() && IsDigit(static_cast<uint8_t>(text[i]))) {
    uint32_t next = v * 10 + static_cast<uint32_t>(text[i] - '0');
    // 65535 stops here with 6553 as the value and the last 5 still unread; the caller learns of it
    // through overflowed.
    if (next > 65529) {
      overflowed = true;
      break;
    }
    v = next;
    end = ++i;
    // Blanks between digits belong to the number; after the last digit they
    // stay in the text.
    size_t j = i;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j < text.size() && IsDigit(static_cast<uint8_t>(text[j]))) i = j;
  }
  value = static_cast<uint16_t>(v);
  return end;
}

uint16_t Crunch(Interpreter& in, std::string_view line) {
  // The CrunchBuffer is about to say something else: lookups remembered by
  // their text position there are void.
  vars::InvalidateLookups(in);
  const auto* text = reinterpret_cast<const uint8_t*>(line.data());
  // A zero byte ends the line early, since zero is the line terminator in tokenised text.
  size_t n = 0;
  while (n < line.size() && text[n] != 0) ++n;

  CrunchOutput out;
  NumberContext context = NumberContext::Normal;
  bool data_mode = false;
  size_t i = 0;
  auto copy_rest = [&] {
    while (i < n) out.Put(text[i++]);
  };

  // The order of the tests matters. Strings come before data_mode, so a ":" inside quotes does not
  // end a DATA statement, and data_mode comes before letters and digits, so DATA items are not
  // turned into tokens or constants.
  while (i < n) {
    uint8_t c = text[i];
    if (c == '"') {
      out.Put(c);
      ++i;
      // Without a closing quote the string runs to the end of the line, and no quote is added.
      while (i < n) {
        uint8_t q = text[i++];
        out.Put(q);
        if (q == '"') break;
      }
      continue;
    }
    if (c == ' ') {
      out.Put(c);
      ++i;
      continue;
    }
    if (data_mode) {
      out.Put(c);
      ++i;
      if (c == ':') {
        data_mode = false;
        context = NumberContext::Normal;
      }
      continue;
    }
    if (c >= 0x80) {
      ++i;  // bytes of the upper half outside strings are dropped
      continue;
    }
    if (c == '?') {
      out.Put(token::kPrint);
      context = NumberContext::Normal;
      ++i;
      continue;
    }
    if (IsLetter(c)) {
      // "GO TO" and "GO SUB" written apart are still one keyword.
      if (i + 2 < n && Upper(c) == 'G' && Upper(text[i + 1]) == 'O' && text[i + 2] == ' ') {
        size_t j = i + 3;
        // SUB has to follow a single blank, whereas TO is looked for after any number of them.
        if (j + 2 < n && Upper(text[j]) == 'S' && Upper(text[j + 1]) == 'U' &&
            Upper(text[j + 2]) == 'B') {
          out.Put(token::kGosub);
          context = NumberContext::LineNumber;
          i = j + 3;
          continue;
        }
        while (j < n && text[j] == ' ') ++j;
        if (j + 1 < n && Upper(text[j]) == 'T' && Upper(text[j + 1]) == 'O') {
          out.Put(token::kGoto);
          context = NumberContext::LineNumber;
          i = j + 2;
          continue;
        }
      }
      KeywordMatch match;
      if (LookupKeyword(text + i, n - i, match)) {
        i += match.length;
        if (match.prefix == token::kPrefixFF) {
          out.Put(token::kPrefixFF);
          out.Put(match.token);
          context = NumberContext::Normal;
          continue;
        }
        if (match.prefix != 0) {
          out.Put(match.prefix);
          out.Put(match.token);
          context = NumberContext::Normal;
          continue;
        }
        uint8_t t = match.token;
        // The statement loop accepts only ":" or a line end between statements, so ELSE gets a ":"
        // of its own and can be reached as a statement after the THEN branch.
        if (t == token::kElse) out.Put(':');
        out.Put(t);
        if (t == token::kWhile) out.Put(token::kPlus);
        context = StartsLineNumberContext(t) ? NumberContext::LineNumber : NumberContext::Normal;
        if (t == token::kRem) {
          copy_rest();
        } else if (t == token::kData) {
          data_mode = true;
        }
        continue;
      }
      // A name: letters, digits and "." folded to upper case.
      while (i < n && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '.')) {
        out.Put(Upper(text[i]));
        ++i;
      }
      context = NumberContext::Name;
      continue;
    }
    if (IsDigit(c) || c == '.') {
      // Blanks do not change the context, so in "A 1" the 1 is still copied as a character.
      if (context == NumberContext::Name) {
        out.Put(c);
        ++i;
        continue;
      }
      if (context == NumberContext::LineNumber) {
        // Kept as a character, which LineNumberArgument later reads as the current line.
        if (c == '.') {
          out.Put(c);
          ++i;
          continue;
        }
        uint16_t value;
        bool overflowed;
        i += ReadLineNumberText(std::string_view(line.data() + i, n - i), value, overflowed);
        out.Put(token::kLineNumber);
        out.PutWord(value);
        continue;
      }
      num::ReadResult r = num::ReadNumber(text + i, n - i, num::ReadMode::Smallest);
      if (r.fault != num::Fault::None) {
        in.exec.overflow_report_mode = 1;
        SoftOverflow(in, r.fault);
        in.exec.overflow_report_mode = 0;
      }
      if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
      // When nothing was read as a number, the character is copied; otherwise i would stand still
      // and the loop would not end.
      if (r.length == 0) {
        out.Put(c);
        ++i;
        continue;
      }
      PutNumber(out, r.value);
      i += r.length;
      continue;
    }
    if (c == '&') {
      size_t j = i + 1;
      while (j < n && text[j] == ' ') ++j;
      // This picks only the token; the value is stored in binary either way. &H1F becomes kHex,
      // 1F, 00, and a constant without the H gets kOctal.
      bool hex = j < n && Upper(text[j]) == 'H';
      num::ReadResult r = num::ReadRadixConstant(text + i, n - i);
      if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
      out.Put(hex ? token::kHex : token::kOctal);
      out.PutWord(static_cast<uint16_t>(r.value.i));
      // Moves at least one character, so that a constant of length 0 cannot hold up the loop.
      i += r.length > 0 ? r.length : 1;
      if (context == NumberContext::Name) context = NumberContext::Normal;
      continue;
    }
    if (c == '\'') {
      // The ":" and REM token let the remark run as a statement of its own, even straight after
      // another one. The extra apostrophe token tells it from a typed REM.
      out.Put(':');
      out.Put(token::kRem);
      out.Put(token::kApostrophe);
      ++i;
      copy_rest();
      continue;
    }
    uint8_t op = OperatorToken(c);
    if (op != 0) {
      out.Put(op);
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      // A raw control character could be read back as the start of a constant, since ConstantSize
      // knows tokens in that range.
      out.Put(' ');
    } else {
      out.Put(c);
    }
    ++i;
    // Punctuation ends a name but not a list of line numbers: in GOSUB 100,200 both become
    // line-number constants.
    if (context == NumberContext::Name) context = NumberContext::Normal;
    if (c == ':') {
      data_mode = false;
      context = NumberContext::Normal;
    }
  }

  uint16_t size = out.size();
  std::memcpy(in.data + layout::kCrunchBuffer, out.bytes(), size);
  // The first zero ends the line. The other two form a zero word, which the statement loop takes
  // as the end of the program after a direct line.
  in.data[layout::kCrunchBuffer + size] = 0;
  in.data[layout::kCrunchBuffer + size + 1] = 0;
  in.data[layout::kCrunchBuffer + size + 2] = 0;
  return size;
}

}  // namespace zz::core
