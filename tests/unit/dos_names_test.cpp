// 8.3 forms, aliases, wildcard matching and the code page of file names.
#include <gtest/gtest.h>

#include <set>

#include "platform/dos_codepage.h"
#include "platform/dos_names.h"

namespace {

// Checks how host file names become 8.3 names and how they are found again. A single name is
// shortened by a fixed rule, which can give several files the same form; the alias table settles
// that for a whole directory and remembers its choices between updates. Wildcards and keys work on
// the shortened forms, while the code page functions convert high bytes to and from UTF-8.
TEST(DosShortName, FollowsTheRule) {
  struct Case {
    const char* host;
    const char* shortName;
  };
  // Replacement comes before cutting: a+b,c;d=e[f] turns into A_B_C_D_E_F_ and keeps its first 8
  // characters. Characters are counted after conversion, so two three-byte UTF-8 characters become
  // two underscores. The bytes C3 A9 and a raw 82 are the same letter and both end as 90.
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"LongFileName.text", "LONGFILE.TEX"},
      {"archive.tar.gz", "ARCHIVET.GZ"},  // the last extension; inner dots dropped
      {".bashrc", "BASHRC"},              // leading dots dropped
      {".config.json", "CONFIG.JSO"},
      {"a b.c d", "AB.CD"},               // blanks dropped
      {"a+b,c;d=e[f].txt", "A_B_C_D_.TXT"},
      {"x.", "X"},
      {"...", "_"},                       // nothing left of the base
      {"123456789", "12345678"},
      {"noext", "NOEXT"},
      {"tab\there", "TAB_HERE"},
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},  // UTF-8 e-acute, CP437 upper case
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__.TXT"},  // no CP437 form
      {"raw\x82.txt", "RAW\x90.TXT"},     // invalid UTF-8 taken as CP437
      {".", "."},
      {"..", ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(DosShortName(c.host), c.shortName) << c.host;
}

TEST(DosShortName, CleanNamesAreTheirOwnForm) {
  // Case alone does not make a name unclean; dropping, replacing or cutting characters does.
  EXPECT_TRUE(DosIsShortNameClean("readme.txt"));
  EXPECT_TRUE(DosIsShortNameClean("README.TXT"));
  EXPECT_TRUE(DosIsShortNameClean("LONGNAME.TXT"));
  EXPECT_FALSE(DosIsShortNameClean("longfilename.txt"));
  EXPECT_FALSE(DosIsShortNameClean(".bashrc"));
  EXPECT_FALSE(DosIsShortNameClean("a b"));
  EXPECT_FALSE(DosIsShortNameClean("a.b.c"));
  EXPECT_FALSE(DosIsShortNameClean("x."));
}

TEST(DosWildcard, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "FOO", true},
      {"*.*", "FOO.BAS", true},
      {"*", "FOO", true},
      {"*", "FOO.BAS", false},  // "*" leaves the extension blank
      {"*.", "FOO", true},
      {"*.", "FOO.X", false},
      {"*.BAS", "FOO.BAS", true},
      {"*.BAS", "FOO.BAK", false},
      {"*.bas", "FOO.BAS", true},
      {"?.BAS", "A.BAS", true},
      {"?.BAS", "AB.BAS", false},
      {"A?.*", "A", true},  // '?' matches the padding blank
      {"A*B.*", "AXYZ.Q", true},  // what follows '*' in a part is ignored
      {"????????.???", "X.Y", true},
      {"F*.B?", "FOO.BAS", false},
      {"F*.B*", "FOO.BAS", true},
      {"FOO.BAS", "FOO.BAS", true},
      {"FOO.BAS", "FOO.BA", false},
      {"*.*", ".", true},
      {"*.BAS", "..", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DosNameKey, IgnoresCaseAndTrailingDots) {
  EXPECT_EQ(DosNameKey("foo."), "FOO");
  EXPECT_EQ(DosNameKey("Foo.Bas"), "FOO.BAS");
  EXPECT_EQ(DosNameKey(".."), "..");
  // This form has 11 characters and no dot: 8 for the name and 3 for the extension.
  EXPECT_EQ(DosFcbName("AB.C"), "AB      C  ");
  EXPECT_EQ(DosFcbName("*.B*"), "????????B??");
}

TEST(DosAliasTable, CollidingLongNamesGetNumberedAliases) {
  DosAliasTable t;
  t.Update({"longfilename2.txt", "longfilename1.txt", "short.txt"});
  // The input lists file 2 first, yet file 1 gets the plain form, so the result does not depend on
  // the order in which a directory is read.
  EXPECT_EQ(t.AliasOf("longfilename1.txt"), "LONGFILE.TXT");
  // The number counts within the 8 characters, so "~1" leaves six letters of the name.
  EXPECT_EQ(t.AliasOf("longfilename2.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(t.AliasOf("short.txt"), "SHORT.TXT");
  ASSERT_NE(t.HostOf("LONGFI~1.TXT"), nullptr);
  EXPECT_EQ(*t.HostOf("LONGFI~1.TXT"), "longfilename2.txt");
}

TEST(DosAliasTable, ACleanNameOwnsItsForm) {
  DosAliasTable t;
  t.Update({"longfilename.txt"});
  EXPECT_EQ(t.AliasOf("longfilename.txt"), "LONGFILE.TXT");
  t.Update({"longfilename.txt", "LONGFILE.TXT"});
  EXPECT_EQ(t.AliasOf("LONGFILE.TXT"), "LONGFILE.TXT");
  // The long name held LONGFILE.TXT until the clean file arrived. A clean name must be reachable
  // as written, so the older alias gives way.
  EXPECT_EQ(t.AliasOf("longfilename.txt"), "LONGFI~1.TXT");
}

TEST(DosAliasTable, CaseVariantsOfACleanNameStayApart) {
  DosAliasTable t;
  t.Update({"data.txt", "DATA.TXT"});
  EXPECT_EQ(t.AliasOf("DATA.TXT"), "DATA.TXT");
  EXPECT_EQ(t.AliasOf("data.txt"), "DATA~1.TXT");
}

TEST(DosAliasTable, AliasesStayWhenACollidingFileGoes) {
  DosAliasTable t;
  t.Update({"longfilename1.txt", "longfilename2.txt"});
  t.Update({"longfilename2.txt"});
  // The plain form is free now, but the alias stays, so a name a program has already seen keeps
  // its meaning.
  EXPECT_EQ(t.AliasOf("longfilename2.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(t.HostOf("LONGFILE.TXT"), nullptr);
  // A newcomer takes the free basic form.
  t.Update({"longfilename2.txt", "longfilename3.txt"});
  EXPECT_EQ(t.AliasOf("longfilename3.txt"), "LONGFILE.TXT");
}

TEST(DosAliasTable, NumberedAliasesTakeTheFirstFreeNumber) {
  DosAliasTable t;
  // A clean name holds ~2; a later update reuses the ~1 that was let go.
  t.Update({"longfilename1.txt", "longfilename2.txt", "longfilename3.txt", "LONGFI~2.TXT"});
  EXPECT_EQ(t.AliasOf("longfilename1.txt"), "LONGFILE.TXT");
  EXPECT_EQ(t.AliasOf("longfilename2.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(t.AliasOf("longfilename3.txt"), "LONGFI~3.TXT");
  // File 2 is gone, which frees ~1 for file 4. File 5 then finds 1, 2 and 3 in use and gets ~4.
  t.Update({"longfilename1.txt", "longfilename3.txt", "LONGFI~2.TXT", "longfilename4.txt", "longfilename5.txt"});
  EXPECT_EQ(t.AliasOf("longfilename3.txt"), "LONGFI~3.TXT");
  EXPECT_EQ(t.AliasOf("longfilename4.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(t.AliasOf("longfilename5.txt"), "LONGFI~4.TXT");
}

TEST(DosAliasTable, ManyCollisionsStayUnique) {
  std::vector<std::string> names;
  // With 120 names on one form the numbers reach three digits, so the letters before the tilde
  // must shrink from six to four.
  for (int i = 0; i < 120; ++i) names.push_back("verylongname" + std::to_string(i) + ".dat");
  DosAliasTable t;
  t.Update(names);
  std::set<std::string> seen;
  for (const std::string& n : names) {
    std::string alias(t.AliasOf(n));
    // The position of the dot is the length of the base; a missing dot would give a huge value and
    // fail as well.
    EXPECT_LE(alias.find('.'), 8u) << alias;
    EXPECT_TRUE(seen.insert(alias).second) << alias;
  }
}

TEST(DosCodePage, HighBytesRoundTripThroughUtf8) {
  std::string all;
  for (int c = 0x80; c <= 0xFF; ++c) all.push_back(static_cast<char>(c));
  std::string host = DosCp437ToHost(all);
  // Without this check a conversion that changed nothing would pass the round trip.
  EXPECT_NE(host, all);
  EXPECT_EQ(DosHostToCp437(host), all);
  EXPECT_EQ(DosCp437ToHost("PLAIN.TXT"), "PLAIN.TXT");
  // Upper case covers accented letters in the code page: 82 becomes 90 and 81 becomes 9A.
  EXPECT_EQ(DosUpperName("abc\x82\x81z"), "ABC\x90\x9AZ");
}

}  // namespace
