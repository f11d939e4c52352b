// Program and memory-image files, all through the program file (file
// number 0): SAVE in both formats, LOAD and RUN "name" (tokenised or text),
// MERGE, BSAVE, BLOAD and LIST to a file; the program named on the command
// line. The statements parse their operands and call these.
#pragma once

#include <cstdint>
#include <string_view>

namespace zz {
class Interpreter;
}

namespace zz::io {

// Load modes: bit 0 runs the program afterwards, bit 7 keeps the numbered
// files open.
constexpr uint8_t kLoadOnly = 0;
constexpr uint8_t kLoadRun = 1;
constexpr uint8_t kLoadRunKeepFiles = 0x81;

// First bytes of the binary formats.
constexpr uint8_t kBinaryProgramMark = 0xFF;
constexpr uint8_t kMemoryImageMark = 0xFD;

// SAVE: the program as its tokenised image (0xFF first) or, with `ascii`,
// as LIST shows it. The program and variables are unchanged.
void SaveProgram(Interpreter& in, std::string_view name, bool ascii);

// Opens the program file for reading (LOAD, RUN "name", MERGE, CHAIN), so
// that a missing file is reported before the statement's options are.
void OpenProgramFile(Interpreter& in, std::string_view name, bool whole_name = false);
// LOAD and MERGE of the program file just opened. During CHAIN both end by
// running the new program with the kept variables.
void LoadOpenedProgram(Interpreter& in, uint8_t load_mode);
void MergeOpenedProgram(Interpreter& in);

// LOAD / RUN "name": replaces the program with the file's. With bit 0 of
// the load mode the text pointer is left at the program's start, to run
// it; otherwise direct mode takes over with "Ok" (ReturnToDirectMode).
// A binary file that is not a sound program loads only the lines that are
// whole; nothing outside the room between the program text and string
// space is written.
void LoadProgram(Interpreter& in, std::string_view name, uint8_t load_mode,
                 bool whole_name = false);

// MERGE: the lines of a text program file join the program; a binary file
// is "Bad file mode". Ends in direct mode with "Ok".
void MergeProgram(Interpreter& in, std::string_view name);

// BSAVE / BLOAD: memory images (0xFD, segment, offset, length, bytes).
void SaveMemoryImage(Interpreter& in, std::string_view name, uint16_t segment, uint16_t offset,
                     uint16_t length);
// Without `offset_given` the image goes where it came from; with it, to
// segment:offset.
void LoadMemoryImage(Interpreter& in, std::string_view name, bool offset_given, uint16_t segment,
                     uint16_t offset);

// LIST first-last,"name".
void ListToFile(Interpreter& in, std::string_view name, uint16_t first, uint16_t last);

// Start-up: runs the program named on the command line as RUN "name" does
// (the host's name taken whole). Returns whether direct mode starts with
// the "Ok" prompt once it stops.
bool RunStartupProgram(Interpreter& in);

// The error routine's clean-up: a text load in progress is abandoned and
// the program file closed.
void AbandonProgramLoad(Interpreter& in);

}  // namespace zz::io
