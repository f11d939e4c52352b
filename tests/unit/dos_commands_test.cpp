// The DOS commands as a program uses them, where a golden run cannot show
// them: the FILES layout with its free-space line, ENVIRON in an
// environment block of known size, SHELL's child seeing the edited
// environment, IOCTL, DATE$ and TIME$ on a clock that stands still, and the
// read-ahead of input files staying true to what other writers change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/dos_clock.h"
#include "platform/dos_environment.h"
#include "sound_events/date_time.h"

namespace zz::testing {
namespace {

class Commands : public FilesFixture {
 protected:
  // Runs a direct-mode line and returns what it printed, errors included
  // (without the prompt after an error).
  std::string Run(const std::string& line) {
    size_t before = host->output().size();
    try {
      core::EnterLine(*in, line);
    } catch (const ReturnToDirectMode&) {
    }
    // An error ends with the prompt; a statement that succeeds shows none.
    std::string out = host->output().substr(before);
    const std::string prompt = "Ok\xff\r\n";
    if (out.size() >= prompt.size() && out.compare(out.size() - prompt.size(), prompt.size(), prompt) == 0) {
      out.resize(out.size() - prompt.size());
    }
    return out;
  }

  // The printed lines, without their line ends.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
};

// A free-space line as PRINT writes a double: a blank, every digit.
bool IsFreeLine(const std::string& line) {
  const std::string tail = " Bytes free";
  if (line.size() <= tail.size() + 1 || line[0] != ' ') return false;
  size_t digits = line.size() - tail.size();
  for (size_t i = 1; i < digits; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return line.compare(digits, tail.size(), tail) == 0;
}

TEST_F(Commands, FilesLaysOutFourEntriesToAnEightyColumnLine) {
  Write("AB.C");
  Write("LONGNAME.TXT", "12345");
  Write("NOEXT");
  Write("PROG.BAS");
  Write("Z.DAT");
  MakeDir("SUB");
  std::vector<std::string> lines = Lines(Run("FILES"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "X:/");
  EXPECT_EQ(lines[1], "AB      .C        LONGNAME.TXT      NOEXT             PROG    .BAS     ");
  EXPECT_EQ(lines[2], "SUB         <DIR> Z       .DAT      ");
  EXPECT_TRUE(IsFreeLine(lines[3])) << lines[3];
}

TEST_F(Commands, FilesOnFortyColumnsAndInASubdirectory) {
  Write("SUB/ONE.TXT");
  Write("SUB/TWO.TXT");
  Write("SUB/THREE.TXT");
  Write("TOP.TXT");
  in->console.width = 40;
  std::vector<std::string> lines = Lines(Run("FILES \"SUB\\\""));
  ASSERT_EQ(lines.size(), 5u);
  // The header is the drive's current directory, not the one listed.
  EXPECT_EQ(lines[0], "X:/");
  EXPECT_EQ(lines[1], "        .   <DIR>         ..  <DIR>");
  EXPECT_EQ(lines[2], "ONE     .TXT      THREE   .TXT     ");
  EXPECT_EQ(lines[3], "TWO     .TXT      ");
  EXPECT_TRUE(IsFreeLine(lines[4])) << lines[4];

  ASSERT_EQ(Run("CHDIR \"SUB\""), "");
  lines = Lines(Run("FILES \"T*.*\""));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "X:/SUB");
  EXPECT_EQ(lines[1], "THREE   .TXT      TWO     .TXT     ");
}

TEST_F(Commands, FilesWithNothingMatchingShowsTheHeaderOnly) {
  EXPECT_EQ(Run("FILES"), "X:/\r\nFile not found\xff\r\n");
  EXPECT_EQ(Run("FILES \"NOPE.*\""), "X:/\r\nFile not found\xff\r\n");
}

class EnvironmentCommands : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    // 16 + 10 + 1 bytes used: a block of 32, so 5 bytes to spare.
    DosEnvironmentReset({"COMSPEC=/bin/sh", "PATH=/bin"});
    ASSERT_EQ(DosEnvironmentSize(), 32u);
  }
};

TEST_F(EnvironmentCommands, EntriesByNumberAndByName) {
  EXPECT_EQ(Run("PRINT ENVIRON$(1);\"|\";ENVIRON$(2);\"|\";ENVIRON$(3);\"|\""),
            "COMSPEC=/bin/sh|PATH=/bin||\r\n");
  EXPECT_EQ(Run("PRINT ENVIRON$(\"PATH\");\"|\";ENVIRON$(\"path\");\"|\""), "/bin||\r\n");
}

TEST_F(EnvironmentCommands, TheBlockNeverGrows) {
  // Five bytes spare: "A=1" and its zero fit, then nothing more does.
  EXPECT_EQ(Run("ENVIRON \"AB=12\""), "Out of memory\xff\r\n");
  EXPECT_EQ(Run("ENVIRON \"A=1\""), "");
  EXPECT_EQ(Run("ENVIRON \"B=2\""), "Out of memory\xff\r\n");
  // A failed ENVIRON leaves the old entry in place.
  EXPECT_EQ(Run("ENVIRON \"PATH=/a/much/longer/path\""), "Out of memory\xff\r\n");
  EXPECT_EQ(DosEnvironmentGet("PATH").value_or("missing"), "/bin");
  // Removing an entry makes room for one of its size.
  EXPECT_EQ(Run("ENVIRON \"PATH=;\""), "");
  EXPECT_EQ(Run("ENVIRON \"NEW   /bin/x\""), "");
  EXPECT_EQ(DosEnvironmentEntries(),
            (std::vector<std::string>{"COMSPEC=/bin/sh", "A=1", "NEW=/bin/x"}));
  EXPECT_LE(DosEnvironmentUsed(), 32u);
}

TEST_F(EnvironmentCommands, AnEntryTooLongForAStringIsStringTooLong) {
  DosEnvironmentReset({"BIG=" + std::string(252, 'x'), "SMALL=" + std::string(249, 'y')});
  EXPECT_EQ(Run("PRINT LEN(ENVIRON$(2))"), " 255 \r\n");
  EXPECT_EQ(Run("X$=ENVIRON$(1)"), "String too long\xff\r\n");
}

TEST_F(EnvironmentCommands, ShellGivesTheChildTheEditedEnvironment) {
  DosEnvironmentReset({"COMSPEC=/bin/sh", "PAD=" + std::string(20, '.')});
  ASSERT_EQ(Run("ENVIRON \"ZZV=42\""), "Out of memory\xff\r\n");
  ASSERT_EQ(Run("ENVIRON \"PAD=;\": ENVIRON \"ZZV=42\""), "");
  ASSERT_EQ(Run("SHELL \"echo $ZZV > V.TXT\""), "");
  EXPECT_EQ(Read("V.TXT"), "42\n");
  EXPECT_EQ(Run("ENVIRON \"COMSPEC=/no/such/shell\""), "");
  EXPECT_EQ(Run("SHELL \"true\""), "File not found\xff\r\n");
}

TEST_F(Commands, IoctlNeedsAnOpenFileOnADeviceThatTakesControlStrings) {
  Write("DATA.TXT", "X");
  EXPECT_EQ(Run("IOCTL 1,\"X\""), "Bad file number\xff\r\n");
  EXPECT_EQ(Run("PRINT IOCTL$(#1)"), "Bad file number\xff\r\n");
  ASSERT_EQ(Run("OPEN \"I\",1,\"DATA.TXT\": OPEN \"O\",2,\"NUL\""), "");
  // No host device accepts control strings.
  for (const char* line : {"IOCTL 1,\"X\"", "IOCTL #2,\"X\"", "PRINT IOCTL$(1)", "PRINT IOCTL$(#2)"}) {
    EXPECT_EQ(Run(line), "Illegal function call\xff\r\n") << line;
  }
  EXPECT_EQ(Run("IOCTL 1"), "Syntax error\xff\r\n");
}

int64_t g_host_now = 0;
int64_t StandingClock() { return g_host_now; }

class ClockStatements : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    // 1990-06-15 13:45:10.50, days since 1970 times a day's hundredths.
    g_host_now = int64_t{7470} * 8640000 + ((13 * 60 + 45) * 60 + 10) * 100 + 50;
    DosSetHostClock(StandingClock);
    DosResetClock();
  }
  void TearDown() override {
    DosSetHostClock(nullptr);
    DosResetClock();
    Commands::TearDown();
  }
};

TEST_F(ClockStatements, FunctionsShowTheClock) {
  EXPECT_EQ(Run("PRINT DATE$;\" \";TIME$"), "06-15-1990 13:45:10\r\n");
}

TEST_F(ClockStatements, SettingMovesOnlyTheOffset) {
  ASSERT_EQ(Run("TIME$=\"10:20:30.45\": DATE$=\"2-29-2000\""), "");
  EXPECT_EQ(DosHundredthsSinceMidnight(), uint32_t{((10 * 60 + 20) * 60 + 30) * 100 + 45});
  EXPECT_EQ(Run("PRINT DATE$;\" \";TIME$"), "02-29-2000 10:20:30\r\n");
  g_host_now += 100 * 60;  // a minute of host time later
  EXPECT_EQ(Run("PRINT TIME$"), "10:21:30\r\n");
  // A refused setting leaves the clock alone.
  EXPECT_EQ(Run("TIME$=\"9:61\""), "Illegal function call\xff\r\n");
  EXPECT_EQ(Run("DATE$=\"2-30-2000\""), "Illegal function call\xff\r\n");
  EXPECT_EQ(Run("PRINT DATE$;\" \";TIME$"), "02-29-2000 10:21:30\r\n");
}

struct DateCase {
  const char* text;
  bool ok;
  int year, month, day;
};

TEST(DateText, ParsingCases) {
  const DateCase cases[] = {
      {"1-2-87", true, 1987, 1, 2},     {"1/2/2085", true, 2085, 1, 2},   {"1-2-87xyz", true, 1987, 1, 2},
      {"1-2-", true, 2000, 1, 2},       {"12-31-77", true, 2077, 12, 31}, {"1-1-78", true, 1978, 1, 1},
      {"01-02-1978", true, 1978, 1, 2}, {"-2-99", true, 1999, 0, 2},      {"1-2-100", false, 0, 0, 0},
      {"1-2-1977", false, 0, 0, 0},     {"1-2", false, 0, 0, 0},          {"1", false, 0, 0, 0},
      {"", false, 0, 0, 0},             {"1.2.85", false, 0, 0, 0},       {"1-2-2100", false, 0, 0, 0},
      {"256-1-85", false, 0, 0, 0},     {"1-1-65536", false, 0, 0, 0},    {"1-1-65535", false, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    DosDate d;
    bool ok = sound_events::ParseDate(c.text, d);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!ok || !c.ok) continue;
    EXPECT_EQ(d.year, c.year) << c.text;
    EXPECT_EQ(d.month, c.month) << c.text;
    EXPECT_EQ(d.day, c.day) << c.text;
  }
}

struct TimeCase {
  const char* text;
  bool ok;
  int h, m, s, hs;
};

TEST(TimeText, ParsingCases) {
  const TimeCase cases[] = {
      {"9", true, 9, 0, 0, 0},          {"9::30", true, 9, 0, 30, 0},       {"9.5", true, 9, 5, 0, 0},
      {"10:20:30.45", true, 10, 20, 30, 45}, {"1:2:3:4:junk", true, 1, 2, 3, 4}, {":30", true, 0, 30, 0, 0},
      {"9:", true, 9, 0, 0, 0},         {"24", false, 0, 0, 0, 0},          {"9-30", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},          {"9:60", false, 0, 0, 0, 0},        {"9:0:0.100", false, 0, 0, 0, 0},
      {"9x", false, 0, 0, 0, 0},        {"256", false, 0, 0, 0, 0},
  };
  for (const TimeCase& c : cases) {
    DosTime t;
    bool ok = sound_events::ParseTime(c.text, t);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!ok || !c.ok) continue;
    EXPECT_EQ(t.hour, c.h) << c.text;
    EXPECT_EQ(t.minute, c.m) << c.text;
    EXPECT_EQ(t.second, c.s) << c.text;
    EXPECT_EQ(t.hundredths, c.hs) << c.text;
  }
  DosDate date;
  date.year = 2003, date.month = 7, date.day = 4;
  EXPECT_EQ(sound_events::DateText(date), "07-04-2003");
  date.year = 1999;
  EXPECT_EQ(sound_events::DateText(date), "07-04-1999");
}

// The read-ahead of an input file must never hand out bytes that another
// block, or a SHELL child, has changed since they were read.
TEST_F(Commands, InputSeesWhatOtherWritersChanged) {
  Write("F.DAT", std::string(1000, 'A'));
  ASSERT_EQ(Run("OPEN \"I\",2,\"F.DAT\": A$=INPUT$(100,2)"), "");
  ASSERT_EQ(Run("OPEN \"R\",1,\"F.DAT\",100: FIELD 1,100 AS R$: LSET R$=STRING$(100,\"B\"): PUT 1,3"),
            "");
  // Bytes 200 to 299 are the record just put.
  EXPECT_EQ(Run("A$=INPUT$(150,2): PRINT MID$(A$,1,1);MID$(A$,100,2);MID$(A$,150,1)"), "AABB\r\n");
  ASSERT_EQ(Run("SHELL \"printf CC | dd of=F.DAT bs=1 seek=600 conv=notrunc 2>/dev/null\""), "");
  EXPECT_EQ(Run("A$=INPUT$(255,2): A$=INPUT$(100,2): PRINT MID$(A$,94,6)"), "AACCAA\r\n");
  // An output file read back by another number as it grows.
  ASSERT_EQ(Run("CLOSE: OPEN \"O\",1,\"G.TXT\": PRINT #1,STRING$(200,\"X\");"), "");
  ASSERT_EQ(Run("OPEN \"I\",2,\"G.TXT\": A$=INPUT$(100,2): PRINT #1,STRING$(100,\"Y\");"), "");
  EXPECT_EQ(Run("A$=INPUT$(156,2): PRINT RIGHT$(A$,2)"), "YY\r\n");
}

}  // namespace
}  // namespace zz::testing
