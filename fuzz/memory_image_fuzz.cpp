// Arbitrary bytes written into the DataArea of a stopped program, the way
// BLOAD (and later POKE) can write them: over the fixed area's pointers,
// the program's links, the variable and array records, string
// descriptors, the file blocks and the stack frames of GOSUB, FOR and
// WHILE. Then a typed session continues, lists, saves, reads, closes and
// chains, with a Break after a budget of statements. Whatever the bytes, the
// interpreter must neither crash, nor touch memory outside the data
// segment, nor hang in a scan of its own (a BASIC-level loop ends by
// the Break), nor write files without bound.
#include <stdlib.h>
#include <sys/stat.h>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/keyboard.h"
#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "io/file_table.h"
#include "platform/address_space.h"
#include "platform/dos_clock.h"
#include "platform/dos_drives.h"
#include "platform/dos_environment.h"
#include "platform/dos_handles.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
using zz::fuzz::Check;

#if defined(__SANITIZE_ADDRESS__)
#define ZZ_POISON_OUTSIDE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZZ_POISON_OUTSIDE 1
#endif
#endif

// Regions of the address space outside the data segment that the
// interpreter writes itself: the BIOS data area with the data-segment word
// at 0000:0510h, and the adapter's memory at B800h.
constexpr uint32_t kBiosAreaStart = 0x400, kBiosAreaEnd = 0x600;
constexpr uint32_t kVideoStart = 0xB8000, kVideoEnd = 0xC0000;

// Poisons the address space outside the data segment and the BIOS's own
// regions while the session runs.
class OutsideDataSegment {
 public:
  explicit OutsideDataSegment(Interpreter& in) : all_(in.memory.Window(0)) { Set(true); }
  ~OutsideDataSegment() { Open(); }
  void Open() {
    if (poisoned_) Set(false);
  }

 private:
  void Set(bool poison) {
    poisoned_ = poison;
#ifdef ZZ_POISON_OUTSIDE
    uint32_t window = zz::platform::AddressSpace::Linear(zz::platform::kDataSegment, 0);
    uint32_t above = window + 0x10000;
    auto mark = poison ? __asan_poison_memory_region : __asan_unpoison_memory_region;
    mark(all_, kBiosAreaStart);
    mark(all_ + kBiosAreaEnd, window - kBiosAreaEnd);
    mark(all_ + above, kVideoStart - above);
    mark(all_ + kVideoEnd, zz::platform::AddressSpace::kSize - kVideoEnd);
#endif
  }
  uint8_t* all_;
  bool poisoned_ = false;
};

// A host clock that moves on a hundredth of a second each time it is read,
// the same way for every input.
constexpr int64_t kClockStart = int64_t{1700000000} * 100;
int64_t g_clock = kClockStart;
int64_t TickingClock() { return ++g_clock; }

void Enter(Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }
}

// The program stops inside a GOSUB, a FOR and a WHILE with variables,
// arrays, strings, a DEF FN and three kinds of open file in place.
const char* const kProgram[] = {
    "10 DEFINT K: A$=\"HELLO\": DIM A(5),B$(3),M%(2,2): B$(1)=A$+\"X\": C%=7: D#=1.5: K=3",
    "20 OPEN \"O\",1,\"F.TXT\": PRINT #1,\"ABC\";: OPEN \"R\",2,\"R.DAT\",32",
    "30 FIELD #2,10 AS F$,22 AS G$: LSET F$=\"Q\": OPEN \"I\",3,\"IN.TXT\"",
    "40 DEF FNA(X)=X*2+LEN(A$): DATA 1,\"TWO\",3",
    "50 GOSUB 60: PRINT \"BACK\": END",
    "60 FOR I=1 TO 3: WHILE I<5: B$(2)=STRING$(I,65): STOP",
    "70 WEND: NEXT: RETURN",
};

// Typed after the bytes are in place; a Break follows each line, a few
// thousand statements later.
const char* const kSession[] = {
    "CONT", "PRINT A$;B$(1);B$(2);F$;G$;C%;D#;K;FNA(2);A(1);M%(1,1)", "LIST",
    "SAVE \"P\",A", "SAVE \"Q\"", "READ X,Y$,Z: PRINT X;Y$;Z", "PRINT FRE(\"\");FRE(0)",
    "X$=SPACE$(200)+A$: Y$=X$+X$", "PRINT #1,A$: PUT #2,1: GET #2,1: LINE INPUT #3,L$",
    "GOTO 70", "RETURN", "NEXT", "WEND", "ERASE A: DIM A(9)", "CLEAR", "RUN 60", "CLOSE",
    "CHAIN \"Q\",,ALL", "LOAD \"Q\"", "LIST",
};

// The region a patch lands in, chosen by the input.
uint16_t RegionStart(Interpreter& in, uint8_t region, uint16_t& size) {
  auto span = [&size](uint32_t from, uint32_t to) {
    size = to > from ? static_cast<uint16_t>(std::min<uint32_t>(to - from, 0xFFFF)) : 0;
    return static_cast<uint16_t>(from);
  };
  switch (region % 8) {
    case 0: return span(0, in.TextStart());
    case 1: return span(in.TextStart(), in.VariableStart());
    case 2: return span(in.VariableStart(), in.ArrayStart());
    case 3: return span(in.ArrayStart(), in.ArrayEnd());
    case 4: return span(in.StringBottom(), in.StringTop() + 1u);
    case 5: {
      uint16_t block = zz::io::FindFile(in, static_cast<uint8_t>(1 + region / 8 % 3));
      return span(block, block + 300u);
    }
    case 6: return span(in.exec.stack_pointer, in.StackTop() + 2u);
    default: return span(0, 0x10000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string& dir = zz::fuzz::ScratchDrive();
  // Every input starts from the same files, handles, directory and
  // environment, so that a finding replays.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
  DosResetHandles();
  Check(DosSetCurrentDrive('X' - 'A') == DosError::None);
  Check(DosChangeDirectory("X:\\") == DosError::None);
  DosEnvironmentReset({});
  g_clock = kClockStart;
  DosSetHostClock(TickingClock);
  DosResetClock();
  std::ofstream(dir + "/IN.TXT", std::ios::trunc) << "LINE ONE\r\nLINE TWO\r\n";

  zz::HostSetup setup;
  setup.use_key_script = true;
  zz::platform::MemoryHostIo host;
  Interpreter in(host, setup);
  // Under the address sanitizer a stray write outside the data segment is
  // reported where it happens, not only by the comparison at the end.
  OutsideDataSegment outside(in);
  zz::core::Startup(in, {});
  for (const char* line : kProgram) Enter(in, line);
  Enter(in, "RUN");

  // Patches: region, offset (2 bytes), length, bytes.
  size_t i = 0;
  while (i + 4 <= size) {
    uint8_t region = data[i];
    uint16_t offset = static_cast<uint16_t>(data[i + 1] | (data[i + 2] << 8));
    size_t length = data[i + 3];
    i += 4;
    uint16_t room = 0;
    uint16_t start = RegionStart(in, region, room);
    if (room == 0) continue;
    uint16_t at = static_cast<uint16_t>(start + offset % room);
    for (size_t k = 0; k < length && i < size; ++k, ++i) in.data[static_cast<uint16_t>(at + k)] = data[i];
  }

  std::string script;
  for (const char* line : kSession) script += std::string(line) + "\n{CTRL+BREAK}";
  Check(!zz::console::ParseKeyScript(script, in.keyboard.script));
  in.keyboard.script_pos = 0;
  try {
    zz::core::DirectMode(in, true);
  } catch (const zz::ExitInterpreter&) {
  }
  // Nothing but BLOAD writes outside the data segment and the BIOS's
  // regions, and the session does not BLOAD: the rest of the address space
  // is as it started.
  outside.Open();
  const uint8_t* all = in.memory.Window(0);
  uint32_t window = zz::platform::AddressSpace::Linear(zz::platform::kDataSegment, 0);
  for (uint32_t a = 0; a < zz::platform::AddressSpace::kSize; ++a) {
    bool own = (a >= kBiosAreaStart && a < kBiosAreaEnd) || (a >= window && a < window + 0x10000) ||
               (a >= kVideoStart && a < kVideoEnd);
    if (!own) Check(all[a] == 0);
  }
  // Saving lists at most the lines a DataArea can hold.
  for (const char* name : {"/P.BAS", "/Q.BAS", "/F.TXT", "/R.DAT"}) {
    struct stat st;
    if (stat((dir + name).c_str(), &st) == 0) Check(st.st_size < (4 << 20));
  }
  return 0;
}
