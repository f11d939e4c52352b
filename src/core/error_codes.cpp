/*
 * Turns an error code into the text printed for it. A table built at compile time holds the
 * messages by code, and ErrorMessage looks them up for HandleError and SoftOverflow. The entries
 * are string literals, so a returned pointer stays valid and is not the caller's to free.
 */
#include "core/error_codes.h"

#include <array>

namespace zz {

namespace {

// Indexed by code; an empty slot means the code has no message of its own.
constexpr std::array<const char*, 78> kMessages = [] {
  // The empty braces set the slots to null, so codes skipped below, such as 28 and 56, can be told
  // from those with a message. The size is the highest code, 77, plus one for slot 0.
  std::array<const char*, 78> m{};
  m[1] = "NEXT without FOR";
  m[2] = "Syntax error";
  m[3] = "RETURN without GOSUB";
  m[4] = "Out of DATA";
  m[5] = "Illegal function call";
  m[6] = "Overflow";
  m[7] = "Out of memory";
  m[8] = "Undefined line number";
  m[9] = "Subscript out of range";
  m[10] = "Duplicate Definition";
  m[11] = "Division by zero";
  m[12] = "Illegal direct";
  m[13] = "Type mismatch";
  m[14] = "Out of string space";
  m[15] = "String too long";
  m[16] = "String formula too complex";
  m[17] = "Can't continue";
  m[18] = "Undefined user function";
  m[19] = "No RESUME";
  m[20] = "RESUME without error";
  m[21] = "Unprintable error";
  m[22] = "Missing operand";
  m[23] = "Line buffer overflow";
  m[24] = "Device Timeout";
  m[25] = "Device Fault";
  m[26] = "FOR Without NEXT";
  m[27] = "Out of Paper";
  m[29] = "WHILE without WEND";
  m[30] = "WEND without WHILE";
  m[50] = "FIELD overflow";
  m[51] = "Internal error";
  m[52] = "Bad file number";
  m[53] = "File not found";
  m[54] = "Bad file mode";
  m[55] = "File already open";
  m[57] = "Device I/O Error";
  m[58] = "File already exists";
  m[61] = "Disk full";
  m[62] = "Input past end";
  m[63] = "Bad record number";
  m[64] = "Bad file name";
  m[66] = "Direct statement in file";
  m[67] = "Too many files";
  m[68] = "Device Unavailable";
  m[69] = "Communication buffer overflow";
  m[70] = "Disk write protected";
  m[71] = "Disk not Ready";
  m[72] = "Disk media error";
  m[73] = "Advanced Feature";
  m[74] = "Rename across disks";
  m[75] = "Path/File Access Error";
  m[76] = "Path not found";
  m[77] = "Deadlock";
  return m;
}();

}  // namespace

const char* ErrorMessage(uint8_t code) {
  // The bound is tested before the slot is read, since ERROR can raise codes up to 255: 200 fails
  // the bound, 28 finds null, and both get message 21.
  if (code < kMessages.size() && kMessages[code] != nullptr) return kMessages[code];
  return kMessages[21];
}

}  // namespace zz
