// The dispatch tables: which handler runs each statement token and each
// function token. The tables themselves live in dispatch_tables.cpp, the one
// place that shows what is built: every entry still pointing at NotBuilt
// raises "Advanced Feature".
#pragma once

#include <array>
#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// A statement handler starts with the text pointer on the first non-blank
// character after its token (CurrentChar() returns it) and returns with the
// text pointer on the ":" or line end that ends its statement. It may leave
// instead by raising an error, by jumping (setting the text pointer to a
// line start), or by throwing ReturnToDirectMode.
using StatementHandler = void (*)(Interpreter& in);

// A function handler: the calling convention is the evaluator's (argument
// and result in its accumulator).
using FunctionHandler = void (*)(Interpreter& in);

// Raises "Advanced Feature": the statement or function is not built yet.
void NotBuilt(Interpreter& in);
// A token that names no statement: "Syntax error".
void NoStatement(Interpreter& in);

constexpr uint8_t kFirstStatement = 0x81;
constexpr uint8_t kLastStatement = 0xCA;
constexpr uint8_t kFirstSecondStatement = 0x81;  // after 0xFE
constexpr uint8_t kLastSecondStatement = 0xA1;
constexpr uint8_t kFirstFunction = 0x81;  // after 0xFF
constexpr uint8_t kLastFunction = 0xA5;
constexpr uint8_t kFirstSecondFunction = 0x81;  // after 0xFD
constexpr uint8_t kLastSecondFunction = 0x86;

// One-byte statement tokens 0x81..0xCA.
extern const std::array<StatementHandler, kLastStatement - kFirstStatement + 1> kStatementTable;
// 0xFE statement tokens 0x81..0xA1.
extern const std::array<StatementHandler, kLastSecondStatement - kFirstSecondStatement + 1>
    kSecondStatementTable;
// The three 0xFF function tokens that also start statements.
extern const StatementHandler kPenStatement;     // 0xFF 0xA0
extern const StatementHandler kStrigStatement;   // 0xFF 0xA2
extern const StatementHandler kMidAssignment;    // 0xFF 0x83
// A statement that starts with anything below 0x81: assignment without LET.
// Entered with the text pointer on its first character (no fetch first).
extern const StatementHandler kImplicitLet;

// One-byte tokens that start an operand and belong to other statements'
// subsystems. Each handler starts on the character after its token, reads
// its own arguments and leaves its value in the Accumulator.
extern const FunctionHandler kInputFunction;   // 85 INPUT: INPUT$(
extern const FunctionHandler kScreenFunction;  // C8 SCREEN(
extern const FunctionHandler kUsrFunction;     // D0 USR
extern const FunctionHandler kVarptrFunction;  // DA VARPTR( and VARPTR$(
extern const FunctionHandler kCsrlinFunction;  // DB CSRLIN
extern const FunctionHandler kPointFunction;   // DC POINT(
extern const FunctionHandler kInkeyFunction;   // DE INKEY$

// 0xFF function tokens 0x81..0xA5. Every entry but LEFT$, RIGHT$, MID$ and
// RND without "(" receives its parenthesised argument in the Accumulator
// (converted to single for SQR, RND, SIN, LOG, EXP, COS, TAN and ATN unless
// the double-precision option and a double argument select the double
// functions), with the text pointer after the ")". LEFT$, RIGHT$ and MID$
// receive the string in the Accumulator and the first number in
// EvalState::byte_argument, and read the rest of their arguments and the
// ")" themselves.
extern const std::array<FunctionHandler, kLastFunction - kFirstFunction + 1> kFunctionTable;
// 0xFD function tokens 0x81..0x86, with the parenthesised argument in the
// Accumulator.
extern const std::array<FunctionHandler, kLastSecondFunction - kFirstSecondFunction + 1>
    kSecondFunctionTable;
// 0xFE tokens used in expressions (DATE$, TIME$, PMAP, PLAY, TIMER, ERDEV,
// IOCTL, ENVIRON); nullptr for those that are statements only. A handler
// starts on the character after its token and reads its own arguments.
extern const std::array<FunctionHandler, kLastSecondStatement - kFirstSecondStatement + 1>
    kSecondTokenFunctionTable;

}  // namespace zz::core
