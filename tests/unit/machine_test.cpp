// The emulated PC under machine code that misbehaves, and the display
// status register's timing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/interpreter.h"
#include "platform/host_io.h"
#include "platform/pc_ports.h"

namespace zz {
namespace {

// Runs a program that pokes the routine `hex` into an array and CALLs it,
// then prints a line; returns the interpreter for inspection.
struct RoutineRun {
  std::unique_ptr<platform::MemoryHostIo> host;
  std::unique_ptr<Interpreter> in;
  int status = -1;
};

RoutineRun RunRoutine(const std::string& hex, uint64_t instruction_limit) {
  std::string session =
      "10 DEFINT A-Z: P=0: I=0: H$=\"\": DIM R(60)\n"
      "20 H$=\"" + hex + "\": P=VARPTR(R(0))\n"
      "30 FOR I=0 TO LEN(H$)\\2-1: POKE P+I, VAL(\"&H\"+MID$(H$,2*I+1,2)): NEXT\n"
      "40 CALL P\n"
      "50 PRINT \"AFTER\"\n"
      "RUN\n"
      "PRINT \"DIRECT\"\n";
  RoutineRun run;
  run.host = std::make_unique<platform::MemoryHostIo>(session);
  run.in = std::make_unique<Interpreter>(*run.host);
  run.in->machine.instruction_limit = instruction_limit;
  run.status = run.in->Run(std::vector<std::string>{});
  return run;
}

// Zeros every segment from 0000h to F000h, the data segment included
// (and with it the routine's own code and stack), then the 64 KiB above
// the megabyte: only the emulated machine is left in ruins.
constexpr const char* kZeroEverything =
    "BB00008EC331FFB90080B80000FCF3AB81C3001075ED"
    "B8FFFF8EC0BF1000B9F87FB80000F3ABCB";

TEST(MachineCode, ZeroingTheWholeAddressSpaceLeavesTheHostIntact) {
  RoutineRun run = RunRoutine(kZeroEverything, 2'000'000);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.in->memory.Read(0x3000, 0x1234), 0);
  EXPECT_EQ(run.in->memory.Read(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(run.in->memory.Read(0x0000, 0x0000), 0);
}

TEST(MachineCode, AccessesBeyondTheAddressSpaceTouchNothing) {
  // MOV EDI,FFFFFFF0h / MOV BYTE [EDI],55h / MOV AL,[EDI] / RETF: a
  // 32-bit offset far past the megabyte faults as beyond the segment.
  RoutineRun run = RunRoutine("66BFF0FFFFFF67C60755678A07CB", 1'000'000);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.host->output().find("Illegal function call"), std::string::npos) << run.host->output();
}

// Counts, in the word at 0000:04F0h, the turns of a loop of 100 around a
// repeated string instruction of 1000 repetitions:
//   PUSH DS / XOR AX,AX / MOV DS,AX / MOV WORD [4F0h],0 / MOV BX,100 /
//   MOV DX,2F0h / L: MOV CX,1000 / XOR SI,SI / <instruction> /
//   INC WORD [4F0h] / DEC BX / JNZ L / POP DS / RETF
std::string CountedLoopAround(const std::string& repeated) {
  // JNZ back over MOV CX, XOR SI, the instruction, INC, DEC and itself.
  int back = 256 - static_cast<int>(3 + 2 + repeated.size() / 2 + 4 + 1 + 2);
  char jump[3];
  std::snprintf(jump, sizeof jump, "%02X", back);
  return "1E31C08ED8C706F0040000BB6400BAF002B9E80331F6" + repeated + "FF06F0044B75" + jump + "1FCB";
}

int LoopTurns(const RoutineRun& run) {
  return run.in->memory.Read(0, 0x4F0) | (run.in->memory.Read(0, 0x4F1) << 8);
}

TEST(MachineCode, EachRepetitionCountsAgainstTheInstructionLimit) {
  // REP LODSB, REP OUTSB (to a port nothing answers), and REPE CMPSB of
  // the interrupt table against itself, which runs to the end.
  struct Case {
    const char* name;
    const char* repeated;
  };
  const Case cases[] = {
      {"REP LODSB", "F3AC"},
      {"REP OUTSB", "F36E"},
      {"REPE CMPSB over equal bytes", "1E07" "31FF" "F3A6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // About 1008 instructions a turn: all 100 turns well within a million.
    RoutineRun whole = RunRoutine(CountedLoopAround(c.repeated), 1'000'000);
    EXPECT_EQ(whole.status, 0);
    EXPECT_NE(whole.host->output().find("AFTER"), std::string::npos) << whole.host->output();
    EXPECT_EQ(LoopTurns(whole), 100);
    // Twenty thousand instructions are twenty turns or so: the routine is
    // stopped, where counting each REP as one would let it finish.
    RoutineRun cut = RunRoutine(CountedLoopAround(c.repeated), 20'000);
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.host->output().find("Illegal function call"), std::string::npos) << cut.host->output();
    EXPECT_GE(LoopTurns(cut), 18);
    EXPECT_LE(LoopTurns(cut), 20);
  }
}

TEST(DisplayStatus, RetraceAndBlankingFollowTheClock) {
  struct Case {
    uint64_t nanoseconds;
    uint8_t status;
  } cases[] = {
      {0, 0xF0},                         // start of the first visible line
      {52'655, 0xF0},                    // its last visible moment
      {52'656, 0xF1},                    // horizontal blanking
      {63'556, 0xF0},                    // the next line
      {239ull * 63'556 + 60'000, 0xF1},  // blanking after the last visible line
      {240ull * 63'556, 0xF9},           // vertical retrace
      {262ull * 63'556 - 1, 0xF9},       // its end
      {262ull * 63'556, 0xF0},           // the next frame
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DisplayStatusAt(c.nanoseconds), c.status) << c.nanoseconds;
  }
}

}  // namespace
}  // namespace zz
