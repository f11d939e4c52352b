// Interpreter error codes, their messages and the exception that carries one
// from the place that detects it to the statement loop's error routine.
// Everything that can fail includes this.
#pragma once

#include <cstdint>

namespace zz {

// Codes 1..77 have messages; a program can raise any code 1..255 with ERROR.
enum class ErrorCode : uint8_t {
  NextWithoutFor = 1,
  SyntaxError = 2,
  ReturnWithoutGosub = 3,
  OutOfData = 4,
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  UndefinedLineNumber = 8,
  SubscriptOutOfRange = 9,
  DuplicateDefinition = 10,
  DivisionByZero = 11,
  IllegalDirect = 12,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  StringTooLong = 15,
  StringFormulaTooComplex = 16,
  CantContinue = 17,
  UndefinedUserFunction = 18,
  NoResume = 19,
  ResumeWithoutError = 20,
  UnprintableError = 21,
  MissingOperand = 22,
  LineBufferOverflow = 23,
  DeviceTimeout = 24,
  DeviceFault = 25,
  ForWithoutNext = 26,
  OutOfPaper = 27,
  WhileWithoutWend = 29,
  WendWithoutWhile = 30,
  FieldOverflow = 50,
  InternalError = 51,
  BadFileNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  FileAlreadyExists = 58,
  DiskFull = 61,
  InputPastEnd = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  DirectStatementInFile = 66,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  CommunicationBufferOverflow = 69,
  DiskWriteProtected = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  AdvancedFeature = 73,
  RenameAcrossDisks = 74,
  PathFileAccessError = 75,
  PathNotFound = 76,
  Deadlock = 77,
};

// The message printed for a code: "Unprintable error" for codes without one.
const char* ErrorMessage(uint8_t code);
inline const char* ErrorMessage(ErrorCode code) { return ErrorMessage(static_cast<uint8_t>(code)); }

// Thrown to raise an interpreter error; the statement loop catches it and
// runs the error routine. Deliberately not a std::exception: nothing but the
// loop should ever catch it.
class BasicError {
 public:
  explicit BasicError(ErrorCode code) : code_(static_cast<uint8_t>(code)) {}
  explicit BasicError(uint8_t code) : code_(code) {}
  uint8_t code() const { return code_; }

 private:
  uint8_t code_;
};

[[noreturn]] inline void Fail(ErrorCode code) { throw BasicError(code); }

}  // namespace zz
