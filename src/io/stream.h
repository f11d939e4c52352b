// The stream layer every character goes through: the current stream
// (`CurrentFile`), the character entries that write to it and read from it,
// and the per-device operation tables (`DeviceOps`) they dispatch on.
// Statements call PutChar, GetChar and friends and never address a device
// themselves; the file table (file_table.h) opens blocks behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::io {

// Values of the current stream other than the address of a file's block.
constexpr uint16_t kConsoleStream = 0;
constexpr uint16_t kPrinterStream = 0xFFFF;

// Device indices (the negated device number of a block; 0 for disk files).
constexpr uint8_t kDiskDevice = 0;
constexpr uint8_t kKeyboardDevice = 1;  // also the console stream
constexpr uint8_t kScreenDevice = 2;
constexpr uint8_t kConsDevice = 3;
constexpr uint8_t kFirstPrinterDevice = 4;  // also the printer stream
constexpr uint8_t kFirstComDevice = 7;
constexpr uint8_t kDeviceCount = 11;

// What GetChar returns at the end of the data.
constexpr int kEndOfData = -1;

// What OPEN hands a device's open operation. The name is the whole name
// string; `options` is the text after the device's colon.
struct OpenRequest {
  uint8_t file_number = 0;
  uint8_t mode = 0;  // 1 input, 2 output, 4 random, 8 append
  int8_t device_number = 0;
  std::string_view name;
  std::string_view options;
  uint16_t record_length = 0;  // 0: the device's default
  // The program named on the command line: a disk file's last component is
  // taken as the host gave it, not cut to 8.3.
  bool whole_name = false;
};

// GET or PUT, as the random-files statements hand them to slot 5.
struct RandomTransfer {
  bool put = false;
  bool record_given = false;
  uint32_t record = 0;  // as the statement converted it
};

// The fifteen operations of one device, in slot order. A table that is
// missing altogether makes every operation "Device Unavailable"; a missing
// operation in a table is one the device does not do ("Bad file mode").
// `block` is the mode-byte address of the file's block, or 0 for the
// console and printer streams. Slots 11 and 12 are reserved and do nothing,
// so they have no member.
struct DeviceOps {
  bool (*end_of_file)(Interpreter& in, uint16_t block);     // 0: EOF
  uint16_t (*position)(Interpreter& in, uint16_t block);    // 1: LOC (an integer's bits)
  uint32_t (*length)(Interpreter& in, uint16_t block);      // 2: LOF
  void (*close)(Interpreter& in, uint16_t block);           // 3
  void (*set_width)(Interpreter& in, uint8_t device_index, uint8_t width);  // 4: WIDTH "dev:"
  void (*random_transfer)(Interpreter& in, uint16_t block, const RandomTransfer& t);  // 5
  uint16_t (*open)(Interpreter& in, const OpenRequest& request);  // 6: returns the block
  int (*read_char)(Interpreter& in, uint16_t block);        // 7: a byte or kEndOfData
  void (*write_char)(Interpreter& in, uint16_t block, uint8_t c);  // 8
  uint8_t (*column)(Interpreter& in, uint16_t block);       // 9: 0-based
  uint8_t (*width)(Interpreter& in, uint16_t block);        // 10: 255 = no limit
  // 13: reads `count` bytes to segment:offset; true when the device had
  // more (the program loader's "full").
  bool (*block_read)(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                     uint16_t offset);
  // 14: writes `count` bytes from segment:offset.
  void (*block_write)(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                      uint16_t offset);
};

// The generic block operations: one character at a time through slots 7
// and 8 (the read stops early at the end of the data).
bool BlockReadByCharacters(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                           uint16_t offset);
void BlockWriteByCharacters(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment,
                            uint16_t offset);

// The operation table of a device index; raises "Device Unavailable" when
// the device has none (its driver is not built).
const DeviceOps& DeviceTable(uint8_t index);
// The table of an open block (by its device number).
const DeviceOps& DeviceOfBlock(Interpreter& in, uint16_t block);

// Each of these raises "Bad file mode" when the device lacks the operation.
bool DeviceEndOfFile(Interpreter& in, uint16_t block);
uint16_t DevicePosition(Interpreter& in, uint16_t block);
uint32_t DeviceLength(Interpreter& in, uint16_t block);

// Where the file table keeps its blocks (file_table.cpp owns it).
struct FileTableState {
  // Fixed arrangement (start-up option I): slot n's header is at
  // fixed_base + n * slot_size.
  bool fixed = false;
  uint16_t fixed_base = 0;
  uint16_t slot_size = 0;
  uint16_t slot_count = 0;  // files + 1
  uint16_t max_record_length = 128;
  // Chained arrangement: headers from chain_start (the newest block, just
  // above string space) up to chain_end; equal means no block.
  uint16_t chain_start = 0;
  uint16_t chain_end = 0;
  // Mode-byte addresses of a block being opened or closed, released by the
  // end-of-statement reset when an error cut the operation short.
  uint16_t opening = 0;
  uint16_t closing = 0;
  // While a program file is loaded with a load mode that keeps them
  // (LOAD ,R, RUN ,R, CHAIN), numbered files are not closed.
  bool keep_numbered_open = false;
  uint8_t load_mode = 0;  // 0 LOAD, 1 RUN, 0x81 ,R and CHAIN
  // CHAIN in progress: what the load's end restores (chain.cpp).
  struct Chain {
    bool active = false;
    bool merge = false;
    uint16_t start_line = 0;     // 0: from the first line
    uint16_t simple_size = 0;    // of the kept simple-variable table
    uint16_t tables_size = 0;    // simple variables and arrays
    uint16_t string_bottom = 0;  // before the tables moved below string space
    uint8_t option_base = 0;
    bool option_base_fixed = false;
  } chain;
};

// Read-ahead of a sequential input disk file (disk_files.cpp): the host
// file is read in large pieces and the 128-byte buffers are filled from
// them, so that reading costs one host call per piece. Programs cannot see
// it: the block's buffer, position and counts change exactly as before.
struct DiskReadAhead {
  uint16_t handle = 0;
  uint8_t drive = 0;
  char name11[11] = {};
  uint32_t length = 0;  // bytes held
  uint32_t next = 0;    // the first of them not yet handed out
  std::vector<uint8_t> bytes;
};

struct StreamState {
  uint16_t current_file = kConsoleStream;
  // A character pushed back on the console stream (-1: none).
  int console_pushed_back = -1;
  FileTableState files;
  std::vector<DiskReadAhead> read_ahead;
};

void StreamInit(Interpreter& in);

// Writes one character to the current stream.
void PutChar(Interpreter& in, uint8_t c);
// Carriage return and line feed.
void PutNewline(Interpreter& in);
// Low byte, then high byte.
void PutWord(Interpreter& in, uint16_t value);
// Convenience: every byte of a text.
void PutText(Interpreter& in, std::string_view text);
// `count` bytes in order, as that many PutChar calls write them. The bytes
// may lie in the DataArea (even in the file's own buffer): each is read
// after the ones before it are written.
void PutBytes(Interpreter& in, const uint8_t* bytes, size_t count);

// One character from the current stream, or kEndOfData. The console stream
// reads a raw key; an output file or the printer is "Bad file mode".
int GetChar(Interpreter& in);
// GetChar, but the end of a numbered file is "Input past end"; the program
// file reports kEndOfData to its reader.
int GetCharOrEnd(Interpreter& in);
// Two GetCharOrEnd, low byte first (kEndOfData if either is missing).
int GetWord(Interpreter& in);
// Pushes one character back on the current file; the next GetChar returns it.
void UngetChar(Interpreter& in, uint8_t c);

// Column (0-based) and width of the current stream.
uint8_t OutputColumn(Interpreter& in);
uint8_t OutputWidth(Interpreter& in);

// After every input/output statement and in the error routine: a block cut
// short while opening or closing is released, the program file is closed
// (unless a text load reads it), and the current stream returns to the
// console.
void EndOfStatementReset(Interpreter& in);

// Ends the printer's line if it has one, then the end-of-statement reset.
void EndPrinterLine(Interpreter& in);

// Closes every open file (file_table.cpp).
void CloseAll(Interpreter& in);

// Starts a new console line unless the cursor is in the first column.
void ConsoleNewLineIfNeeded(Interpreter& in);

}  // namespace zz::io
