// The number reader, the free-format writer, the unsigned form, HEX$ and OCT$.
#include "numeric/number_text.h"

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/decimal_scaling.h"
#include "numeric/number_convert.h"

namespace zz::num {

namespace {

using detail::DoubleFromInteger;

// The character fetch of the reader: blanks (character 32 only) are skipped
// and a 0 byte ends the text as the end of the buffer does.
class Scanner {
 public:
  Scanner(const uint8_t* text, size_t size, size_t pos) : text_(text), size_(size), pos_(pos) {}

  // The next non-blank character (0 at the end) without consuming it.
  int Peek() {
    at_ = pos_;
    while (at_ < size_ && text_[at_] == ' ') ++at_;
    return at_ < size_ ? text_[at_] : 0;
  }
  // The non-blank character after the one Peek returned.
  int PeekSecond() const {
    size_t p = at_ + 1;
    while (p < size_ && text_[p] == ' ') ++p;
    return p < size_ ? text_[p] : 0;
  }
  // Consumes the character Peek returned.
  void Take() {
    pos_ = at_ + 1;
    end_ = pos_;
  }
  // The character right at the current position, blanks not skipped.
  int Raw() const { return pos_ < size_ ? text_[pos_] : 0; }
  void TakeRaw() { end_ = ++pos_; }

  size_t end() const { return end_; }

 private:
  const uint8_t* text_;
  size_t size_;
  size_t pos_;
  size_t at_ = 0;
  size_t end_ = 0;
};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An integer below 2^24 as a single, exactly.
Single SingleFromInteger(uint32_t u) {
  if (u == 0) return kSingleZero;
  int shift = __builtin_clz(u) - 8;
  return Single{(uint32_t(152 - shift) << 24) | ((u << shift) & 0x7FFFFFu)};
}

constexpr Single kSingleMinus32768{0x90800000u};
constexpr Double kDoubleTen{0x8420000000000000ULL};

// The "&H"/"&O" reader on a Scanner positioned after the "&".
void ReadRadixDigits(Scanner& in, bool input_mode, ReadResult& r) {
  uint32_t value = 0;
  auto overflow = [&]() {
    if (input_mode) {
      r.fault = Fault::Overflow;
      r.flaw = InputFlaw::Overflow;
    } else {
      r.error = kOverflowError;
    }
  };
  int c = in.Peek();
  if (c == 'H' || c == 'h') {
    in.Take();
    // Hexadecimal digits follow without blanks; a fifth digit overflows
    // even after leading zeros.
    for (int count = 0;; ++count) {
      int d = HexDigit(in.Raw());
      if (d < 0) break;
      if (count == 4) {
        overflow();
        break;
      }
      value = (value << 4) | uint32_t(d);
      in.TakeRaw();
    }
  } else {
    if (c == 'O' || c == 'o') in.Take();
    for (;;) {
      c = in.Peek();
      if (c == '8' || c == '9') {
        if (input_mode)
          r.flaw = InputFlaw::BadOctalDigit;
        else
          r.error = kSyntaxError;
        break;
      }
      if (c < '0' || c > '7') break;
      if (value & 0xE000u) {  // a bit would leave the 16 bits
        overflow();
        break;
      }
      value = (value << 3) | uint32_t(c - '0');
      in.Take();
    }
  }
  r.value = Number(int16_t(uint16_t(value)));
  r.length = in.end();
}

// The decimal accumulator: an exact integer while it is one (always for
// integer and single, which stop below 10^7), else a rounded double.
struct Digits {
  ValueType type;
  uint64_t exact = 0;
  bool inexact = false;
  Double value{0};
  Fault fault = Fault::None;

  void Add(int d) {
    switch (type) {
      case ValueType::Integer:
        if (exact >= 3277 || exact * 10 + uint64_t(d) > 32767) {
          type = ValueType::Single;
          AddSingle(d);
          return;
        }
        exact = exact * 10 + uint64_t(d);
        return;
      case ValueType::Single:
        AddSingle(d);
        return;
      default:
        AddDouble(d);
        return;
    }
  }
  void AddSingle(int d) {
    if (exact >= 1000000) {
      type = ValueType::Double;
      AddDouble(d);
      return;
    }
    exact = exact * 10 + uint64_t(d);  // exact in single precision
  }
  void AddDouble(int d) {
    if (!inexact) {
      // Exact while the result stays below 2^56, as the double multiply and
      // add would give it.
      if (exact < (uint64_t(1) << 56) / 10 - 1) {
        exact = exact * 10 + uint64_t(d);
        return;
      }
      inexact = true;
      value = DoubleFromInteger(exact);
    }
    DoubleResult t = MulDouble(value, kDoubleTen);
    fault = FirstFault(fault, t.fault);
    t = zz::num::AddDouble(t.value, DoubleFromInteger(uint64_t(d)));
    fault = FirstFault(fault, t.fault);
    value = t.value;
  }
  Number Get() const {
    switch (type) {
      case ValueType::Integer:
        return Number(int16_t(exact));
      case ValueType::Single:
        return Number(SingleFromInteger(uint32_t(exact)));
      default:
        return Number(inexact ? value : DoubleFromInteger(exact));
    }
  }
};

// Decimal scaling of the value read: a single is widened, scaled in double
// and rounded back with the double-to-single rounding.
Number ScaleRead(const Number& v, int64_t n, Fault& fault) {
  if (n == 0 || v.IsInteger() || v.IsZero()) return v;
  bool single = v.IsSingle();
  Double d = single ? SingleToDouble(v.s) : v.d;
  if (n >= 39) {
    fault = FirstFault(fault, Fault::Overflow);
    return single ? Number(kSingleMax) : Number(kDoubleMax);
  }
  if (n < -76) return single ? Number(kSingleZero) : Number(kDoubleZero);
  DoubleResult t{d};
  if (n < -38) {
    t = detail::ScaleByPowerOfTen(d, int(n + 38));
    fault = FirstFault(fault, t.fault);
    n = -38;
  }
  t = detail::ScaleByPowerOfTen(t.value, int(n));
  fault = FirstFault(fault, t.fault);
  if (!single) return Number(t.value);
  SingleResult s = DoubleToSingle(t.value);
  fault = FirstFault(fault, s.fault);
  return Number(s.value);
}

}  // namespace

ReadResult ReadRadixConstant(const uint8_t* text, size_t size, bool input_mode) {
  ReadResult r;
  if (size == 0 || text[0] != '&') return r;
  Scanner in(text, size, 0);
  in.Peek();
  in.Take();
  ReadRadixDigits(in, input_mode, r);
  return r;
}

ReadResult ReadNumber(const uint8_t* text, size_t size, ReadMode mode, bool input_mode) {
  ReadResult r;
  Scanner in(text, size, 0);
  int c = in.Peek();
  if (c == '&') {
    in.Take();
    ReadRadixDigits(in, input_mode, r);
    return r;
  }
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    in.Take();
  }
  Digits acc{mode == ReadMode::Double ? ValueType::Double : ValueType::Integer};
  bool point = false;
  int64_t decimals = 0;
  int32_t exponent = 0;
  bool exponent_negative = false;
  ValueType suffix = ValueType::String;  // none
  for (;;) {
    c = in.Peek();
    if (IsDigit(c)) {
      in.Take();
      acc.Add(c - '0');
      if (point) ++decimals;
      continue;
    }
    if (c == '.') {
      if (point) break;  // a second point ends the number
      in.Take();
      point = true;
      if (acc.type == ValueType::Integer) acc.type = ValueType::Single;
      continue;
    }
    bool e_letter = c == 'E' || c == 'e';
    if (e_letter || c == 'D' || c == 'd') {
      if (e_letter) {
        // 1ELSE, 1EQV: the number ends before the "E".
        int next = in.PeekSecond();
        if (next == 'L' || next == 'l' || next == 'Q' || next == 'q') break;
        if (acc.type == ValueType::Integer) acc.type = ValueType::Single;
      } else if (acc.type != ValueType::Double) {
        acc.type = ValueType::Double;  // the exact value carries over
      }
      in.Take();
      c = in.Peek();
      if (c == '-' || c == '+') {
        exponent_negative = c == '-';
        in.Take();
      }
      while (IsDigit(c = in.Peek())) {
        in.Take();
        exponent = exponent >= 3276 ? 32767 : exponent * 10 + (c - '0');
      }
      break;  // the number ends after the exponent
    }
    if (c == '%') {
      in.Take();
      break;
    }
    if (c == '!' || c == '#') {
      in.Take();
      suffix = c == '!' ? ValueType::Single : ValueType::Double;
      break;
    }
    break;
  }
  Fault fault = acc.fault;
  Number v = acc.Get();
  if (suffix == ValueType::Single) {
    SingleResult s = ToSingle(v);
    fault = FirstFault(fault, s.fault);
    v = Number(s.value);
  } else if (suffix == ValueType::Double) {
    v = Number(ToDouble(v));
  }
  int64_t n = (exponent_negative ? -int64_t(exponent) : int64_t(exponent)) - decimals;
  v = ScaleRead(v, n, fault);
  if (negative) {
    if (v.IsInteger()) {
      v.i = int16_t(-v.i);
    } else if (v.IsSingle()) {
      v.s = NegateSingle(v.s);
      if (v.s == kSingleMinus32768) v = Number(int16_t(-32768));  // "-32768" is an integer
    } else {
      v.d = NegateDouble(v.d);
    }
  }
  r.value = v;
  r.length = in.end();
  r.fault = fault;
  return r;
}

ReadResult Val(const uint8_t* text, size_t size) {
  if (size == 0 || text[0] == 0) return ReadResult{};
  return ReadNumber(text, size, ReadMode::Double);
}

namespace {

char* WriteUnsigned(uint32_t v, char* out) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *out++ = digits[--n];
  return out;
}

// The N decimal digits of d (leading zeros included).
void DecimalDigits(uint64_t d, int count, char* out) {
  for (int k = count - 1; k >= 0; --k) {
    out[k] = char('0' + d % 10);
    d /= 10;
  }
}

size_t WriteFloating(Double magnitude, bool is_double, char sign, char* out) {
  const int N = is_double ? 16 : 7;
  detail::ScaledDecimal sc = detail::ScaleForOutput(magnitude, is_double);
  uint64_t digits_value = detail::RoundHalfUp(sc.value);
  int e = sc.e;
  if (digits_value >= detail::kTenTo[N]) {  // rounding carried into N + 1 digits
    digits_value /= 10;
    e += 1;
  }
  char digits[16];
  DecimalDigits(digits_value, N, digits);
  int used = N;  // significant digits after trailing zeros are dropped
  while (used > 1 && digits[used - 1] == '0') --used;
  bool exponential;
  if (e > 0) {
    exponential = true;
  } else if (e >= -N) {
    exponential = false;
  } else {
    int z = N - used;
    exponential = e + N + 1 + z <= 0;
  }
  char* p = out;
  *p++ = sign;
  if (!exponential) {
    int before = N + e;  // digits before the point
    if (before <= 0) {
      *p++ = '.';
      for (int k = 0; k < -before; ++k) *p++ = '0';
      for (int k = 0; k < used; ++k) *p++ = digits[k];
    } else {
      for (int k = 0; k < before; ++k) *p++ = digits[k];
      if (used > before) {
        *p++ = '.';
        for (int k = before; k < used; ++k) *p++ = digits[k];
      }
    }
  } else {
    *p++ = digits[0];
    if (used > 1) {
      *p++ = '.';
      for (int k = 1; k < used; ++k) *p++ = digits[k];
    }
    int x = e + N - 1;
    *p++ = is_double ? 'D' : 'E';
    *p++ = x < 0 ? '-' : '+';
    if (x < 0) x = -x;
    *p++ = char('0' + x / 10);
    *p++ = char('0' + x % 10);
  }
  return size_t(p - out);
}

}  // namespace

size_t WriteNumber(const Number& n, char* out) {
  if (n.IsZero()) {
    out[0] = ' ';
    out[1] = '0';
    return 2;
  }
  char sign = n.IsNegative() ? '-' : ' ';
  switch (n.type) {
    case ValueType::Integer: {
      out[0] = sign;
      uint32_t mag = n.i < 0 ? uint32_t(-int32_t(n.i)) : uint32_t(n.i);
      return size_t(WriteUnsigned(mag, out + 1) - out);
    }
    case ValueType::Single:
      return WriteFloating(SingleToDouble(AbsSingle(n.s)), false, sign, out);
    default:
      return WriteFloating(AbsDouble(n.d), true, sign, out);
  }
}

std::string FormatNumber(const Number& n) {
  char buf[40];
  return std::string(buf, WriteNumber(n, buf));
}

std::string UnsignedText(uint16_t v) {
  char buf[8];
  return std::string(buf, size_t(WriteUnsigned(v, buf) - buf));
}

std::string HexText(uint16_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buf[4];
  int n = 0;
  do {
    buf[n++] = kDigits[v & 15];
    v >>= 4;
  } while (v);
  std::string s;
  while (n) s += buf[--n];
  return s;
}

std::string OctText(uint16_t v) {
  char buf[6];
  int n = 0;
  do {
    buf[n++] = char('0' + (v & 7));
    v >>= 3;
  } while (v);
  std::string s;
  while (n) s += buf[--n];
  return s;
}

PatternResult BitPattern(const Number& n) {
  // 32768 <= x < 65535.5 wraps to the negative integers; 65535.5 itself
  // rounds to 65536, which does not fit, and goes to CINT's "Overflow".
  constexpr Single k32768{0x90000000u}, k65535Half{0x907FFF80u}, k65536{0x91000000u};
  switch (n.type) {
    case ValueType::Integer:
      return {uint16_t(n.i), 0};
    case ValueType::Single: {
      Single x = n.s;
      if (CompareSingle(x, k32768) <= 0 && CompareSingle(x, k65535Half) > 0)
        x = SubSingle(x, k65536).value;
      IntResult r = SingleToInt(x);
      return {uint16_t(r.value), r.error};
    }
    default: {
      Double x = n.d;
      if (CompareDouble(x, SingleToDouble(k32768)) <= 0 &&
          CompareDouble(x, SingleToDouble(k65535Half)) > 0)
        x = SubDouble(x, SingleToDouble(k65536)).value;
      IntResult r = DoubleToInt(x);
      return {uint16_t(r.value), r.error};
    }
  }
}

}  // namespace zz::num
