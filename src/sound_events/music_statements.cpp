/*
 * Turns BEEP, SOUND and PLAY into calls on the sound engine and answers PLAY(n). A PLAY string is
 * copied out of string space and run by RunMusic, which takes command letters from a MusicReader,
 * keeps octave, length, tempo, articulation and mode in in.events.music, and sends notes and rests
 * through PlayNote to the engine. Those settings outlive the statement, and SOUND uses the mode
 * that MF or MB last chose. Commands act as they are read, so an error late in a string leaves
 * earlier notes played and earlier settings changed.
 */
#include "sound_events/music_statements.h"

#include "console/keyboard.h"
#include "core/control_stack.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"
#include "sound_events/event_traps.h"
#include "sound_events/sound_engine.h"
#include "sound_events/trap_keys.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::sound_events {

namespace {

constexpr uint8_t kOnToken = 0x95, kOffToken = 0xDD, kStopToken = 0x90;
// Counts a type suffix too: ReadReference refuses a 41st character before the ";".
constexpr size_t kMaxName = 40;

// Octave 6 of PLAY, C to B.
constexpr uint16_t kNoteFrequency[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

[[noreturn]] void Illegal() { Fail(ErrorCode::IllegalFunctionCall); }

// Between notes, as between statements: Break, and the trap keys.
void PollAfterSound(Interpreter& in) {
  if (console::KeyboardPoll(in)) core::BreakStop(in);
  TakeKeyTrapEvents(in);
}

// A frequency that SoundPlay refuses becomes an illegal function call. 0 is accepted as a silent
// note, which rests and gaps rely on.
void Play(Interpreter& in, uint16_t frequency, uint16_t units, bool counted) {
  if (!SoundPlay(in, in.events.music.mode, frequency, units, counted)) Illegal();
  PollAfterSound(in);
}

bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Whether a value address still belongs to a variable or array element of
// that type, so that a VARPTR$ kept past a change of the tables (or made up)
// reads nothing else.
bool NamesVariable(const Interpreter& in, uint16_t address, uint8_t type) {
  // Offsets are held in 32 bits so that r + size cannot wrap past 65535 and slip under the bounds
  // test.
  uint32_t end = in.ReadWord(core::layout::kArrayStart);
  for (uint32_t r = in.ReadWord(core::layout::kVariableStart); r + vars::kRecordFurther <= end;) {
    uint32_t size = vars::SimpleRecordSize(in, r);
    if (r + size > end) break;
    if (in.data[r] == type && r + vars::RecordHeaderSize(in, r) == address) return true;
    r += size;
  }
  uint32_t arrays_end = in.ReadWord(core::layout::kArrayEnd);
  for (uint32_t r = end; r + vars::kRecordFurther <= arrays_end;) {
    uint32_t size = vars::ArrayRecordSize(in, r);
    // A zero size would leave r in place and loop forever.
    if (size == 0 || r + size > arrays_end) break;
    uint32_t length_at = r + vars::RecordHeaderSize(in, r);
    // The byte at length_at + 2 counts two-byte entries that precede the elements: a count of 2
    // puts the first element at length_at + 7.
    uint32_t first = length_at + 3 + 2u * in.data[static_cast<uint16_t>(length_at + 2)];
    // The type number doubles as the element size, so the address must fall on an element: in an
    // integer array (type 2) whose elements start at 1000, 1004 passes and 1003 does not.
    if (in.data[r] == type && address >= first && address < r + size && (address - first) % type == 0) return true;
    r += size;
  }
  return false;
}

// Copies the bytes, so the text stays usable after the descriptor is released or string space
// changes.
std::string StringAt(const Interpreter& in, uint16_t descriptor_address) {
  vars::StringDescriptor s = vars::ReadDescriptor(in, descriptor_address);
  std::string text(s.length, '\0');
  for (unsigned i = 0; i < s.length; ++i) text[i] = static_cast<char>(in.data[static_cast<uint16_t>(s.address + i)]);
  return text;
}

}  // namespace

MusicReader::MusicReader(Interpreter& in, std::string text) : in_(in), saved_stack_(in.exec.stack_pointer) {
  frames_.push_back(Frame{std::move(text), 0});
}

// Restoring the saved pointer gives back the room of every substring still open, so a reader
// destroyed in mid-string leaves the stack as it found it.
MusicReader::~MusicReader() { in_.exec.stack_pointer = saved_stack_; }

// The outermost frame stays even when finished, so frames_.back() is valid at all times. The 4
// bytes given back match the two words EnterSubstring pushed.
void MusicReader::DropFinished() {
  while (frames_.size() > 1 && frames_.back().position >= frames_.back().text.size()) {
    frames_.pop_back();
    in_.exec.stack_pointer = static_cast<uint16_t>(in_.exec.stack_pointer + 4);
  }
}

// Looks only in the current frame, so a number or name cannot run on from a substring into the
// string around it. Folding applies to all bytes from 0x60 up ("a", 0x61, becomes "A", 0x41),
// which makes this unfit for binary data.
bool MusicReader::Peek(uint8_t& c) {
  Frame& f = frames_.back();
  while (f.position < f.text.size() && f.text[f.position] == ' ') ++f.position;
  if (f.position >= f.text.size()) return false;
  c = static_cast<uint8_t>(f.text[f.position]);
  if (c >= 0x60) c = static_cast<uint8_t>(c - 0x20);
  return true;
}

// Makes an accidental touch its letter: "C#" is a sharp, but in "C #" the "#" is read as a command
// and is illegal.
bool MusicReader::PeekRaw(uint8_t& c) const {
  const Frame& f = frames_.back();
  if (f.position >= f.text.size()) return false;
  c = static_cast<uint8_t>(f.text[f.position]);
  return true;
}

void MusicReader::Skip() { ++frames_.back().position; }

bool MusicReader::AtStringEnd() {
  uint8_t c;
  return !Peek(c);
}

// Unlike Peek, this goes on into the suspended string, so an M that ends a substring takes its
// second letter from the string around it.
bool MusicReader::NextCommand(uint8_t& c) {
  for (;;) {
    if (Peek(c)) {
      Skip();
      return true;
    }
    if (frames_.size() == 1) return false;
    frames_.back().position = frames_.back().text.size();
    DropFinished();
  }
}

bool MusicReader::NumberFollows() {
  uint8_t c;
  return Peek(c) && !IsLetter(c);
}

// No digits give 0. A fifth digit must be the last thing in its string apart from blanks, so the
// value cannot pass 99999.
int32_t MusicReader::ReadDigits() {
  int32_t value = 0;
  int digits = 0;
  uint8_t c;
  while (Peek(c)) {
    if (c == ';') {
      Skip();
      break;
    }
    if (!IsDigit(c)) break;
    Skip();
    value = value * 10 + (c - '0');
    if (++digits == 5) {
      if (!AtStringEnd()) Illegal();
      break;
    }
  }
  return value;
}

// Signs combine, so "--5" is 5, and they apply to a "=" reference as well.
int32_t MusicReader::ReadNumber() {
  int32_t sign = 1;
  uint8_t c;
  while (Peek(c) && (c == '+' || c == '-')) {
    Skip();
    if (c == '-') sign = -sign;
  }
  if (Peek(c) && c == '=') {
    Skip();
    Reference r = ReadReference();
    // Checked before existence: a string variable is a mismatch even when it does not exist, while
    // a missing numeric one counts as 0.
    if (r.type == 3) Fail(ErrorCode::TypeMismatch);
    if (r.address == 0) return 0;
    core::Value v = core::LoadValue(in_, vars::VariableRef{r.address, static_cast<num::ValueType>(r.type)});
    return sign * core::IntegerOf(v);
  }
  return sign * ReadDigits();
}

MusicReader::Reference MusicReader::ReadReference() {
  Frame& f = frames_.back();
  auto raw = [&f](size_t i) { return static_cast<uint8_t>(f.text[f.position + i]); };
  // The reader stands right after "=" or "X". A first byte below 9 cannot start a name, so it
  // marks the VARPTR$ form: type, address low, address high. The bytes are taken raw because Peek
  // would skip a 0x20 and alter values from 0x60 up.
  if (f.text.size() - f.position >= 3 && raw(0) < 9) {
    Reference r{static_cast<uint16_t>(raw(1) | (raw(2) << 8)), raw(0)};
    f.position += 3;
    if ((r.type != 2 && r.type != 3 && r.type != 4 && r.type != 8) || !NamesVariable(in_, r.address, r.type)) {
      Illegal();
    }
    uint8_t c;
    if (Peek(c) && c == ';') Skip();  // a ";" after the reference is allowed
    return r;
  }
  // A name ended by ";".
  std::string name;
  uint8_t c;
  for (;;) {
    if (!Peek(c)) Illegal();
    Skip();
    if (c == ';') break;
    if (name.size() == kMaxName) Illegal();
    name.push_back(static_cast<char>(c));
  }
  vars::StoredName stored;
  size_t i = 0;
  auto name_char = [](uint8_t ch) { return IsLetter(ch) || IsDigit(ch) || ch == '.'; };
  if (name.empty() || !IsLetter(static_cast<uint8_t>(name[0]))) Illegal();
  stored.first = static_cast<uint8_t>(name[i++]);
  if (i < name.size() && name_char(static_cast<uint8_t>(name[i]))) {
    stored.second = static_cast<uint8_t>(name[i++]);
    while (i < name.size() && name_char(static_cast<uint8_t>(name[i]))) {
      if (stored.count >= kMaxName - 2) Illegal();
      // Characters from the third on carry the high bit: ALPHA% is stored as A, L, then P, H and A
      // with bit 7 set, and a count of 3.
      stored.further[stored.count++] = static_cast<uint8_t>(name[i++] | 0x80);
    }
  }
  num::ValueType type = vars::DefaultType(in_, stored.first);
  if (i < name.size()) {
    switch (name[i++]) {
      case '%': type = num::ValueType::Integer; break;
      case '$': type = num::ValueType::String; break;
      case '!': type = num::ValueType::Single; break;
      case '#': type = num::ValueType::Double; break;
      default: Illegal();
    }
  }
  if (i != name.size()) Illegal();
  stored.type = static_cast<uint8_t>(type);
  return Reference{vars::PeekSimple(in_, stored), stored.type};
}

void MusicReader::EnterSubstring() {
  Reference r = ReadReference();
  if (r.type != 3) Fail(ErrorCode::TypeMismatch);
  std::string text = r.address == 0 ? std::string() : StringAt(in_, r.address);
  // The room is checked before the pushes, which bounds how deeply strings can nest, including one
  // that names itself.
  core::CheckStackRoom(in_, 2);
  in_.Push(0);
  in_.Push(0);
  frames_.push_back(Frame{std::move(text), 0});
}

namespace {

// A note (semitone 1..12) or rest (0) of PLAY.
void PlayNote(Interpreter& in, unsigned semitone, unsigned octave, unsigned length, unsigned dots) {
  MusicState& m = in.events.music;
  uint16_t frequency = 0;
  if (semitone != 0) {
    uint16_t f = kNoteFrequency[semitone - 1];
    // Needs an octave of 0 to 6, or the unsigned subtraction wraps; O, N, "<" and ">" all keep to
    // that range.
    unsigned shift = 6 - octave;
    frequency = static_cast<uint16_t>(f >> shift);
    // Rounds to nearest by the last bit shifted out: D sharp in octave 0 is 4978 / 64 = 77.8,
    // shifted to 77 and raised to 78.
    if (shift != 0 && ((f >> (shift - 1)) & 1)) ++frequency;
  }
  // Tempo 120 and length 4 give 96000 / 480 = 200 units.
  uint32_t base = 96000u / (uint32_t{m.tempo} * length);
  if (base == 0) return;
  uint32_t duration = base, add = base;
  // Each dot adds half of the previous addition: 200 units become 300 with one dot and 350 with
  // two.
  for (unsigned i = 0; i < dots; ++i) {
    add /= 2;
    duration += add;
    if (duration > 65535) Illegal();
  }
  if (semitone == 0 || m.articulation == 1) {
    Play(in, frequency, static_cast<uint16_t>(duration), true);
    return;
  }
  bool staccato = m.articulation == 2;
  // Of 200 units, a staccato note sounds for 150 and rests for 50; a normal one sounds for 175 and
  // rests for 25.
  uint32_t sounding = staccato ? duration * 3 / 4 : duration * 7 / 8;
  if (sounding == 0) sounding = 1;
  Play(in, frequency, static_cast<uint16_t>(sounding), true);
  uint32_t gap = staccato ? duration / 4 : duration / 8;
  // The gap goes uncounted, so a queued note and its gap add one to the note count, not two.
  if (gap != 0) Play(in, 0, static_cast<uint16_t>(gap), false);
}

// The optional length and dots after a note.
void NoteTail(MusicReader& r, unsigned& length, unsigned& dots) {
  uint8_t c;
  if (r.Peek(c) && (IsDigit(c) || c == ';')) {
    // A 0 or a bare ";" leaves the caller's default length in place.
    int32_t l = r.ReadDigits();
    if (l > 64) Illegal();
    if (l != 0) length = static_cast<unsigned>(l);
  }
  dots = 0;
  while (r.Peek(c) && c == '.') {
    r.Skip();
    ++dots;
  }
}

int32_t RequiredNumber(MusicReader& r, int32_t low, int32_t high) {
  if (!r.NumberFollows()) Illegal();
  int32_t n = r.ReadNumber();
  if (n < low || n > high) Illegal();
  return n;
}

// Semitone of a note letter with its accidental (0: no such note).
unsigned Semitone(uint8_t letter, int accidental) {
  static constexpr int8_t kNatural[7] = {10, 12, 1, 3, 5, 6, 8};  // A..G
  // The zeros here and in kFlat are B sharp, E sharp, C flat and F flat, which RunMusic rejects.
  static constexpr int8_t kSharp[7] = {11, 0, 2, 4, 0, 7, 9};
  static constexpr int8_t kFlat[7] = {9, 11, 0, 2, 4, 0, 7};
  unsigned i = letter - 'A';
  return static_cast<unsigned>(accidental > 0 ? kSharp[i] : accidental < 0 ? kFlat[i] : kNatural[i]);
}

void RunMusic(Interpreter& in, std::string text) {
  MusicReader r(in, std::move(text));
  MusicState& m = in.events.music;
  uint8_t c;
  while (r.NextCommand(c)) {
    if (c >= 'A' && c <= 'G') {
      int accidental = 0;
      uint8_t a;
      if (r.PeekRaw(a) && (a == '#' || a == '+' || a == '-')) {
        r.Skip();
        accidental = a == '-' ? -1 : 1;
      }
      unsigned k = Semitone(c, accidental);
      if (k == 0) Illegal();
      unsigned length = m.length, dots = 0;
      NoteTail(r, length, dots);
      PlayNote(in, k, m.octave, length, dots);
      continue;
    }
    switch (c) {
      case 'N': {
        int32_t n = RequiredNumber(r, 0, 84);
        unsigned length = m.length, dots = 0;
        NoteTail(r, length, dots);
        if (n == 0) PlayNote(in, 0, m.octave, length, dots);
        else PlayNote(in, (n - 1) % 12 + 1, static_cast<unsigned>((n - 1) / 12), length, dots);
        break;
      }
      case 'O': m.octave = static_cast<uint8_t>(RequiredNumber(r, 0, 6)); break;
      case 'L': m.length = static_cast<uint8_t>(RequiredNumber(r, 1, 64)); break;
      case 'T': m.tempo = static_cast<uint8_t>(RequiredNumber(r, 32, 255)); break;
      case 'P': {
        int32_t n = RequiredNumber(r, 0, 64);
        unsigned dots = 0;
        uint8_t d;
        while (r.Peek(d) && d == '.') {
          r.Skip();
          ++dots;
        }
        // P0 makes no sound and no pause, whereas N0 rests for the current length.
        if (n != 0) PlayNote(in, 0, m.octave, static_cast<unsigned>(n), dots);
        break;
      }
      case 'M': {
        uint8_t k;
        if (!r.NextCommand(k)) Illegal();
        switch (k) {
          case 'L': m.articulation = 1; break;
          case 'S': m.articulation = 2; break;
          case 'N': m.articulation = 3; break;
          case 'F': m.mode = kForeground; break;
          case 'B': m.mode = kBackground; break;
          default: Illegal();
        }
        break;
      }
      case 'X': r.EnterSubstring(); break;
      case '<':
        if (m.octave > 0) --m.octave;
        break;
      case '>':
        if (m.octave < 6) ++m.octave;
        break;
      default: Illegal();
    }
  }
}

}  // namespace

// Plays in the foreground whatever mode PLAY has set, so a background tune finishes first. The
// result needs no check because 800 is within the engine's range.
void StatementBeep(Interpreter& in) {
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  SoundPlay(in, kForeground, 800, 100, false);
  PollAfterSound(in);
}

void StatementSound(Interpreter& in) {
  int16_t frequency = core::EvaluateInteger(in);
  if (in.CurrentChar() != ',') Fail(ErrorCode::SyntaxError);
  in.NextChar();
  core::Value d = core::EvaluateExpression(in);
  core::ForceType(in, d, num::ValueType::Single);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  if (d.number.s.IsZero()) {
    // A zero duration silences everything, queued notes included, and the frequency is not
    // range-checked on this path.
    SoundStopAll(in);
    return;
  }
  // |d| >= 65536: the exponent byte of 65536 is 145.
  if (d.number.s.Exponent() >= 145) Illegal();
  num::SingleResult u = num::MulSingle(d.number.s, num::IntToSingle(22));
  uint16_t units = 65535;
  // A product of 65536 or more keeps the 65535 limit instead of wrapping: 3000 * 22 = 66000 plays
  // as 65535 units.
  if (u.value.Exponent() < 145) {
    num::PatternResult p = num::BitPattern(num::Number(u.value));
    if (p.error != 0) Fail(static_cast<ErrorCode>(p.error));
    units = p.value;
  }
  // A negative frequency turns into a value above 32767 here, which the engine refuses, so it ends
  // as an illegal function call.
  Play(in, static_cast<uint16_t>(frequency), units, true);
}

void StatementPlay(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == kOnToken || c == kOffToken || c == kStopToken) {
    PlaySwitch(in, ReadSwitchWord(in));
    return;
  }
  uint16_t descriptor = core::EvaluateString(in);
  std::string text = StringAt(in, descriptor);
  // The text is copied first because the temporary is given up here, ahead of the syntax check and
  // of any playing.
  vars::ReleaseTemp(in, descriptor);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  RunMusic(in, std::move(text));
}

void FunctionPlay(Interpreter& in) {
  // The argument is evaluated and converted, but its value does not affect the answer.
  core::ByteOf(core::EvaluateParenthesized(in));
  // In foreground mode the answer is 0 without asking the engine.
  int16_t count = in.events.music.mode == kBackground ? PlayControl(in, 1) : 0;
  in.eval.acc = core::Value::Integer(count);
}

}  // namespace zz::sound_events
