// SHELL's child: COMSPEC, the command as one argument, the edited environment,
// the current directory, the hooks.
#include "dos_scratch.h"

namespace {

// Runs real child shells and checks what reaches them and what comes back. Each test starts with
// the scratch drive current and a small known environment, set after the base set-up. The children
// write to relative paths, so their output lands in the scratch directory, where the test reads
// it.
class DosExecTest : public DosScratch {
 protected:
  void SetUp() override {
    DosScratch::SetUp();
    DosEnvironmentReset({"PATH=/usr/bin:/bin", "ZZ=host value", "PAD=..............................."});
  }
  void TearDown() override {
    // The hooks may hold references to locals of a test body that has already ended, so they go
    // before any further work.
    DosSetExecHooks({});
    DosScratch::TearDown();
  }
};

TEST_F(DosExecTest, ChildGetsTheEditedEnvironment) {
  ASSERT_EQ(DosEnvironmentSet("ZZ", "edited"), DosError::None);
  ASSERT_EQ(DosEnvironmentSet("PAD", ""), DosError::None);
  // The form ${PAD-unset} prints "unset" only when PAD is absent; a PAD left with an empty value
  // would print nothing.
  DosExecResult r = DosExec("echo \"$ZZ\" \"${PAD-unset}\" > out.txt");
  EXPECT_EQ(r.error, DosError::None);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(Read("out.txt"), "edited unset\n");
}

TEST_F(DosExecTest, CommandIsOneArgumentAfterDashC) {
  Write("show.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n");
  chmod(Host("show.sh").c_str(), 0755);
  // The entry is longer than the slack of at most 15 bytes, so only a reset, which sizes the block
  // anew, can bring it in.
  ASSERT_EQ(DosEnvironmentSet("COMSPEC", Host("show.sh")), DosError::InsufficientMemory);
  DosEnvironmentReset({"PATH=/usr/bin:/bin", "COMSPEC=" + Host("show.sh")});
  EXPECT_EQ(DosExec("echo 'a  b'; \"c\" $d").error, DosError::None);
  EXPECT_EQ(Read("args.txt"), "[-c][echo 'a  b'; \"c\" $d]");
  EXPECT_EQ(DosExec("").error, DosError::None);
  // The script truncates its output file before looping, so an empty file means it ran with no
  // arguments, not even -c.
  EXPECT_EQ(Read("args.txt"), "");
  // A COMSPEC given as a DOS path is found through the drives.
  DosEnvironmentReset({"COMSPEC=X:\\SHOW.SH"});
  EXPECT_EQ(DosExec("x").error, DosError::None);
  EXPECT_EQ(Read("args.txt"), "[-c][x]");
}

TEST_F(DosExecTest, ExitStatusAndMissingProgram) {
  EXPECT_EQ(DosExec("exit 3").exitStatus, 3);
  // The shell kills itself, and death by a signal is reported as 128 plus its number, here 137.
  EXPECT_EQ(DosExec("kill -9 $$").exitStatus, 128 + 9);
  DosEnvironmentReset({"COMSPEC=/nonexistent/shell"});
  DosExecResult r = DosExec("true");
  EXPECT_EQ(r.error, DosError::FileNotFound);
  DosEnvironmentReset({"COMSPEC=no-such-shell-anywhere", "PATH=/usr/bin:/bin"});
  EXPECT_EQ(DosExec("true").error, DosError::FileNotFound);
}

TEST_F(DosExecTest, ChildStartsInTheCurrentDirectory) {
  MakeDir("Sub");
  ASSERT_EQ(DosChangeDirectory("SUB"), DosError::None);
  EXPECT_EQ(DosExec("pwd -P > here.txt").error, DosError::None);
  // Both sides resolve symbolic links, so a linked temporary directory does not break the
  // comparison.
  EXPECT_EQ(Read("Sub/here.txt"), std::filesystem::canonical(Host("Sub")).string() + "\n");
}

TEST_F(DosExecTest, HooksRunAroundTheChild) {
  std::string order;
  DosSetExecHooks({[&] { order += "before;"; }, [&] { order += "after;"; }});
  Write("log.txt");
  ASSERT_EQ(DosExec("echo child >> log.txt").error, DosError::None);
  EXPECT_EQ(order, "before;after;");
  EXPECT_EQ(Read("log.txt"), "child\n");
}

}  // namespace
