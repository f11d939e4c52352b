// Arbitrary bytes as a data file read with INPUT # and LINE INPUT #, as a
// sequential file and as a random file's record. Beyond "no crash, nothing
// outside the DataArea, no hang" it checks that every item and line fits
// the line buffer without zero bytes, that each read takes at least one
// character (so a file is always used up), and that the reads through the
// statements end in "Input past end", "FIELD overflow" or an integer
// "Overflow", never in another error.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/data_area.h"
#include "core/direct_mode.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "io/fcb.h"
#include "io/file_input.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"
#include "fuzz_support.h"

namespace {

using zz::Interpreter;
using zz::fuzz::Check;

// The file's position as the block counts it.
uint32_t Position(Interpreter& in) { return zz::io::Fcb(in, in.streams.current_file).Long(zz::io::fcb::kPosition); }

// Reads the open file 1 item by item (or line by line) with the reader
// itself, until its end.
void CutAll(Interpreter& in, int kind, size_t size) {
  uint16_t block = zz::io::FindFile(in, 1);
  Check(block != 0);
  for (size_t reads = 0;; ++reads) {
    Check(reads <= size + 1);
    in.streams.current_file = block;
    bool pushed = (zz::io::Fcb(in, block).Byte(zz::io::fcb::kFlags) & zz::io::fcb::kFlagPushedBack) != 0;
    uint32_t before = Position(in);
    uint16_t n;
    try {
      n = kind == 2 ? zz::io::ReadFileLine(in) : zz::io::ReadFileItem(in, kind == 1);
    } catch (const zz::BasicError& e) {
      Check(e.code() == static_cast<uint8_t>(zz::ErrorCode::InputPastEnd));
      return;
    }
    Check(n <= 255);
    const uint8_t* text = in.data + zz::core::layout::kLineBuffer;
    for (uint16_t i = 0; i < n; ++i) Check(text[i] != 0);
    Check(text[n] == 0);
    // A pushed-back character is taken without moving the position.
    Check(Position(in) > before || pushed);
  }
}

void Enter(Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::BasicError&) {
  } catch (const zz::ReturnToDirectMode&) {
  } catch (const zz::ExitInterpreter&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  zz::fuzz::WriteScratchFile("DATA.TXT", data, size);
  zz::platform::MemoryHostIo host("", true, false);
  Interpreter in(host);
  // The file statements are the subject here, not the expression
  // compiler (which its own tests hold against the interpreter).
  in.eval.compiled.enabled = false;
  try {
    zz::core::Startup(in, {});
  } catch (const zz::ExitInterpreter&) {
    std::abort();
  }
  for (int kind = 0; kind < 3; ++kind) {
    try {
      zz::io::OpenFile(in, 1, zz::io::kModeInput, "DATA.TXT", 0);
    } catch (const zz::BasicError&) {
      std::abort();
    }
    zz::io::EndOfStatementReset(in);
    CutAll(in, kind, size);
    zz::io::EndOfStatementReset(in);
    zz::io::CloseAll(in);
  }

  // Through the statements: every kind of variable, then whole lines, on
  // the file and on the same bytes as one random record.
  Enter(in, "10 ON ERROR GOTO 100");
  Enter(in, "20 OPEN \"I\",1,\"DATA.TXT\"");
  Enter(in, "30 INPUT #1,A%,B!,C#,D$,E$(2): LINE INPUT #1,L$: GOTO 30");
  Enter(in, "100 IF ERR<>62 AND ERR<>50 AND ERR<>6 THEN ERROR 255");
  Enter(in, "110 CLOSE: IF K=1 THEN END");
  Enter(in, "120 K=1: OPEN \"R\",1,\"DATA.TXT\",255: GET #1,1: RESUME 30");
  Enter(in, "RUN");
  Check(host.output().find("Unprintable error") == std::string::npos);
  return 0;
}
