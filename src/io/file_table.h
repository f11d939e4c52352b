// The file table: file numbers and the FileControlBlocks behind them, in
// one of two arrangements (fixed slots below the program text with start-up
// option I, or a chain of blocks between string space and the stack),
// opening and closing files, and the lookups the file statements share.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/stream.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

// Start-up, after the memory layout: the fixed slots (zeroed) or an empty
// chain just above string space. No file is open.
void FileTableInit(Interpreter& in);

// The block (mode-byte address) of file number n (0: the program file), 0
// when it is not open. A block left with mode 0 by a failed write still
// counts as open in the chained arrangement, until CLOSE releases it.
uint16_t FindFile(Interpreter& in, uint8_t number);

// A file number as a statement gives it: above 255 is "Illegal function
// call", 0 "Bad file number"; then the block, or "Bad file mode" when the
// file is not open.
uint16_t RequireOpenFile(Interpreter& in, int number);

// Opens file `number` (0 for the program file) on the named device or disk
// file and makes it the current stream. "File already open" if the number
// is open; fixed arrangement: "Bad file number" beyond the slots.
uint16_t OpenFile(Interpreter& in, uint8_t number, uint8_t mode, std::string_view name,
                  uint16_t record_length, bool whole_name = false);

// Closes file `number`; nothing happens when it is not open. While a load
// keeps the numbered files open they are left alone, and while a text load
// reads the program file, number 0 is.
void CloseFile(Interpreter& in, uint8_t number);

// For the devices' open operations: takes room for a block of `size` bytes
// (header included) for `file_number`, fills it with zeros and notes it as
// the block being opened. Chained: string space moves down to make room
// ("Out of memory" when even a compaction leaves too little).
uint16_t AllocateBlock(Interpreter& in, uint8_t file_number, uint16_t size);
// The fields every device's open sets: device number, width, column,
// binary flag and flags 0, data-available 1.
void InitialiseBlock(Interpreter& in, uint16_t block, int8_t device_number, uint8_t width,
                     uint8_t column);
// The device's open is complete: the block is no longer being opened and
// becomes the current stream.
void FinishOpen(Interpreter& in, uint16_t block);

// "File already open" if another block (not `except`) has this drive and
// 11-character name. Used by OPEN for output and append, KILL and NAME.
void FindOpenName(Interpreter& in, uint8_t drive, const char* name11, uint16_t except = 0);

// Every block in the table (mode 0 blocks of the chain included): fixed
// arrangement from the highest slot down, chained from the newest. Fills
// `out` (room for one block per file number) and returns the count. Needs
// no allocation, so the signal handlers may use it.
constexpr size_t kMaxBlocks = 256;
size_t ListBlocks(const Interpreter& in, uint16_t (&out)[kMaxBlocks]);

// Fixed arrangement: the largest random-file record length (option S).
// Chained: no limit (0).
uint16_t MaxRecordLength(Interpreter& in);

// EOF of an open file: false while a pushed-back character waits, true once
// a read has met the end, otherwise the device's own test.
bool FileEndOfFile(Interpreter& in, uint16_t block);

// The address that VARPTR(#n) gives: "Bad file mode" if n is not open.
uint16_t FileVarptr(Interpreter& in, int number);

// String space moved by `delta` bytes: descriptors pointing into
// [low, high) follow it. Descriptors pointing into [dead_low, dead_high)
// (FIELD variables of a closed file) become empty strings.
void RelocateStrings(Interpreter& in, uint16_t low, uint16_t high, int delta, uint16_t dead_low,
                     uint16_t dead_high);

}  // namespace zz::io
