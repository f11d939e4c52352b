// Directory search, delete, rename, make and remove directory.
#include <sys/time.h>

#include <ctime>

#include "dos_scratch.h"

namespace {

// Checks directory search and the calls that delete, rename, make and remove entries against a
// scratch directory on the host. The tests create entries under host names, act on them through
// DOS names, and compare the returned errors and then the host's own listing, so a call that
// reports the right error but changes the wrong entry still fails. Find runs a whole search, whose
// position is carried from DosFindFirst to DosFindNext in one DosSearch. In the delete, rename and
// make tables the cases share one tree and depend on their order.
class DosDirectory : public DosScratch {
 protected:
  // Collects names in the order the search yields them. The optional first receives the result of
  // DosFindFirst alone, because by the end r holds the error that stopped the loop, which no
  // longer tells a search that never started from one that ran out.
  std::vector<std::string> Find(const std::string& pattern, uint8_t attributes, DosError* first = nullptr) {
    std::vector<std::string> names;
    DosSearch s;
    DosFindEntry e;
    DosError r = DosFindFirst(pattern, attributes, s, e);
    if (first) *first = r;
    for (; r == DosError::None; r = DosFindNext(s, e)) names.push_back(e.name);
    return names;
  }
  using Names = std::vector<std::string>;
};

TEST_F(DosDirectory, FindSelectsByPatternAndAttributes) {
  Write("b.bas", "1");
  Write("A.BAS", "22");
  Write("c.txt");
  Write("noext");
  Write(".hidden");
  MakeDir("Sub");
  struct Case {
    const char* pattern;
    uint8_t attributes;
    std::vector<std::string> names;
  };
  // The attributes add kinds of entry to the ordinary files and do not filter those out: with the
  // directory bit SUB joins the four files. A host name with a leading dot counts as hidden and
  // loses the dot. A lone star matches just names without an extension, so NOEXT is found but
  // A.BAS is not.
  const Case cases[] = {
      {"*.*", 0, {"A.BAS", "B.BAS", "C.TXT", "NOEXT"}},
      {"*.*", kDosAttrDirectory, {"A.BAS", "B.BAS", "C.TXT", "NOEXT", "SUB"}},
      {"*.*", kDosAttrHidden, {"A.BAS", "B.BAS", "C.TXT", "HIDDEN", "NOEXT"}},
      {"????????.???", 0, {"A.BAS", "B.BAS", "C.TXT", "NOEXT"}},
      {"*", 0, {"NOEXT"}},
      {"*.BAS", 0, {"A.BAS", "B.BAS"}},
      {"x:\\?.bas", 0, {"A.BAS", "B.BAS"}},
      {"SUB", kDosAttrDirectory, {"SUB"}},
      {"SUB", 0, {}},
      {"b.BAS", 0, {"B.BAS"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern, c.attributes), c.names) << c.pattern;
}

TEST_F(DosDirectory, FindReportsAttributesSizeAndStamp) {
  Write("ro.txt", "12345");
  // Taking away write permission on the host is what should show up as the read-only attribute.
  chmod(Host("ro.txt").c_str(), 0444);
  Write("rw.txt", "");
  MakeDir("Dir");
  struct tm when {};
  // tm_mon counts from 0, so 1 is February and appears as 2 in the stamp below.
  when.tm_year = 2001 - 1900, when.tm_mon = 1, when.tm_mday = 3;
  when.tm_hour = 4, when.tm_min = 5, when.tm_sec = 6, when.tm_isdst = -1;
  timeval times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes(Host("ro.txt").c_str(), times), 0);

  DosSearch s;
  DosFindEntry e;
  // Entries come sorted by DOS name, so the three steps meet DIR, RO.TXT and RW.TXT in that order.
  ASSERT_EQ(DosFindFirst("*.*", kDosAttrDirectory, s, e), DosError::None);
  EXPECT_EQ(e.name, "DIR");
  EXPECT_EQ(e.attributes, kDosAttrDirectory);
  ASSERT_EQ(DosFindNext(s, e), DosError::None);
  EXPECT_EQ(e.name, "RO.TXT");
  EXPECT_EQ(e.attributes, kDosAttrArchive | kDosAttrReadOnly);
  EXPECT_EQ(e.size, 5u);
  EXPECT_EQ(e.stamp.date, ((2001 - 1980) << 9) | (2 << 5) | 3);
  // Seconds are kept in steps of two, so 6 is stored as 3.
  EXPECT_EQ(e.stamp.time, (4 << 11) | (5 << 5) | 3);
  ASSERT_EQ(DosFindNext(s, e), DosError::None);
  EXPECT_EQ(e.attributes, kDosAttrArchive);
  EXPECT_EQ(DosFindNext(s, e), DosError::NoMoreFiles);
}

TEST_F(DosDirectory, SubdirectoriesListDotEntriesFirst) {
  Write("Sub/z.txt");
  Write("Sub/a.txt");
  MakeDir("Sub/Inner");
  // The dot entries count as directories: they come with the directory bit and are absent without
  // it. The root listing in the first test has none even with the bit.
  EXPECT_EQ(Find("SUB\\*.*", kDosAttrDirectory), (Names{".", "..", "A.TXT", "INNER", "Z.TXT"}));
  EXPECT_EQ(Find("SUB\\*.*", 0), (Names{"A.TXT", "Z.TXT"}));
  ASSERT_EQ(DosChangeDirectory("SUB"), DosError::None);
  // A pattern filters directories too, so neither the dot entries nor INNER match here.
  EXPECT_EQ(Find("*.TXT", kDosAttrDirectory), (Names{"A.TXT", "Z.TXT"}));
}

TEST_F(DosDirectory, FindErrorsTellAMissingDirectoryFromNoMatch) {
  Write("a.txt");
  DosError e;
  EXPECT_TRUE(Find("*.XYZ", 0, &e).empty());
  EXPECT_EQ(e, DosError::NoMoreFiles);
  Find("NODIR\\*.*", 0, &e);
  EXPECT_EQ(e, DosError::FileNotFound);
  Find("Q:*.*", 0, &e);
  EXPECT_EQ(e, DosError::FileNotFound);
  // A file used as a directory gives the same error as a missing directory or an unmounted drive.
  Find("A.TXT\\*.*", 0, &e);
  EXPECT_EQ(e, DosError::FileNotFound);
  // Asking for a volume label does not fall back to ordinary files, although A.TXT is there.
  Find("*.*", kDosAttrVolume, &e);
  EXPECT_EQ(e, DosError::NoMoreFiles);
}

// KILL deletes every match by the name the search gave: with colliding long
// names this only works if aliases do not move when one file goes.
TEST_F(DosDirectory, DeletingEveryMatchByNameEmptiesTheDirectory) {
  Write("longfilename1.txt");
  Write("longfilename2.txt");
  Write("longfilename3.txt");
  Write("keep.dat");
  DosSearch s;
  DosFindEntry e;
  std::vector<std::string> names;
  for (DosError r = DosFindFirst("*.TXT", 0, s, e); r == DosError::None; r = DosFindNext(s, e)) {
    names.push_back(e.name);
    // The entry goes while the search is still open, so DosFindNext must carry on in a directory
    // that has changed since the search began.
    EXPECT_EQ(DosDelete(e.name), DosError::None) << e.name;
  }
  // All three names shorten to LONGFILE.TXT, so the second and third get numbered aliases. If
  // aliases were worked out afresh after the first deletion, longfilename2.txt could become
  // LONGFILE.TXT and LONGFI~1.TXT would name another file or none.
  EXPECT_EQ(names, (Names{"LONGFILE.TXT", "LONGFI~1.TXT", "LONGFI~2.TXT"}));
  EXPECT_EQ(List(), (Names{"keep.dat"}));
}

TEST_F(DosDirectory, DeleteErrors) {
  Write("a.txt", "a");
  Write("ro.txt", "ro");
  // A POSIX host lets a read-only file be unlinked when its directory is writable, so the refusal
  // has to come from the DOS layer.
  chmod(Host("ro.txt").c_str(), 0444);
  MakeDir("Sub");
  struct Case {
    const char* path;
    DosError error;
  };
  // A.TXT comes twice: the first case deletes it and the second finds it gone. A missing directory
  // is told apart from a missing file.
  const Case cases[] = {
      {"NOSUCH.TXT", DosError::FileNotFound}, {"NODIR\\A.TXT", DosError::PathNotFound},
      {"SUB", DosError::AccessDenied},        {"RO.TXT", DosError::AccessDenied},
      {"A.TXT", DosError::None},              {"A.TXT", DosError::FileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(DosDelete(c.path), c.error) << c.path;
  EXPECT_EQ(List(), (Names{"Sub", "ro.txt"}));
  EXPECT_EQ(DosErrorNumber(DosDelete("RO.TXT")), 75);
}

TEST_F(DosDirectory, RenameKeepsExistingFilesAndDrives) {
  Write("data.txt", "data");
  Write("other.txt", "other");
  MakeDir("Sub");
  // Y: is a directory inside X:, so the host could do the move; the rename is refused because the
  // drives differ.
  ASSERT_EQ(DosMount('Y', Host("Sub")), DosError::None);
  struct Case {
    const char* from;
    const char* to;
    DosError error;
  };
  // The first eight cases are refused and must leave data.txt in place, because the ninth renames
  // it and the tenth moves the result.
  const Case cases[] = {
      {"DATA.TXT", "OTHER.TXT", DosError::AccessDenied},  // never replaces
      {"DATA.TXT", "other.TXT", DosError::AccessDenied},
      {"DATA.TXT", "DATA.TXT", DosError::AccessDenied},
      {"NOSUCH.TXT", "NEW.TXT", DosError::FileNotFound},
      {"NODIR\\A", "NEW.TXT", DosError::PathNotFound},
      {"DATA.TXT", "NODIR\\NEW.TXT", DosError::PathNotFound},
      {"DATA.TXT", "Y:NEW.TXT", DosError::NotSameDevice},
      {"SUB", "SUB2", DosError::AccessDenied},
      {"DATA.TXT", "NEW.TXT", DosError::None},
      {"NEW.TXT", "SUB\\MOVED.TXT", DosError::None},
  };
  for (const Case& c : cases) EXPECT_EQ(DosRename(c.from, c.to), c.error) << c.from << " -> " << c.to;
  EXPECT_EQ(List(), (Names{"Sub", "other.txt"}));
  EXPECT_EQ(Read("Sub/MOVED.TXT"), "data");
  EXPECT_EQ(Read("other.txt"), "other");
  EXPECT_EQ(DosErrorNumber(DosError::NotSameDevice), 57);
}

TEST_F(DosDirectory, MakeAndRemoveDirectories) {
  MakeDir("Sub");
  Write("Full/x.txt");
  Write("file.txt");
  MakeDir("Empty");
  struct Case {
    bool make;
    const char* path;
    DosError error;
  };
  // NEW cannot be removed while it holds INNER, so its removal fails once and succeeds after INNER
  // has gone.
  const Case cases[] = {
      {true, "NEW", DosError::None},
      {true, "NEW", DosError::AccessDenied},
      {true, "sub", DosError::AccessDenied},  // an existing name apart from case
      {true, "FILE.TXT", DosError::AccessDenied},
      {true, "NODIR\\NEW", DosError::PathNotFound},
      {true, "NEW\\INNER", DosError::None},
      {false, "NEW", DosError::AccessDenied},  // not empty
      {false, "FULL", DosError::AccessDenied},
      {false, "NOSUCH", DosError::PathNotFound},
      {false, "FILE.TXT", DosError::PathNotFound},
      {false, "\\", DosError::AccessDenied},
      {false, "NEW\\INNER", DosError::None},
      {false, "new", DosError::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.make ? DosMakeDirectory(c.path) : DosRemoveDirectory(c.path), c.error) << c.path;
  EXPECT_EQ(List(), (Names{"Empty", "Full", "Sub", "file.txt"}));

  ASSERT_EQ(DosChangeDirectory("EMPTY"), DosError::None);
  // EMPTY has nothing in it, so being the current directory is the sole reason for the refusal;
  // the same removal succeeds after moving up.
  EXPECT_EQ(DosRemoveDirectory("\\EMPTY"), DosError::CurrentDirectory);
  EXPECT_EQ(DosErrorNumber(DosError::CurrentDirectory), 57);
  ASSERT_EQ(DosChangeDirectory(".."), DosError::None);
  EXPECT_EQ(DosRemoveDirectory("EMPTY"), DosError::None);
}

TEST_F(DosDirectory, NewNamesAreTakenAsGivenUnlessTheyExist) {
  Write("readme.txt", "old");
  DosHandle h;
  // The name matches readme.txt apart from case, so that file is emptied and keeps its host
  // spelling instead of a second file appearing beside it.
  ASSERT_EQ(DosCreate("README.TXT", 0, h), DosError::None);
  DosClose(h);
  ASSERT_EQ(DosCreate("NEWFILE.TXT", 0, h), DosError::None);
  DosClose(h);
  // A trailing dot means an empty extension and does not become part of the host name.
  ASSERT_EQ(DosCreate("TRAIL.", 0, h), DosError::None);
  DosClose(h);
  ASSERT_EQ(DosMakeDirectory("NEWDIR"), DosError::None);
  EXPECT_EQ(List(), (Names{"NEWDIR", "NEWFILE.TXT", "TRAIL", "readme.txt"}));
  EXPECT_EQ(Read("readme.txt"), "");
}

}  // namespace
