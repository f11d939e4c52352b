/*
 * Block handling and column counting shared by the character devices that can be opened as files.
 * An open runs in two steps: AllocateDeviceBlock before the device is tried, and
 * CompleteDeviceOpen, which sets the mode, after it has accepted.
 */
#include "io/device_blocks.h"

#include "core/error_codes.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_table.h"

namespace zz::io {

uint16_t AllocateDeviceBlock(Interpreter& in, const OpenRequest& request, uint8_t mode, uint8_t width,
                             uint8_t column) {
  uint16_t length = 0;
  if (mode == kModeRandom) {
    // A LEN of 0 means none was given and takes the default size. The limit check comes before
    // allocation, so a refused LEN leaves no block behind; a maximum of 0 sets no limit beyond
    // 0x7FFF.
    length = request.record_length != 0 ? request.record_length : fcb::kBufferSize;
    uint16_t max = MaxRecordLength(in);
    if (length > 0x7FFF || (max != 0 && length > max)) Fail(ErrorCode::IllegalFunctionCall);
  }
  uint16_t size = mode == kModeRandom ? static_cast<uint16_t>(fcb::kDiskBlockSize + length)
                                      : fcb::kDeviceBlockSize;
  uint16_t block = AllocateBlock(in, request.file_number, size);
  InitialiseBlock(in, block, request.device_number, width, column);
  if (mode == kModeRandom) {
    Fcb f(in, block);
    f.SetWord(fcb::kRecordLength, length);
    f.SetWord(fcb::kRandomRecordLength, length);
  }
  return block;
}

void CompleteDeviceOpen(Interpreter& in, uint16_t block, uint8_t mode, bool binary) {
  Fcb f(in, block);
  if (binary) f.Byte(fcb::kBinary) = 1;
  f.Byte(fcb::kMode) = mode;
  FinishOpen(in, block);
}

void AdvanceColumn(uint8_t& column, uint8_t c) {
  if (c >= 32) {
    ++column;
  } else if (c == 13) {
    column = 0;
  } else if (c == 8 && column > 0) {
    --column;
  }
}

}  // namespace zz::io
