// DRAW: the drawing language. Its string reader (blanks skipped, lower case
// folded, numbers, "=" variables, X substrings) and the moves, scaled and
// rotated with the pen's fraction of a pixel kept between them.
#include <string>
#include <vector>

#include "core/control_stack.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "numeric/math_functions.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"
#include "screen/graphics_lines.h"
#include "screen/graphics_paint.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::screen {

using num::Single;

namespace {

constexpr Single kDegree{0x7B0EFA35};  // 0.0174532924, pi / 180 as a single
constexpr size_t kMaxNameLength = 40;

bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Whether `address` is the value of a simple variable or of an array
// element of type `type`: a VARPTR$ string is followed only when it still
// names a variable, never to read memory at large.
bool NamesVariable(const Interpreter& in, uint8_t type, uint16_t address) {
  // Three stored words bound the two tables: simple variables run up to the start of the arrays,
  // and arrays up to their end.
  uint32_t p = in.ReadWord(core::layout::kVariableStart);
  uint32_t arrays = in.ReadWord(core::layout::kArrayStart);
  uint32_t arrays_end = in.ReadWord(core::layout::kArrayEnd);
  while (p < arrays) {
    uint32_t size = vars::SimpleRecordSize(in, p);
    // The value follows the record's header, so only that exact address counts; one pointing into
    // the middle of a value is refused.
    if (in.data[p] == type && p + vars::RecordHeaderSize(in, p) == address) return true;
    p += size;
  }
  p = arrays;
  while (p < arrays_end) {
    uint32_t length_at = p + vars::RecordHeaderSize(in, p);
    uint32_t end = p + vars::ArrayRecordSize(in, p);
    // Besides refusing a record too short for its own header, this guarantees that end lies beyond
    // p, so the walk moves forward on every pass.
    if (length_at + 3 > end) break;
    // After the name come a two-byte length, a byte with the number of dimensions and two bytes
    // for each. With length_at = 100 and two dimensions the elements start at 107.
    uint32_t elements = length_at + 3 + 2u * in.data[static_cast<uint16_t>(length_at + 2)];
    // The type number is also the element size in bytes: for type 4 with elements at 107,
    // addresses 107 and 111 match but 109 does not. Variable admits only 2, 3, 4 and 8, so the
    // remainder below never divides by zero.
    if (in.data[static_cast<uint16_t>(p)] == type && address >= elements && address + type <= end &&
        (address - elements) % type == 0) {
      return true;
    }
    p = end;
  }
  return false;
}

// Holds the string being read in text_ and pos_, and the outer strings that X interrupted in
// suspended_, innermost last. Only Next returns to an outer string; Peek, Number and Variable stop
// at the end of the current one, so a number cannot run on from a substring into its caller.
class DrawReader {
 public:
  explicit DrawReader(Interpreter& in) : in_(in) {}

  void Start(std::string text) { text_ = std::move(text), pos_ = 0; }

  // Step 1: the next character, blanks skipped and letters folded; at the
  // end of a substring the suspended string resumes. False at the end.
  bool Next(uint8_t& c) {
    for (;;) {
      while (pos_ < text_.size()) {
        c = static_cast<uint8_t>(text_[pos_++]);
        if (c == ' ') continue;
        // The whole range from 0x60 up is shifted, not just letters: "a" becomes "A", and "{"
        // becomes "[".
        if (c >= 0x60) c = static_cast<uint8_t>(c - 0x20);
        return true;
      }
      // The loop goes round again after resuming, so an outer string that has nothing left is
      // dropped in the same call.
      if (suspended_.empty()) return false;
      text_ = std::move(suspended_.back().text);
      pos_ = suspended_.back().pos;
      suspended_.pop_back();
      // Gives back the 4 bytes that Substring took for this level.
      in_.exec.stack_pointer = static_cast<uint16_t>(in_.exec.stack_pointer + 4);
    }
  }

  // The next character of the current string without taking it (blanks
  // are taken); false at its end.
  bool Peek(uint8_t& c) {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ >= text_.size()) return false;
    c = static_cast<uint8_t>(text_[pos_]);
    if (c >= 0x60) c = static_cast<uint8_t>(c - 0x20);
    return true;
  }

  // Whether a number follows (neither a letter nor the end of the string).
  bool NumberFollows() {
    uint8_t c;
    return Peek(c) && !IsLetter(c);
  }

  // Step 4: a signed number, "=" variable or up to 5 digits (16 bits).
  int16_t Number() {
    uint8_t c;
    // At the end of the string the number is 0, so callers that require one look ahead before
    // calling.
    if (!Peek(c)) return 0;
    if (c == '+') {
      ++pos_;
      return Number();
    }
    if (c == '-') {
      ++pos_;
      // The recursion accepts a run of signs: "--5" gives 5.
      return static_cast<int16_t>(-Number());
    }
    if (c == '=') {
      ++pos_;
      core::Value v = Variable();
      if (v.IsString()) Fail(ErrorCode::TypeMismatch);
      return core::IntegerOf(v);
    }
    int value = 0, digits = 0;
    while (pos_ < text_.size()) {
      c = static_cast<uint8_t>(text_[pos_]);
      // Blanks inside a number are skipped, so "1 2" reads as 12.
      if (c == ' ') {
        ++pos_;
        continue;
      }
      if (!IsDigit(c)) {
        // A fifth digit is accepted only if nothing but blanks follows it in the string.
        if (digits == 5) Fail(ErrorCode::IllegalFunctionCall);
        // A ";" directly after the number is taken with it as its terminator; another character
        // stays for the next command.
        if (c == ';') ++pos_;
        break;
      }
      if (digits == 5) Fail(ErrorCode::IllegalFunctionCall);
      value = value * 10 + (c - '0');
      ++digits;
      ++pos_;
    }
    // Five digits can exceed 16 bits and wrap: 65535 gives -1.
    return static_cast<int16_t>(value);
  }

  // X: the string of a variable is read, the current one resumes after it.
  void Substring() {
    core::Value v = Variable();
    if (!v.IsString()) Fail(ErrorCode::TypeMismatch);
    vars::StringDescriptor d = vars::ReadDescriptor(in_, v.descriptor);
    // The text is copied out of string storage, so reading goes on from the copy whatever later
    // happens to the variable.
    std::string text(d.length, '\0');
    for (int i = 0; i < d.length; ++i) text[i] = static_cast<char>(in_.data[static_cast<uint16_t>(d.address + i)]);
    // Each nested X is charged to the interpreter's stack. The room is checked before the pointer
    // and the suspended list change, so a failure leaves both as they were.
    core::CheckStackRoom(in_, 2);
    in_.exec.stack_pointer = static_cast<uint16_t>(in_.exec.stack_pointer - 4);
    // Variable has already moved pos_ past the name, so the outer string resumes with the command
    // after it.
    suspended_.push_back(Suspended{std::move(text_), pos_});
    text_ = std::move(text);
    pos_ = 0;
  }

  // Step 5: the three bytes of VARPTR$ or a name ended by ";".
  core::Value Variable() {
    // A name starts with a letter, so a byte below 9 can only be the type that opens the
    // three-byte form. The address follows low byte first: 0x34, 0x12 means 0x1234.
    if (text_.size() - pos_ >= 3 && static_cast<uint8_t>(text_[pos_]) < 9) {
      uint8_t type = static_cast<uint8_t>(text_[pos_]);
      uint16_t address = static_cast<uint16_t>(static_cast<uint8_t>(text_[pos_ + 1]) |
                                               (static_cast<uint8_t>(text_[pos_ + 2]) << 8));
      pos_ += 3;
      if (type != 2 && type != 3 && type != 4 && type != 8) Fail(ErrorCode::IllegalFunctionCall);
      if (!NamesVariable(in_, type, address)) Fail(ErrorCode::IllegalFunctionCall);
      vars::VariableRef ref{address, static_cast<num::ValueType>(type)};
      return core::LoadValue(in_, ref);
    }
    std::string name;
    for (;;) {
      uint8_t c;
      // The ";" is compulsory after a name; running out of text first is an error.
      if (pos_ >= text_.size()) Fail(ErrorCode::IllegalFunctionCall);
      c = static_cast<uint8_t>(text_[pos_++]);
      if (c == ' ') continue;
      if (c >= 0x60) c = static_cast<uint8_t>(c - 0x20);
      if (c == ';') break;
      if (name.size() >= kMaxNameLength) Fail(ErrorCode::IllegalFunctionCall);
      name.push_back(static_cast<char>(c));
    }
    return NamedValue(name);
  }

 private:
  struct Suspended {
    std::string text;
    size_t pos;
  };

  // A simple variable by name; one that does not exist reads as 0 or "".
  core::Value NamedValue(const std::string& text) {
    auto name_char = [](uint8_t c) { return IsLetter(c) || IsDigit(c) || c == '.'; };
    size_t i = 0;
    if (text.empty() || !IsLetter(static_cast<uint8_t>(text[0]))) Fail(ErrorCode::IllegalFunctionCall);
    vars::StoredName name;
    name.first = static_cast<uint8_t>(text[i++]);
    if (i < text.size() && name_char(static_cast<uint8_t>(text[i]))) {
      name.second = static_cast<uint8_t>(text[i++]);
      while (i < text.size() && name_char(static_cast<uint8_t>(text[i]))) {
        // first and second hold two characters, so further takes at most 38 of the 40 allowed.
        if (name.count >= kMaxNameLength - 2) Fail(ErrorCode::IllegalFunctionCall);
        // Characters from the third on are stored with the high bit set, and the lookup name has
        // to be built the same way.
        name.further[name.count++] = static_cast<uint8_t>(text[i++] | 0x80);
      }
    }
    // The first letter decides the type unless a suffix follows, and nothing may come after that
    // suffix.
    num::ValueType type = vars::DefaultType(in_, name.first);
    if (i < text.size()) {
      switch (text[i++]) {
        case '%': type = num::ValueType::Integer; break;
        case '!': type = num::ValueType::Single; break;
        case '#': type = num::ValueType::Double; break;
        case '$': type = num::ValueType::String; break;
        default: Fail(ErrorCode::IllegalFunctionCall);
      }
    }
    if (i != text.size()) Fail(ErrorCode::IllegalFunctionCall);
    name.type = static_cast<uint8_t>(type);
    uint16_t address = vars::PeekSimple(in_, name);
    // The lookup only peeks: a missing variable is not created, and gives a zero of the right type
    // or an empty string.
    if (address == 0) {
      if (type == num::ValueType::String) return core::Value::OfString(EmptyDescriptor());
      core::Value zero;
      zero.number = num::ForceType(num::Number(int16_t{0}), type).value;
      return zero;
    }
    return core::LoadValue(in_, vars::VariableRef{address, type});
  }

  uint16_t EmptyDescriptor() { return vars::MakeTempString(in_, "", 0); }

  Interpreter& in_;
  std::string text_;
  size_t pos_ = 0;
  std::vector<Suspended> suspended_;
};

// Floor of v * 256: the move with 8 fraction bits, toward minus infinity.
int64_t FixedFloor(Single v) {
  if (v.IsZero()) return 0;
  int64_t m = v.Mantissa();
  // For 1.5 the mantissa is 0xC00000 and the exponent 129, so shift is -15 and the result 384,
  // which is 1.5 * 256.
  int shift = static_cast<int>(v.Exponent()) - 144;  // value * 256 = m * 2^shift
  int64_t magnitude_floor, magnitude_ceil;
  if (shift >= 0) {
    if (shift > 30) shift = 30;  // far beyond any screen: wraps like the pen
    magnitude_floor = magnitude_ceil = m << shift;
  } else if (shift < -40) {
    // The mantissa has 24 bits, so the value is a tiny fraction: its floor is 0 and its ceiling 1,
    // without shifting by a huge count.
    magnitude_floor = 0, magnitude_ceil = 1;
  } else {
    magnitude_floor = m >> -shift;
    magnitude_ceil = (m + (int64_t{1} << -shift) - 1) >> -shift;
  }
  // Rounding a negative value down means rounding its magnitude up: -2.56 gives -3.
  return v.IsNegative() ? -magnitude_ceil : magnitude_floor;
}

// Takes command letters from reader_ and applies them to the shared graphics state. B and N only
// set flags, which act on the next move; each move ends in Finish, which draws, places the pen and
// clears them. Scale and rotation live in g_.draw and so outlast one statement.
class Drawing {
 public:
  explicit Drawing(Interpreter& in) : in_(in), g_(in.graphics), reader_(in) {}

  void Run(std::string text) {
    reader_.Start(std::move(text));
    uint8_t c;
    while (reader_.Next(c)) Command(c);
  }

 private:
  // A letter or the end of the string means a distance of 1; anything else goes to Number, so "U;"
  // moves by 0.
  int16_t Optional() { return reader_.NumberFollows() ? reader_.Number() : 1; }
  int16_t Required() {
    if (!reader_.NumberFollows()) Fail(ErrorCode::IllegalFunctionCall);
    return reader_.Number();
  }
  // A number where P needs one: a "," or another character that starts no
  // number gives 0.
  int16_t PaintNumber() {
    uint8_t c;
    if (!reader_.Peek(c)) Fail(ErrorCode::IllegalFunctionCall);
    // The "," is left in place because Comma reads it next.
    if (c == ',' || !(IsDigit(c) || c == '+' || c == '-' || c == '=')) return 0;
    return reader_.Number();
  }
  void Comma() {
    uint8_t c;
    if (!reader_.Next(c) || c != ',') Fail(ErrorCode::IllegalFunctionCall);
  }

  void Command(uint8_t c) {
    switch (c) {
      // Rows count downward, so U subtracts and D adds; a negative distance turns the direction
      // round, and U-5 equals D5.
      case 'U': { int16_t n = Optional(); Move(0, -n); break; }
      case 'D': { int16_t n = Optional(); Move(0, n); break; }
      case 'L': { int16_t n = Optional(); Move(-n, 0); break; }
      case 'R': { int16_t n = Optional(); Move(n, 0); break; }
      case 'E': { int16_t n = Optional(); Move(n, -n); break; }
      case 'F': { int16_t n = Optional(); Move(n, n); break; }
      case 'G': { int16_t n = Optional(); Move(-n, n); break; }
      case 'H': { int16_t n = Optional(); Move(-n, -n); break; }
      case 'M': MoveCommand(); break;
      case 'B': g_.draw.blank = true; break;
      case 'N': g_.draw.no_move = true; break;
      case 'A': {
        int16_t n = Required();
        if (n < 0 || n > 3) Fail(ErrorCode::IllegalFunctionCall);
        SetAngle(static_cast<int16_t>(n * 90));
        break;
      }
      case 'T': {
        uint8_t a;
        if (!reader_.Next(a) || a != 'A') Fail(ErrorCode::IllegalFunctionCall);
        uint8_t peek;
        if (!reader_.Peek(peek)) Fail(ErrorCode::IllegalFunctionCall);
        int16_t n = reader_.Number();
        if (n < -360 || n > 360) Fail(ErrorCode::IllegalFunctionCall);
        // Negative angles become their positive equivalent: -90 is stored as 270.
        SetAngle(static_cast<int16_t>(n < 0 ? n + 360 : n));
        break;
      }
      case 'C': PixelSetColour(g_, static_cast<uint8_t>(Required())); break;
      case 'S': {
        int16_t n = Required();
        if (n < 1 || n > 255) Fail(ErrorCode::IllegalFunctionCall);
        // The scale counts quarters: S4 keeps lengths as written and S8 doubles them.
        g_.draw.scale = static_cast<uint8_t>(n);
        break;
      }
      case 'P': PaintCommand(); break;
      case 'X': reader_.Substring(); break;
      default: Fail(ErrorCode::IllegalFunctionCall);
    }
  }

  // Stores the rotation Move applies: x gains rx times dy and y gains ry times dx. The aspect
  // ratio enters once inverted and once directly because pixels are not square: at 90 degrees with
  // aspect 0.832, R10 goes up about 8.3 rows and U10 goes left about 12 columns.
  void SetAngle(int16_t degrees) {
    Single theta = Mul(in_, SingleOfInt(degrees), kDegree);
    num::NumberResult s = num::SinSingle(theta), c = num::CosSingle(theta);
    g_.draw.rc = c.value.s;
    g_.draw.ry = num::NegateSingle(Mul(in_, s.value.s, g_.aspect));
    g_.draw.rx = Div(in_, s.value.s, g_.aspect);
  }

  void MoveCommand() {
    uint8_t c;
    if (!reader_.Peek(c)) Fail(ErrorCode::IllegalFunctionCall);
    // The sign of x alone decides: M+5,3 is relative and is scaled and rotated, while M5,+3 is a
    // plain pixel position.
    bool relative = c == '+' || c == '-';
    int16_t x = reader_.Number();
    Comma();
    int16_t y = reader_.Number();
    if (relative) {
      Move(x, y);
      return;
    }
    Finish(x, y, 128, 128);
  }

  void PaintCommand() {
    PaintQueueSetup(in_);
    int16_t p = PaintNumber();
    Comma();
    int16_t b = PaintNumber();
    uint8_t paint = static_cast<uint8_t>(p);
    PixelSetColour(g_, paint);
    int x = g_.lx, y = g_.ly;
    // A pen outside the viewport paints nothing, but the colour has changed by then. The copies
    // keep ClipPoint from moving the pen itself.
    if (!ClipPoint(g_, x, y)) return;
    PaintFillColour(in_, x, y, paint, static_cast<uint8_t>(b));
    PixelSetColour(g_, paint);
  }

  void Move(int16_t dx, int16_t dy) {
    DrawState& d = g_.draw;
    if (d.scale != 0) {
      // The product is cut to 16 bits before the division, so long moves wrap: 200 at scale 200 is
      // 40000, which becomes -25536 and then -6384.
      dx = static_cast<int16_t>(static_cast<int16_t>(dx * d.scale) / 4);
      dy = static_cast<int16_t>(static_cast<int16_t>(dy * d.scale) / 4);
    }
    uint8_t fx = d.fx, fy = d.fy;
    int16_t mx = dx, my = dy;
    // At 0 degrees rx is zero and the cosine positive, so the whole-pixel move is used as it is
    // and the fraction stays. The test on rc catches a half turn, whose sine may also be zero.
    if (!d.rx.IsZero() || d.rc.IsNegative()) {
      Single sx = SingleOfInt(dx), sy = SingleOfInt(dy);
      Single vx = Add(in_, Mul(in_, d.rc, sx), Mul(in_, d.rx, sy));
      Single vy = Add(in_, Mul(in_, d.rc, sy), Mul(in_, d.ry, sx));
      auto apply = [](Single v, uint8_t& fraction) {
        // The low byte joins the pen's fraction and a carry adds a pixel: fraction 128 and a move
        // of 1.5 (384) sum to 256, giving 2 pixels and fraction 0. For a move of -0.01 fixed is
        // -3, which splits into -1 and 253; with 128 that carries back to 0 pixels, fraction 125.
        int64_t fixed = FixedFloor(v);
        int sum = fraction + static_cast<int>(fixed & 0xFF);
        fraction = static_cast<uint8_t>(sum);
        return static_cast<int16_t>((fixed >> 8) + (sum >> 8));
      };
      mx = apply(vx, fx);
      my = apply(vy, fy);
    }
    Finish(static_cast<int16_t>(g_.lx + mx), static_cast<int16_t>(g_.ly + my), fx, fy);
  }

  void Finish(int16_t x, int16_t y, uint8_t fx, uint8_t fy) {
    DrawState& d = g_.draw;
    if (!d.blank) {
      // ex and ey take the line's starting point, which is the pen before it moves.
      g_.ex = g_.lx;
      g_.ey = g_.ly;
      DrawLine(in_, x, y, g_.lx, g_.ly);
    }
    // After N both the position and its fraction stay, so the next move starts exactly where this
    // one did.
    if (!d.no_move) {
      g_.lx = x;
      g_.ly = y;
      d.fx = fx;
      d.fy = fy;
    }
    d.blank = d.no_move = false;
  }

  Interpreter& in_;
  GraphicsState& g_;
  DrawReader reader_;
};

}  // namespace

void StatementDraw(Interpreter& in) {
  RequireGraphics(in);
  uint16_t descriptor = core::EvaluateString(in);
  vars::StringDescriptor d = vars::ReadDescriptor(in, descriptor);
  // Copied before the temporary is released, since the commands run after that and may read other
  // strings.
  std::string text(d.length, '\0');
  for (int i = 0; i < d.length; ++i) text[i] = static_cast<char>(in.data[static_cast<uint16_t>(d.address + i)]);
  vars::ReleaseTemp(in, descriptor);
  // A B or N left at the end of an earlier string must not affect the first move of this one.
  in.graphics.draw.blank = in.graphics.draw.no_move = false;
  uint16_t stack = in.exec.stack_pointer;
  Drawing drawing(in);
  drawing.Run(std::move(text));
  in.exec.stack_pointer = stack;
}

}  // namespace zz::screen
