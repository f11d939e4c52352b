// The numeric field formatter of PRINT USING.
#include "numeric/number_using.h"

#include <cstring>

#include "numeric/arith_double.h"
#include "numeric/decimal_scaling.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"

namespace zz::num {

namespace {

constexpr Double kTen{0x8420000000000000ULL};
constexpr Double kTenTo16{0xB60E1BC9BF040000ULL};

// Decimal digits of d without leading zeros ("0" for zero); returns the count.
int DigitsOf(uint64_t d, char* out) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = char('0' + d % 10);
    d /= 10;
  } while (d);
  for (int k = 0; k < n; ++k) out[k] = tmp[n - 1 - k];
  return n;
}

// Builds the field text in a buffer with room in front, so that the sign and
// "$" can go before a first digit that sits at the sign position.
class Field {
 public:
  static constexpr int kBase = 8;

  char* Put(char c) {
    buf_[end_] = c;
    return &buf_[end_++];
  }
  // Integer digits (leading zeros included) with a comma before every group
  // of three counted from the point when commas are wanted.
  void PutInteger(const char* digits, int count, bool commas) {
    for (int k = 0; k < count; ++k) {
      if (commas && k > 0 && (count - k) % 3 == 0) Put(',');
      Put(digits[k]);
    }
  }
  void MarkPoint() { point_ = end_; }

  size_t Finish(char sign, uint8_t flags, int width, char* out);

 private:
  char buf_[kBase + kUsingTextMax + 8];
  int end_ = kBase + 1;  // kBase is the sign position
  int point_ = -1;
};

size_t Field::Finish(char sign, uint8_t flags, int width, char* out) {
  const char fill = (flags & kUsingAsterisk) ? '*' : ' ';
  const bool trailing = (flags & kUsingTrailingSign) != 0;
  // A non-negative value without a shown sign gets fill in its sign place.
  char lead_sign = sign;
  if ((flags & kUsingAsterisk) && sign == ' ' && !trailing) lead_sign = '*';
  buf_[kBase] = fill;
  if (point_ < 0) point_ = end_;

  // Leading zeros and commas become fill; a value without a non-zero digit
  // before the point (or the end, or the exponent letter) keeps one 0.
  int i = kBase + 1;
  while (i < end_ && (buf_[i] == '0' || buf_[i] == ',')) buf_[i++] = fill;
  int first = i;
  if (i == end_ || buf_[i] == '.' || buf_[i] == 'E' || buf_[i] == 'D') {
    first = i - 1;
    buf_[first] = '0';
  }
  int start = kBase;
  int p = first;
  if (flags & kUsingDollar) buf_[--p] = '$';
  if (!trailing) buf_[--p] = lead_sign;
  if (p < start) start = p;
  if (trailing) Put(sign);

  // The text before the point must be exactly width characters.
  for (;;) {
    while (point_ - start > width && buf_[start] == fill) ++start;
    if (point_ - start <= width) break;
    int q = start;
    while (q < point_ && (buf_[q] == '-' || buf_[q] == '+' || buf_[q] == '$')) ++q;
    if (buf_[q] == '0' && q + 2 < end_ && buf_[q + 1] == '.' && buf_[q + 2] >= '0' &&
        buf_[q + 2] <= '9') {
      std::memmove(&buf_[start + 1], &buf_[start], size_t(q - start));
      ++start;
      continue;
    }
    buf_[--start] = '%';  // the field overflowed: the whole number is shown
    break;
  }
  size_t n = size_t(end_ - start);
  std::memcpy(out, &buf_[start], n);
  return n;
}

void PutExponent(Field& f, char letter, int x) {
  f.Put(letter);
  f.Put(x < 0 ? '-' : '+');
  if (x < 0) x = -x;
  if (x >= 100) f.Put(char('0' + x / 100));  // cannot happen within 24 positions
  f.Put(char('0' + x / 10 % 10));
  f.Put(char('0' + x % 10));
}

}  // namespace

size_t FormatUsing(const Number& value, const UsingField& field, char* out) {
  const uint8_t flags = field.flags;
  // The format scan never describes more than 24 positions; a larger
  // description is cut down rather than trusted.
  const int W = field.before > 24 ? 24 : field.before;
  const int Dp = field.after > 24 - W ? 24 - W : field.after;
  const int shown = Dp > 0 ? Dp - 1 : 0;  // decimals after the point
  const bool commas = (flags & kUsingComma) != 0;
  const bool negative = Sign(value) < 0;
  const char sign = negative ? '-' : (flags & kUsingPlus) ? '+' : ' ';

  Number n = value;
  if (n.IsInteger() && (flags & kUsingExponent)) n = Number(IntToSingle(n.i));

  Field f;
  if (n.IsInteger()) {
    uint32_t mag = n.i < 0 ? uint32_t(-int32_t(n.i)) : uint32_t(n.i);
    for (int k = 5; k < W; ++k) f.Put('0');
    char digits[5];
    for (int k = 4; k >= 0; --k, mag /= 10) digits[k] = char('0' + mag % 10);
    for (int k = 0; k < 5; ++k) {
      if (commas && k == 2) f.Put(',');
      f.Put(digits[k]);
    }
    f.MarkPoint();
    if (Dp > 0) {
      f.Put('.');
      for (int k = 0; k < shown; ++k) f.Put('0');
    }
    return f.Finish(sign, flags, W, out);
  }

  const bool is_double = n.IsDouble();
  const int N = is_double ? 16 : 7;
  Double mag = is_double ? AbsDouble(n.d) : SingleToDouble(AbsSingle(n.s));
  const bool zero = mag.IsZero();
  detail::ScaledDecimal sc{kDoubleZero, 0};
  if (!zero) sc = detail::ScaleForOutput(mag, is_double);

  if (flags & kUsingExponent) {
    const bool reserve = W > 0 && !(flags & kUsingTrailingSign);
    int T = W + shown - (reserve ? 1 : 0);
    int P = reserve ? W - 1 : W;  // digits before the point
    // A field with no digit position left ("#^^^^") still shows one digit;
    // without a point it takes the sign's place.
    if (T < 1) {
      T = 1;
      if (Dp == 0) P = 1;
    }
    char digits[32];
    int x = 0;
    if (zero) {
      std::memset(digits, '0', size_t(T));
    } else {
      int e = sc.e;
      uint64_t d;
      if (T < N) {
        Double v = sc.value;
        for (int k = 0; k < N - T; ++k) v = DivDouble(v, kTen).value;
        d = detail::RoundHalfUp(v);
        if (d >= detail::kTenTo[T]) {
          d /= 10;
          e += 1;
        }
        e += N - T;
        DigitsOf(d, digits);
      } else {
        d = detail::RoundHalfUp(sc.value);
        if (d >= detail::kTenTo[N]) {
          d /= 10;
          e += 1;
        }
        DigitsOf(d, digits);
        std::memset(digits + N, '0', size_t(T - N));
        e -= T - N;
      }
      // The written digits times 10^x equal the value.
      x = e + T - P;
    }
    for (int k = 0; k < T; ++k) {
      if (k == P) {
        f.MarkPoint();
        if (Dp > 0) f.Put('.');
      }
      f.Put(digits[k]);
    }
    if (P >= T) {
      f.MarkPoint();
      if (Dp > 0) f.Put('.');
    }
    PutExponent(f, is_double ? 'D' : 'E', x);
    return f.Finish(sign, flags, W, out);
  }

  // Fixed form. From 10^16 on the field is abandoned for the free format.
  if (CompareDouble(mag, kTenTo16) <= 0) {
    out[0] = '%';
    return 1 + WriteNumber(value, out + 1);
  }
  char digits[40];
  int int_count, frac_count;
  char* frac;
  if (zero || sc.e >= 0) {
    uint64_t d = 0;
    int e = 0;
    if (!zero) {
      d = detail::RoundHalfUp(sc.value);
      e = sc.e;
      if (d >= detail::kTenTo[N]) {
        d /= 10;
        e += 1;
      }
    }
    for (int k = N - 1; k >= 0; --k, d /= 10) digits[k] = char('0' + d % 10);
    std::memset(digits + N, '0', size_t(e));  // digits beyond N are zeros
    int_count = N + e;
    frac = digits + int_count;
    frac_count = 0;
  } else {
    // Divide away the decimals beyond those shown so that the rounding
    // happens at the last shown decimal.
    int present = -sc.e;
    int drop = present > shown ? present - shown : 0;
    Double v = sc.value;
    for (int k = 0; k < drop; ++k) v = DivDouble(v, kTen).value;
    present -= drop;
    char raw[24];
    int count = DigitsOf(detail::RoundHalfUp(v), raw);
    // Left-pad so that the decimals are all there.
    int pad = count < present ? present - count : 0;
    std::memset(digits, '0', size_t(pad));
    std::memcpy(digits + pad, raw, size_t(count));
    count += pad;
    int_count = count - present;
    frac = digits + int_count;
    frac_count = present;
  }
  char integer[48];
  int lead = W > int_count ? W - int_count : 0;
  std::memset(integer, '0', size_t(lead));
  std::memcpy(integer + lead, digits, size_t(int_count));
  f.PutInteger(integer, lead + int_count, commas);
  f.MarkPoint();
  if (Dp > 0) {
    f.Put('.');
    for (int k = 0; k < frac_count; ++k) f.Put(frac[k]);
    for (int k = frac_count; k < shown; ++k) f.Put('0');
  }
  return f.Finish(sign, flags, W, out);
}

std::string FormatUsingText(const Number& n, const UsingField& field) {
  char buf[kUsingTextMax];
  return std::string(buf, FormatUsing(n, field, buf));
}

}  // namespace zz::num
