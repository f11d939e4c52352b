#include "sound_events/date_time.h"

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "vars/string_space.h"

namespace zz::sound_events {

namespace {

// Reads the text a field at a time; `ok` turns false at the first fault.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return text_[at_]; }
  void Skip() { ++at_; }

  // A run of digits (none gives 0 and takes nothing), at most 65535; a
  // byte field at most 255.
  unsigned Number(bool byte) {
    unsigned value = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + static_cast<unsigned>(Peek() - '0');
      // Too many digits are a fault, never a value that wrapped round.
      if (value > 0xFFFF) ok = false;
      Skip();
    }
    if (byte && value > 0xFF) ok = false;
    return value;
  }

  // One of two separators, which must be there.
  void Separator(char a, char b) {
    if (AtEnd() || (Peek() != a && Peek() != b)) {
      ok = false;
      return;
    }
    Skip();
  }

  bool ok = true;

 private:
  std::string_view text_;
  size_t at_ = 0;
};

void TwoDigits(std::string& out, unsigned value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// The string operand of DATE$ = and TIME$ =.
std::string Operand(Interpreter& in) {
  in.Expect(token::kEqual);
  uint16_t d = core::EvaluateString(in);
  vars::StringDescriptor s = vars::ReadDescriptor(in, d);
  std::string text;
  for (uint8_t i = 0; i < s.length; ++i) text.push_back(static_cast<char>(in.data[static_cast<uint16_t>(s.address + i)]));
  vars::ReleaseTemp(in, d);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  return text;
}

void ReturnText(Interpreter& in, const std::string& text) {
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, text.data(), text.size()));
}

}  // namespace

bool ParseDate(std::string_view text, DosDate& date) {
  if (text.empty()) return false;
  FieldReader r(text);
  unsigned month = r.Number(true);
  r.Separator('/', '-');
  unsigned day = r.ok ? r.Number(true) : 0;
  if (r.ok) r.Separator('/', '-');
  unsigned year = r.ok ? r.Number(false) : 0;
  if (!r.ok) return false;
  if (year >= 100 && year < 1978) return false;
  if (year < 78) {
    year += 2000;
  } else if (year < 100) {
    year += 1900;
  }
  if (year >= 2100) return false;
  date.year = static_cast<uint16_t>(year);
  date.month = static_cast<uint8_t>(month);
  date.day = static_cast<uint8_t>(day);
  return true;
}

bool ParseTime(std::string_view text, DosTime& time) {
  if (text.empty()) return false;
  FieldReader r(text);
  unsigned fields[4] = {r.Number(true), 0, 0, 0};
  constexpr unsigned kLimits[4] = {24, 60, 60, 100};
  for (int i = 1; i < 4 && r.ok && !r.AtEnd(); ++i) {
    r.Separator(':', '.');
    if (r.ok) fields[i] = r.Number(true);
  }
  if (!r.ok) return false;
  for (int i = 0; i < 4; ++i) {
    if (fields[i] >= kLimits[i]) return false;
  }
  time.hour = static_cast<uint8_t>(fields[0]);
  time.minute = static_cast<uint8_t>(fields[1]);
  time.second = static_cast<uint8_t>(fields[2]);
  time.hundredths = static_cast<uint8_t>(fields[3]);
  return true;
}

std::string DateText(const DosDate& date) {
  std::string out;
  TwoDigits(out, date.month);
  out.push_back('-');
  TwoDigits(out, date.day);
  out.push_back('-');
  unsigned within = date.year - 1900u;
  TwoDigits(out, within < 100 ? 19 : 20);
  TwoDigits(out, within % 100);
  return out;
}

std::string TimeText(const DosTime& time) {
  std::string out;
  TwoDigits(out, time.hour);
  out.push_back(':');
  TwoDigits(out, time.minute);
  out.push_back(':');
  TwoDigits(out, time.second);
  return out;
}

void StatementDate(Interpreter& in) {
  DosDate date;
  // A date the clock refuses (a month or day out of range, a year it does
  // not keep) is a fault like any other.
  if (!ParseDate(Operand(in), date) || !DosSetDate(date.year, date.month, date.day)) {
    Fail(ErrorCode::IllegalFunctionCall);
  }
}

void StatementTime(Interpreter& in) {
  DosTime time;
  if (!ParseTime(Operand(in), time) || !DosSetTime(time.hour, time.minute, time.second, time.hundredths)) {
    Fail(ErrorCode::IllegalFunctionCall);
  }
}

void FunctionDate(Interpreter& in) { ReturnText(in, DateText(DosGetDate())); }
void FunctionTime(Interpreter& in) { ReturnText(in, TimeText(DosGetTime())); }

}  // namespace zz::sound_events
