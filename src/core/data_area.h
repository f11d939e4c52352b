// The fixed area at the bottom of the DataArea: where each interpreter
// variable, table and buffer lives, as offsets in the data segment. Programs
// see these bytes through PEEK, so a location never moves once given; a
// subsystem that needs room takes it from the spare block below and names it
// here.
#pragma once

#include <cstdint>

namespace zz::core::layout {

// Locations that programs of the era read with PEEK (words, low byte first).
constexpr uint16_t kCurrentLine = 0x002E;
constexpr uint16_t kTextStart = 0x0030;
constexpr uint16_t kKeyWaiting = 0x006A;  // answered by the PEEK hook, no storage
constexpr uint16_t kErrorLineNumber = 0x0347;
constexpr uint16_t kVariableStart = 0x0358;

// The other layout pointers (words).
constexpr uint16_t kArrayStart = 0x0032;
constexpr uint16_t kArrayEnd = 0x0034;
constexpr uint16_t kStringBottom = 0x0036;
constexpr uint16_t kStringTop = 0x0038;
constexpr uint16_t kStackLimit = 0x003A;
constexpr uint16_t kStackTop = 0x003C;
constexpr uint16_t kMemoryTop = 0x003E;

// Error state.
constexpr uint16_t kErrorNumber = 0x0340;     // byte
constexpr uint16_t kInErrorHandler = 0x0341;  // byte
constexpr uint16_t kErrorPosition = 0x0342;   // word
constexpr uint16_t kErrorTrapLine = 0x0344;   // word
constexpr uint16_t kCurrentDotLine = 0x0349;  // word

// Soft-key texts: ten slots of 15 characters and a zero byte.
constexpr uint16_t kSoftKeys = 0x0100;
constexpr uint16_t kSoftKeySlot = 16;
constexpr uint16_t kSoftKeyCount = 10;

// Two bytes the character fetch points at while a decoded constant is
// current: 1Eh "the cached constant", 10h "resume after it".
constexpr uint16_t kConstantMarker = 0x01A0;

// Work buffer of the number writer.
constexpr uint16_t kNumberText = 0x01A2;
constexpr uint16_t kNumberTextSize = 46;

// The tokeniser's output, preceded by a ":" so that a direct statement can
// be run from the byte before it. 315 bytes of text and terminator, then the
// zero link that makes a direct statement end like a program.
constexpr uint16_t kCrunchColon = 0x01FF;
constexpr uint16_t kCrunchBuffer = 0x0200;
constexpr uint16_t kCrunchLimit = 314;  // longest tokenised text
constexpr uint16_t kCrunchBufferSize = 317;

// Typed lines, listed lines, and the command tail during start-up.
constexpr uint16_t kLineBuffer = 0x0360;
constexpr uint16_t kLineBufferSize = 256;  // 255 characters and a zero

// String temporaries: ten 3-byte descriptor slots, the next-free pointer
// (a word), then the descriptor a string function builds its result in.
constexpr uint16_t kTempDescriptors = 0x0460;
constexpr uint16_t kTempDescriptorCount = 10;
constexpr uint16_t kTempDescriptorsEnd = kTempDescriptors + 3 * kTempDescriptorCount;
constexpr uint16_t kTempNextFree = kTempDescriptorsEnd;  // word
constexpr uint16_t kResultDescriptor = kTempNextFree + 2;
// Eight zero bytes: the value a missing numeric variable reads as, and (its
// first three) the shared descriptor of the empty string.
constexpr uint16_t kZeroValue = kResultDescriptor + 3;
constexpr uint16_t kEmptyDescriptor = kZeroValue;
// One default type per initial letter A..Z.
constexpr uint16_t kDefTypeTable = kZeroValue + 8;
// DEF FN parameter blocks: the active block and the block the next call's
// arguments are collected in; records as in the variable table, each block
// followed by its size (a word).
constexpr uint16_t kParameterBlockSize = 100;
constexpr uint16_t kActiveParameters = kDefTypeTable + 26;
constexpr uint16_t kActiveParametersSize = kActiveParameters + kParameterBlockSize;
constexpr uint16_t kCollectedParameters = kActiveParametersSize + 2;
constexpr uint16_t kCollectedParametersSize = kCollectedParameters + kParameterBlockSize;
constexpr uint16_t kLanguageAreaEnd = kCollectedParametersSize + 2;

// Unclaimed fixed-area bytes for the subsystems still to come.
constexpr uint16_t kSpareStart = 0x0580;
constexpr uint16_t kSpareEnd = 0x0BE0;

// What a USR routine is given: the Accumulator's type byte and value (a
// number image, or a string's descriptor address), the two far entry
// points it may call (offset, segment each), and the bytes at those entry
// points and at the return address every routine returns to.
constexpr uint16_t kMachineAccumulatorType = 0x0BE0;  // byte
constexpr uint16_t kMachineAccumulator = 0x0BE2;      // 8 bytes
constexpr uint16_t kUsrEntryTable = 0x0BEA;           // 2 far pointers
constexpr uint16_t kUsrToIntegerEntry = 0x0BF2;
constexpr uint16_t kUsrIntegerResultEntry = 0x0BF3;
constexpr uint16_t kMachineReturnAddress = 0x0BF4;
constexpr uint16_t kMachineAreaEnd = 0x0BF5;

// Run-time tables, laid out at start-up directly after the fixed area.
constexpr uint16_t kFixedAreaEnd = 0x0C00;
constexpr uint16_t kScreenLineTableSize = 26 * 2;
constexpr uint16_t kPrinterTableSize = 3 * 4;
constexpr uint16_t kComTableSize = 4 * 24;
constexpr uint16_t kEventTrapTableSize = 31 * 3;

constexpr uint16_t kScreenLineTable = kFixedAreaEnd;
constexpr uint16_t kPrinterTable = kScreenLineTable + kScreenLineTableSize;
constexpr uint16_t kComTable = kPrinterTable + kPrinterTableSize;
constexpr uint16_t kEventTrapTable = kComTable + kComTableSize;
// One zero byte after the tables is the terminator before the first line.
constexpr uint16_t kInitialTextStart = kEventTrapTable + kEventTrapTableSize + 1;

static_assert(kCrunchBuffer + kCrunchBufferSize <= kErrorNumber);
static_assert(kLineBuffer + kLineBufferSize <= kTempDescriptors);
static_assert(kLanguageAreaEnd <= kSpareStart);
static_assert(kMachineAreaEnd <= kFixedAreaEnd);
static_assert(kNumberText + kNumberTextSize <= kCrunchColon);

}  // namespace zz::core::layout
