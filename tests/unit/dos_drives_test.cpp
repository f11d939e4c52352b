// Drives, mounts, path resolution, the root clamp and current directories.
#include <sys/statvfs.h>

#include <climits>

#include "dos_scratch.h"
#include "platform/dos_paths.h"

namespace {

// Checks how DOS paths turn into host paths and what keeps them inside a drive's root. Each test
// starts with a tree of mixed-case and long names below drive X:, then resolves paths directly or
// goes through opening, searching and changing directory. Current directories belong to the
// drives, so a relative path depends on the DosChangeDirectory calls made before it. The tests of
// drive C: call DosStartup, which takes its current directory from the host process.
class DosDrives : public DosScratch {
 protected:
  void SetUp() override {
    // The base set-up comes first because the tree is written below the scratch root.
    DosScratch::SetUp();
    Write("Sub/Deep/file.txt", "deep");
    Write("Data.TXT", "data");
    Write("longfilename.text", "long");
    Write("readme", "readme");
    MakeDir("My Long Directory");
  }

  // The host path below the scratch root that a DOS path resolves to.
  DosError Resolve(const std::string& path, std::string& rel) {
    DosResolvedPath r;
    DosError e = DosResolvePath(path, DosLeaf::MustExist, r);
    // The extra 1 skips the slash after the root. A path that resolves to the root itself is one
    // shorter than that, and min then yields an empty string where substr would throw. Errors also
    // give an empty string, which the case table relies on.
    rel = e == DosError::None ? r.host.substr(std::min(r.host.size(), root_.size() + 1)) : "";
    return e;
  }
};

TEST_F(DosDrives, ResolvesCaseInsensitivelyAndByAlias) {
  struct Case {
    const char* path;
    DosError error;
    const char* host;
  };
  // Long names answer both in full and by their short form, which drops blanks and cuts to eight
  // and three characters: My Long Directory becomes MYLONGDI. A missing last name is FileNotFound;
  // a bad directory on the way, an unmounted drive or a wildcard is PathNotFound.
  const Case cases[] = {
      {"X:\\DATA.TXT", DosError::None, "Data.TXT"},
      {"data.txt", DosError::None, "Data.TXT"},
      {"X:/SUB/DEEP/FILE.TXT", DosError::None, "Sub/Deep/file.txt"},
      {"SUB\\DEEP/FILE.TXT", DosError::None, "Sub/Deep/file.txt"},
      {"SUB\\..\\DATA.TXT", DosError::None, "Data.TXT"},
      {"LONGFILE.TEX", DosError::None, "longfilename.text"},
      {"longfilename.text", DosError::None, "longfilename.text"},
      {"MYLONGDI", DosError::None, "My Long Directory"},
      {"my long directory", DosError::None, "My Long Directory"},
      {".\\README", DosError::None, "readme"},
      {"README.", DosError::None, "readme"},
      {"NOSUCH.TXT", DosError::FileNotFound, ""},
      {"NOSUCH\\X", DosError::PathNotFound, ""},
      {"DATA.TXT\\X", DosError::PathNotFound, ""},
      {"Q:\\X", DosError::PathNotFound, ""},
      {"DA?A.TXT", DosError::PathNotFound, ""},
  };
  for (const Case& c : cases) {
    std::string rel;
    EXPECT_EQ(Resolve(c.path, rel), c.error) << c.path;
    EXPECT_EQ(rel, c.host) << c.path;
  }
}

TEST_F(DosDrives, ParentOfTheRootIsNotFound) {
  std::string rel;
  EXPECT_EQ(Resolve("\\..", rel), DosError::PathNotFound);
  // Going above the root is an error even when the path comes down again to a file that exists; it
  // does not stop at the root as a POSIX host does.
  EXPECT_EQ(Resolve("SUB\\..\\..\\DATA.TXT", rel), DosError::PathNotFound);
  EXPECT_EQ(DosChangeDirectory(".."), DosError::PathNotFound);
  ASSERT_EQ(DosChangeDirectory("SUB"), DosError::None);
  // From SUB one step up is the root and a second would leave it, so this fails where the single
  // step below succeeds.
  EXPECT_EQ(Resolve("..\\..\\DATA.TXT", rel), DosError::PathNotFound);
  EXPECT_EQ(Resolve("..\\DATA.TXT", rel), DosError::None);
  EXPECT_EQ(rel, "Data.TXT");
}

TEST_F(DosDrives, LinksLeadingOutOfTheRootAreRefused) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
  char outside_pattern[] = "/tmp/zz_dos_out_XXXXXX";
  ASSERT_NE(mkdtemp(outside_pattern), nullptr);
  std::string outside = outside_pattern;
  std::ofstream(outside + "/secret.txt") << "secret";
  ASSERT_EQ(symlink(outside.c_str(), Host("out").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), Host("secret.txt").c_str()), 0);
  // The target does not exist yet, so a create that followed the link would make a file outside
  // the root; the exists check below would notice it.
  ASSERT_EQ(symlink((outside + "/made.txt").c_str(), Host("dangle.txt").c_str()), 0);
  // The link is relative and stays below the root, so it must go on working.
  ASSERT_EQ(symlink("Sub", Host("inside").c_str()), 0);

  DosHandle h;
  EXPECT_EQ(DosOpen("OUT\\SECRET.TXT", DosAccess::Read, h), DosError::AccessDenied);
  EXPECT_EQ(DosOpen("SECRET.TXT", DosAccess::Read, h), DosError::AccessDenied);
  // The same link gives PathNotFound here, where opening a file through it gives AccessDenied.
  EXPECT_EQ(DosChangeDirectory("OUT"), DosError::PathNotFound);
  EXPECT_EQ(DosCreate("DANGLE.TXT", 0, h), DosError::AccessDenied);
  EXPECT_FALSE(std::filesystem::exists(outside + "/made.txt"));
  EXPECT_EQ(DosOpen("INSIDE\\DEEP\\FILE.TXT", DosAccess::Read, h), DosError::None);
  DosClose(h);

  DosSearch s;
  DosFindEntry e;
  std::vector<std::string> found;
  for (DosError r = DosFindFirst("*.*", kDosAttrDirectory, s, e); r == DosError::None; r = DosFindNext(s, e))
    found.push_back(e.name);
  // The three links that lead outside are left out of the listing as well, while the inner one
  // appears as a directory.
  EXPECT_EQ(found, (std::vector<std::string>{"DATA.TXT", "INSIDE", "LONGFILE.TEX", "MYLONGDI", "README", "SUB"}));
  // This directory lies outside the scratch root, so the test removes it itself.
  std::filesystem::remove_all(outside);
}

TEST_F(DosDrives, CurrentDirectoryIsKeptPerDrive) {
  std::string dir;
  ASSERT_EQ(DosGetCurrentDirectory(kDriveX, dir), DosError::None);
  // The root is reported as an empty string, without a backslash.
  EXPECT_EQ(dir, "");
  ASSERT_EQ(DosChangeDirectory("sub\\deep"), DosError::None);
  ASSERT_EQ(DosGetCurrentDirectory(kDriveX, dir), DosError::None);
  // The directory is shown in its DOS form whatever the case of the host names or of the path that
  // was given.
  EXPECT_EQ(dir, "SUB\\DEEP");
  ASSERT_EQ(DosGetCurrentDirectory(kDriveX, dir, '/'), DosError::None);
  EXPECT_EQ(dir, "SUB/DEEP");
  std::string rel;
  EXPECT_EQ(Resolve("FILE.TXT", rel), DosError::None);
  EXPECT_EQ(rel, "Sub/Deep/file.txt");
  EXPECT_EQ(Resolve("\\DATA.TXT", rel), DosError::None);

  ASSERT_EQ(DosChangeDirectory("\\My Long Directory"), DosError::None);
  ASSERT_EQ(DosGetCurrentDirectory(kDriveX, dir), DosError::None);
  // CHDIR took the long name, but the short form is what is reported.
  EXPECT_EQ(dir, "MYLONGDI");

  // CHDIR on another drive changes that drive's directory, not the current drive.
  ASSERT_EQ(DosMount('Y', root_ + "/Sub"), DosError::None);
  // Without a backslash after the colon the path starts from the current directory of Y:, here
  // still its root.
  ASSERT_EQ(DosChangeDirectory("Y:DEEP"), DosError::None);
  EXPECT_EQ(DosGetCurrentDrive(), kDriveX);
  ASSERT_EQ(DosGetCurrentDirectory(kDriveY, dir), DosError::None);
  EXPECT_EQ(dir, "DEEP");
  EXPECT_EQ(Resolve("Y:FILE.TXT", rel), DosError::None);
  // Y: is mounted on Sub, so the same host file is reached as through X:.
  EXPECT_EQ(rel, "Sub/Deep/file.txt");

  EXPECT_EQ(DosChangeDirectory("NOSUCH"), DosError::PathNotFound);
  EXPECT_EQ(DosChangeDirectory("\\DATA.TXT"), DosError::PathNotFound);
  EXPECT_EQ(DosChangeDirectory("Q:\\"), DosError::PathNotFound);
  // None of the three failed changes may disturb the directory set earlier.
  ASSERT_EQ(DosGetCurrentDirectory(kDriveX, dir), DosError::None);
  EXPECT_EQ(dir, "MYLONGDI");
}

TEST_F(DosDrives, MountAndDriveSelectionErrors) {
  EXPECT_EQ(DosMount('1', root_), DosError::InvalidDrive);
  EXPECT_EQ(DosMount('Q', root_ + "/nosuch"), DosError::PathNotFound);
  EXPECT_EQ(DosMount('Q', Host("Data.TXT")), DosError::PathNotFound);
  // A failed mount must not leave the drive half present. Drives are numbered from A as 0, so Q is
  // 16.
  EXPECT_FALSE(DosDriveMounted('Q' - 'A'));
  EXPECT_EQ(DosSetCurrentDrive('Q' - 'A'), DosError::InvalidDrive);
  EXPECT_EQ(DosSetCurrentDrive(99), DosError::InvalidDrive);
  EXPECT_EQ(DosGetCurrentDrive(), kDriveX);
  std::string dir;
  EXPECT_EQ(DosGetCurrentDirectory('Q' - 'A', dir), DosError::InvalidDrive);
  // The letter may be in either case; a lower-case q mounts the same drive 16.
  ASSERT_EQ(DosMount('q', root_ + "/Sub"), DosError::None);
  EXPECT_EQ(DosDriveRoot('Q' - 'A'), root_ + "/Sub");
}

TEST_F(DosDrives, DriveCIsTheHostRootWithTheWorkingDirectory) {
  DosStartup();
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(DosGetCurrentDrive(), 2);
  EXPECT_EQ(DosDriveRoot(2), "/");
  std::string host;
  // The file need not exist: a new name is put as given after the current directory.
  ASSERT_EQ(DosHostPath("NEWFILE.TXT", host), DosError::None);
  EXPECT_EQ(host, std::string(cwd) + "/NEWFILE.TXT");
  ASSERT_EQ(DosHostPath("C:\\TMP", host), DosError::None);
  EXPECT_EQ(host, "/tmp");
}

// The working directory may have names no DOS path can spell.
TEST_F(DosDrives, AnyHostWorkingDirectoryBecomesTheCurrentDirectoryOfC) {
  MakeDir("caf\xC3\xA9 dir:x");
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(Host("caf\xC3\xA9 dir:x").c_str()), 0);
  DosStartup();
  // DosStartup has already taken the directory over, so moving the process back must not change
  // what C: reports.
  ASSERT_EQ(chdir(saved), 0);
  std::string dir, host;
  ASSERT_EQ(DosGetCurrentDirectory(2, dir), DosError::None);
  // The blank is dropped, the colon becomes an underscore and the eighth character ends the name,
  // so the x is lost. The literal is split because D is a hex digit and would otherwise join the
  // escape before it.
  EXPECT_EQ(dir.substr(dir.rfind('\\') + 1), "CAF\x90" "DIR_");
  ASSERT_EQ(DosHostPath("C:NEW.TXT", host), DosError::None);
  // The working directory is known by its real path, so links in the scratch path are resolved
  // before comparing.
  EXPECT_EQ(host, std::filesystem::canonical(Host("caf\xC3\xA9 dir:x")).string() + "/NEW.TXT");
  // The 8.3 form the directory is shown in leads back to it.
  ASSERT_EQ(DosHostPath("C:\\" + dir + "\\NEW.TXT", host), DosError::None);
  EXPECT_EQ(host, std::filesystem::canonical(Host("caf\xC3\xA9 dir:x")).string() + "/NEW.TXT");
}

TEST_F(DosDrives, FreeSpaceComesFromTheHost) {
  DosFreeSpace space;
  ASSERT_EQ(DosGetFreeSpace(kDriveX, space), DosError::None);
  struct statvfs vfs;
  // f_bavail counts the blocks open to ordinary users in units of f_frsize; a difference of up to
  // 64 MiB passes.
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  // Other tests write to the same file system meanwhile.
  EXPECT_NEAR(static_cast<double>(space.FreeBytes()), static_cast<double>(vfs.f_bavail) * vfs.f_frsize, 64.0 * 1048576);
  EXPECT_GT(space.totalClusters, 0u);
  EXPECT_EQ(DosGetFreeSpace('Q' - 'A', space), DosError::InvalidDrive);
}

}  // namespace
