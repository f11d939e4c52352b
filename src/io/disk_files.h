// The disk device (index 0): files opened through the DOS layer, buffered
// in 128-byte blocks, with the end-of-file byte 26 written at close and
// recognised when reading; names the DOS layer resolves to a host character
// device pass every byte straight through. Also the buffer entries the
// random-file statements use.
#pragma once

#include <cstdint>

#include "io/stream.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

extern const DeviceOps kDiskOps;

// Reads the next buffer of a disk file (the record buffer for a random
// file, else the sequential buffer): the buffer counter grows by one, the
// buffer is zeroed over its size and filled; returns the bytes read.
// "Device I/O Error" on a read error.
uint16_t DiskReadBuffer(Interpreter& in, uint16_t block);

// Writes the first `count` bytes of the file's buffer (the record buffer for
// a random file). A short write leaves the block closed (mode 0) and is
// "Disk full" ("Device I/O Error" on a character device).
void DiskWriteBuffer(Interpreter& in, uint16_t block, uint16_t count);

// Moves the file's position to `position` (DOS seek), keeping the block's
// position field in step.
void DiskSeek(Interpreter& in, uint16_t block, uint32_t position);

// Forgets the read-ahead of a handle that is being closed.
void DiskForgetHandle(Interpreter& in, uint16_t handle);
// Gives up every read-ahead, putting each host file position back where
// the interpreter has read to: for when something else may have changed
// the files (a SHELL child).
void DiskDropReadAhead(Interpreter& in);

}  // namespace zz::io
