// CIRCLE, PAINT, GET and PUT with arguments taken from the bytes: any
// coordinates, radii, angles, aspects, colours, tile and background
// strings, array sizes and image headers (the header words written into
// the array as a program could POKE them), under viewports and windows.
// Beyond "no crash, nothing outside the address space" it checks that the
// image transfer never wrote past its array: the guard array after it
// keeps its bytes.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "fuzz_support.h"
#include "platform/host_io.h"
#include "vars/variables.h"

namespace {

using zz::fuzz::Check;

void Enter(zz::Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  }
}

// A line built in reading order: the bytes are taken left to right on
// every compiler, so a kept input replays the same statements anywhere.
struct Text {
  std::ostringstream out;
  template <typename T>
  Text& operator<<(const T& v) {
    out << v;
    return *this;
  }
  operator std::string() const { return out.str(); }
};

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int Word() {
    int low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }
  std::string Int() { return std::to_string(Word()); }
  // A number with a fraction and an exponent, as text.
  std::string Real() {
    int mantissa = Word();
    int exponent = static_cast<int8_t>(Byte()) % 40;
    return std::to_string(mantissa) + "E" + std::to_string(exponent);
  }
  std::string Str() {
    int n = Byte() % 70;
    std::string s = "\"\"";
    for (int i = 0; i < n; ++i) s += "+CHR$(" + std::to_string(Byte()) + ")";
    return s;
  }
  std::string Maybe(const std::string& value) { return Byte() & 1 ? value : ""; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

uint16_t ArrayStorage(zz::Interpreter& in, const char* name) {
  zz::core::Crunch(in, name);
  in.exec.text_pointer = zz::core::layout::kCrunchBuffer;
  zz::vars::VariableRef ref = zz::vars::FindVariable(in, zz::vars::LookupMode::ExpressionRead);
  return ref.address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes b(data, size);
  zz::platform::MemoryHostIo host("", true, false);
  zz::Interpreter in(host);
  zz::core::Startup(in, {});
  uint8_t setup = b.Byte();
  Enter(in, "SCREEN " + std::to_string(setup % 4));
  int elements = b.Byte() % 64;
  Enter(in, "DIM A%(" + std::to_string(elements) + "),G%(7)");
  for (int i = 0; i <= 7; ++i) Enter(in, "G%(" + std::to_string(i) + ")=" + std::to_string(0x1234 + i));
  if (setup & 0x04) Enter(in, Text() << "VIEW " << b.Maybe("SCREEN ") << "(" << b.Int() << "," << b.Int() << ")-(" << b.Int() << "," << b.Int() << ")," << b.Maybe(b.Int()) << "," << b.Maybe(b.Int()));
  if (setup & 0x08) Enter(in, Text() << "WINDOW " << b.Maybe("SCREEN ") << "(" << b.Real() << "," << b.Real() << ")-(" << b.Real() << "," << b.Real() << ")");
  Enter(in, Text() << "CIRCLE " << b.Maybe("STEP") << "(" << b.Int() << "," << b.Int() << ")," << b.Real() << "," << b.Maybe(b.Int()) << "," <<
                b.Maybe(b.Real()) << "," << b.Maybe(b.Real()) << "," << b.Real());
  Enter(in, Text() << "LINE (" << b.Int() << "," << b.Int() << ")-(" << b.Int() << "," << b.Int() << ")," << b.Maybe(b.Int()) << "," <<
                b.Maybe(b.Byte() & 1 ? "B" : "BF"));
  std::string paint = b.Byte() & 1 ? b.Str() : b.Int();
  Enter(in, Text() << "PAINT (" << b.Int() << "," << b.Int() << ")," << paint << "," << b.Maybe(b.Int()) << "," << b.Maybe(b.Str()));
  Enter(in, Text() << "GET (" << b.Int() << "," << b.Int() << ")-" << b.Maybe("STEP") << "(" << b.Int() << "," << b.Int() << "),A%");
  // A header of any size, as POKE could leave it (when A% has room for
  // one: its storage is 2 bytes an element).
  uint16_t storage = ArrayStorage(in, "A%(0)");
  if ((b.Byte() & 1) && elements >= 1) {
    in.data[storage] = b.Byte();
    in.data[static_cast<uint16_t>(storage + 1)] = b.Byte();
    in.data[static_cast<uint16_t>(storage + 2)] = b.Byte();
    in.data[static_cast<uint16_t>(storage + 3)] = b.Byte();
  }
  static const char* const kActions[] = {"", ",PSET", ",PRESET", ",AND", ",OR", ",XOR", ",", ",FOO"};
  Enter(in, Text() << "PUT (" << b.Int() << "," << b.Int() << "),A%" << kActions[b.Byte() % 8]);
  Enter(in, Text() << "PRINT POINT(" << b.Int() << "," << b.Int() << ");PMAP(" << b.Real() << "," << std::to_string(b.Byte() % 5) << ")");
  uint16_t guard = ArrayStorage(in, "G%(0)");
  for (int i = 0; i <= 7; ++i) Check(in.ReadWord(static_cast<uint16_t>(guard + 2 * i)) == 0x1234 + i);
  Check(in.ArrayStart() <= in.ArrayEnd() && in.ArrayEnd() <= in.StringBottom());
  return 0;
}
