// The tokeniser's bytes for typed text, and the lister's text for
// tokenised bytes, as tables.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zz::testing {
namespace {

// The expected bytes leave out the terminator, because the fixture's Crunch copies only the length
// the tokeniser returns.
struct CrunchCase {
  const char* text;
  Bytes bytes;
};

// The fixture sets up a fresh interpreter for each table row, so no row depends on what an earlier
// one left in the buffer.
class CrunchTest : public CoreFixture, public ::testing::WithParamInterface<CrunchCase> {};

TEST_P(CrunchTest, StoresTheseBytes) {
  EXPECT_EQ(Crunch(GetParam().text), GetParam().bytes) << GetParam().text;
}

// A letter or digit right after a keyword makes the whole word a name: PRINTX and GOTO10 stay
// letters. FN and USR are exceptions, matched with a name or digit attached. Some keywords take
// two bytes, led by 0xFD, 0xFE or 0xFF. The dollar sign belongs to the token in MKI$ and LEFT$ but
// stays as text after ERDEV, and <> is stored as two operators.
INSTANTIATE_TEST_SUITE_P(
    Keywords, CrunchTest,
    ::testing::Values(
        CrunchCase{"PRINT 100", {0x91, ' ', 0x0F, 100}},
        CrunchCase{"?X", {0x91, 'X'}},
        CrunchCase{"print a$", {0x91, ' ', 'A', '$'}},
        CrunchCase{"PRINTX", {'P', 'R', 'I', 'N', 'T', 'X'}},
        CrunchCase{"GOTO10", {'G', 'O', 'T', 'O', '1', '0'}},
        CrunchCase{"FNA", {0xD1, 'A'}},
        CrunchCase{"X=USR0(1)", {'X', 0xE7, 0xD0, 0x11, '(', 0x12, ')'}},
        CrunchCase{"TO9", {'T', 'O', '9'}},
        CrunchCase{"CALLS X", {0xFE, 0xA1, ' ', 'X'}},
        CrunchCase{"A=MKI$(1)", {'A', 0xE7, 0xFD, 0x84, '(', 0x12, ')'}},
        CrunchCase{"A$=LEFT$(B$,1)", {'A', '$', 0xE7, 0xFF, 0x81, '(', 'B', '$', ',', 0x12, ')'}},
        CrunchCase{"X=ERDEV$", {'X', 0xE7, 0xFE, 0x95, '$'}},
        CrunchCase{"DEFINT A", {0xAD, ' ', 'A'}},
        CrunchCase{"DEF FNA", {0x97, ' ', 0xD1, 'A'}},
        CrunchCase{"A.B=1", {'A', '.', 'B', 0xE7, 0x12}},
        CrunchCase{"A<>B", {'A', 0xE8, 0xE6, 'B'}},
        CrunchCase{"A=B\\C^D", {'A', 0xE7, 'B', 0xF4, 'C', 0xED, 'D'}}));

// Some keywords store bytes nobody typed. An apostrophe becomes a colon, the REM token and 0xD9,
// so "A=1:'X" holds two colons; ELSE gets a colon before it and WHILE a plus after it. Text after
// REM or an apostrophe keeps its case, and its words are not turned into tokens.
INSTANTIATE_TEST_SUITE_P(
    FixedForms, CrunchTest,
    ::testing::Values(
        CrunchCase{"A=1:'X", {'A', 0xE7, 0x12, ':', ':', 0x8F, 0xD9, 'X'}},
        CrunchCase{"'IF \"x", {':', 0x8F, 0xD9, 'I', 'F', ' ', '"', 'x'}},
        CrunchCase{"ELSE", {':', 0xA1}},
        CrunchCase{"WHILE X", {0xB1, 0xE9, ' ', 'X'}},
        CrunchCase{"REM go to 10 ?", {0x8F, ' ', 'g', 'o', ' ', 't', 'o', ' ', '1', '0', ' ', '?'}}));

// Any number of blanks may part GO from TO, but only one may part GO from SUB. With two, the words
// stay plain letters, and the 10 after them stays as digits, as it would after a name.
INSTANTIATE_TEST_SUITE_P(
    GoTo, CrunchTest,
    ::testing::Values(
        CrunchCase{"GO TO 10", {0x89, ' ', 0x0E, 10, 0}},
        CrunchCase{"GO  TO 10", {0x89, ' ', 0x0E, 10, 0}},
        CrunchCase{"go sub 10", {0x8D, ' ', 0x0E, 10, 0}},
        CrunchCase{"GO  SUB 10", {'G', 'O', ' ', ' ', 'S', 'U', 'B', ' ', '1', '0'}}));

// After GOTO, THEN, ELSE, LIST or a comparison with ERL, a number is stored as a line number: 0x0E
// and two bytes, low first. Commas and the LIST dash keep that going, while PRINT after THEN ends
// it. GOTO 65530 splits into 6553 (0x1999) and 0. Digits after a name stay characters even past a
// blank, and DATA is kept raw up to a colon outside quotes.
INSTANTIATE_TEST_SUITE_P(
    NumberContexts, CrunchTest,
    ::testing::Values(
        CrunchCase{"IF A THEN 100 ELSE 200",
                   {0x8B, ' ', 'A', ' ', 0xCD, ' ', 0x0E, 100, 0, ' ', ':', 0xA1, ' ', 0x0E, 200, 0}},
        CrunchCase{"LIST 10-20", {0x93, ' ', 0x0E, 10, 0, 0xEA, 0x0E, 20, 0}},
        CrunchCase{"ON X GOTO 10,20", {0x95, ' ', 'X', ' ', 0x89, ' ', 0x0E, 10, 0, ',', 0x0E, 20, 0}},
        CrunchCase{"LIST .", {0x93, ' ', '.'}},
        CrunchCase{"IF X THEN PRINT 100", {0x8B, ' ', 'X', ' ', 0xCD, ' ', 0x91, ' ', 0x0F, 100}},
        CrunchCase{"IF ERL=100", {0x8B, ' ', 0xD4, 0xE7, 0x0E, 100, 0}},
        CrunchCase{"GOTO 65529", {0x89, ' ', 0x0E, 0xF9, 0xFF}},
        // A digit that would pass 65529 starts another number.
        CrunchCase{"GOTO 65530", {0x89, ' ', 0x0E, 0x99, 0x19, 0x0E, 0, 0}},
        CrunchCase{"GOTO 1 0", {0x89, ' ', 0x0E, 10, 0}},
        CrunchCase{"A 12", {'A', ' ', '1', '2'}},
        CrunchCase{"A1=2", {'A', '1', 0xE7, 0x13}},
        CrunchCase{"DATA 1,2,A:PRINT 3",
                   {0x84, ' ', '1', ',', '2', ',', 'A', ':', 0x91, ' ', 0x14}},
        CrunchCase{"DATA \"a:b\",c", {0x84, ' ', '"', 'a', ':', 'b', '"', ',', 'c'}}));

// The shortest form that holds the value is used: 0 to 9 are one byte, 0x11 plus the digit; up to
// 255 take a marker and a byte; up to 32767 a marker and a word. Larger values become a single
// whose last byte is the exponent plus 0x80, with the mantissa's top bit implied: 32768 is 0.5 *
// 2^16, so its exponent byte is 0x90. A bare & means octal, so &17 is 15, and blanks inside a
// number are skipped.
INSTANTIATE_TEST_SUITE_P(
    Constants, CrunchTest,
    ::testing::Values(
        CrunchCase{"0", {0x11}},
        CrunchCase{"9", {0x1A}},
        CrunchCase{"10", {0x0F, 10}},
        CrunchCase{"255", {0x0F, 255}},
        CrunchCase{"256", {0x1C, 0x00, 0x01}},
        CrunchCase{"32767", {0x1C, 0xFF, 0x7F}},
        CrunchCase{"32768", {0x1D, 0x00, 0x00, 0x00, 0x90}},
        CrunchCase{"1E5", {0x1D, 0x00, 0x50, 0x43, 0x91}},
        CrunchCase{".5", {0x1D, 0x00, 0x00, 0x00, 0x80}},
        CrunchCase{"1.5#", {0x1F, 0, 0, 0, 0, 0, 0, 0x40, 0x81}},
        CrunchCase{"1 000", {0x1C, 0xE8, 0x03}},
        CrunchCase{"&H1F", {0x0C, 0x1F, 0x00}},
        CrunchCase{"&hffff", {0x0C, 0xFF, 0xFF}},
        CrunchCase{"&O17", {0x0B, 0x0F, 0x00}},
        CrunchCase{"&17", {0x0B, 0x0F, 0x00}},
        // The blank after a number stays in the text.
        CrunchCase{"1 :", {0x12, ' ', ':'}}));

// In plain text a control byte becomes a blank, a tab is kept and a byte of the upper half is
// dropped. Inside quotes, REM and DATA they all pass unchanged. The first literal is split in two
// because the hex escape would otherwise take in the B.
INSTANTIATE_TEST_SUITE_P(
    RawBytes, CrunchTest,
    ::testing::Values(
        CrunchCase{"A\x01" "B", {'A', ' ', 'B'}},
        CrunchCase{"A\tB", {'A', '\t', 'B'}},
        CrunchCase{"A\xC4:B", {'A', ':', 'B'}},
        CrunchCase{"PRINT \"\xC4\x01\"", {0x91, ' ', '"', 0xC4, 0x01, '"'}},
        CrunchCase{"REM \xFF\x0E", {0x8F, ' ', 0xFF, 0x0E}},
        CrunchCase{"DATA \xC4\x1F", {0x84, ' ', 0xC4, 0x1F}}));

TEST_F(CoreFixture, CrunchEndsWithTerminatorAndZeroLink) {
  Bytes b = Crunch("END");
  ASSERT_EQ(b, Bytes{0x81});
  // After the terminator come two more zeros, the same end mark a stored program has, so a walk
  // that goes past the direct line stops there.
  EXPECT_EQ(Memory(core::layout::kCrunchBuffer, core::layout::kCrunchBuffer + 4),
            (Bytes{0x81, 0, 0, 0}));
  // Fetching advances before it reads, so execution starts from this colon to get the first byte
  // of the buffer.
  EXPECT_EQ(in->data[core::layout::kCrunchColon], ':');
}

TEST_F(CoreFixture, CrunchAcceptsExactly314Bytes) {
  // "'" becomes three bytes, every letter after it one.
  EXPECT_EQ(Crunch("'" + std::string(311, 'x')).size(), 314u);
  // One more letter makes 315 bytes. FAIL covers the case where nothing is thrown, which the catch
  // alone would let pass.
  try {
    Crunch("'" + std::string(312, 'x'));
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), static_cast<uint8_t>(ErrorCode::LineBufferOverflow));
  }
}

TEST_F(CoreFixture, TypedLineThatGrowsPast314BytesOverflows) {
  std::string text = "X=";
  for (int i = 0; i < 84; ++i) text += "1!+";
  text += "1";
  // 2 + 84 * 3 + 1 = 255 typed characters become 507 bytes, so a limit on the typed length alone
  // would not protect the buffer.
  ASSERT_EQ(text.size(), 255u);
  EXPECT_THROW(Crunch(text), BasicError);
}

TEST_F(CoreFixture, BadRadixConstantsRaiseTheirErrors) {
  // The lambda turns a throw into its error number and gives 0 for success, so one table of calls
  // can cover both.
  auto code = [&](const char* text) {
    try {
      Crunch(text);
    } catch (const BasicError& e) {
      return static_cast<int>(e.code());
    }
    return 0;
  };
  // Error 6 is Overflow, as &H10000 needs 17 bits; error 2 is a syntax error, as 8 is no octal
  // digit. &HFFFF is the largest value that still fits.
  EXPECT_EQ(code("&H10000"), 6);
  EXPECT_EQ(code("&O8"), 2);
  EXPECT_EQ(code("&HFFFF"), 0);
}

struct ListCase {
  const char* typed;
  const char* listed;
};

class RoundTripTest : public CoreFixture, public ::testing::WithParamInterface<ListCase> {};

// Crunch hands back a copy of the bytes, which matters because List writes them into the same
// buffer before expanding them.
TEST_P(RoundTripTest, ListsAs) {
  EXPECT_EQ(List(Crunch(GetParam().typed)), GetParam().listed) << GetParam().typed;
}

// These lines must come back unchanged, so the lister has to undo what the tokeniser added: the
// colon before ELSE, the bytes behind an apostrophe and the plus after WHILE. A type mark survives
// where the digits alone would not show the type, as in 3! beside 3#.
INSTANTIATE_TEST_SUITE_P(
    AsTyped, RoundTripTest,
    ::testing::Values(
        ListCase{"FOR I=1 TO 9 STEP 2", "FOR I=1 TO 9 STEP 2"},
        ListCase{"A=1:'X", "A=1:'X"},
        ListCase{"'comment", "'comment"},
        ListCase{"IF A THEN 100 ELSE 200", "IF A THEN 100 ELSE 200"},
        ListCase{"IF A THEN PRINT 1:ELSE PRINT 2", "IF A THEN PRINT 1:ELSE PRINT 2"},
        ListCase{"WHILE X:WEND", "WHILE X:WEND"},
        ListCase{"DATA 1,2,A:PRINT 3", "DATA 1,2,A:PRINT 3"},
        ListCase{"DATA abc,\"d:e\" :REM x", "DATA abc,\"d:e\" :REM x"},
        ListCase{"PRINT \"a:b\";X", "PRINT \"a:b\";X"},
        ListCase{"REM lower 'x", "REM lower 'x"},
        ListCase{"A 12", "A 12"},
        ListCase{"X=FNA(1)+FN B", "X=FNA(1)+FN B"},
        ListCase{"X=USR0(1)", "X=USR0(1)"},
        ListCase{"PRINT TAB(5);SPC(2)", "PRINT TAB(5);SPC(2)"},
        ListCase{"LINE INPUT A$", "LINE INPUT A$"},
        ListCase{"ON X GOTO 10,20,30", "ON X GOTO 10,20,30"},
        ListCase{"LIST 10-20", "LIST 10-20"},
        ListCase{"X=&H1F+&O17", "X=&H1F+&O17"},
        ListCase{"X=1.5#", "X=1.5#"},
        ListCase{"X=3!+3#", "X=3!+3#"},
        ListCase{"X=.5", "X=.5"},
        ListCase{"X=1E+20", "X=1E+20"},
        ListCase{"X=12345678#", "X=12345678#"},
        ListCase{"A$=LEFT$(B$,1)+CHR$(65)", "A$=LEFT$(B$,1)+CHR$(65)"},
        ListCase{"X=A AND B OR NOT C", "X=A AND B OR NOT C"},
        ListCase{"GO  SUB 10", "GO  SUB 10"},
        ListCase{"PRINT \"\xC4\"", "PRINT \"\xC4\""}));

// Listing gives one standard spelling, so these lines change once. A whole-number single shows an
// exclamation mark and a double a hash: 1E5 lists as 100000! and 1D3 as 1000#. 2.5! loses its mark
// because the point already says single. Eight digits are too many for a single, so 12345678
// becomes a double. PRINT gets a blank before a letter but not before a quote.
INSTANTIATE_TEST_SUITE_P(
    Normalised, RoundTripTest,
    ::testing::Values(
        ListCase{"?X", "PRINT X"},
        ListCase{"?\"A\"", "PRINT\"A\""},
        ListCase{"print a$;b", "PRINT A$;B"},
        ListCase{"FOR I=1TO 9", "FOR I=1 TO 9"},
        ListCase{"GO TO 10", "GOTO 10"},
        ListCase{"go  to 10", "GOTO 10"},
        ListCase{"GO SUB 10", "GOSUB 10"},
        ListCase{"X=1E5", "X=100000!"},
        ListCase{"X=32768", "X=32768!"},
        ListCase{"X=1D3", "X=1000#"},
        ListCase{"X=12345678", "X=12345678#"},
        ListCase{"X=2.5!", "X=2.5"},
        ListCase{"X=&h1f", "X=&H1F"},
        ListCase{"X=&17", "X=&O17"},
        ListCase{"X=1 000", "X=1000"},
        ListCase{"X=0.5", "X=.5"},
        ListCase{"PRINT 1:PRINT 2", "PRINT 1:PRINT 2"},
        // THEN before a digit is not a keyword: the whole word is a name.
        ListCase{"IF X THEN10", "IF X THEN10"}));

// Raw bytes reach the lister directly here, including forms the tokeniser does not make from typed
// digits, such as 0x1B for 10.
struct BytesListCase {
  Bytes bytes;
  const char* listed;
};

class ListBytesTest : public CoreFixture, public ::testing::WithParamInterface<BytesListCase> {};

TEST_P(ListBytesTest, ListsAs) { EXPECT_EQ(List(GetParam().bytes), GetParam().listed); }

// A word constant is read as signed, so FB FF is 0xFFFB, listed as -5. Whether a high byte is a
// keyword depends on where it stands: 0x91 stays raw after REM, yet becomes PRINT once a colon has
// ended DATA.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ListBytesTest,
    ::testing::Values(
        // A keyword after a letter or constant gets a blank, an operator none.
        BytesListCase{{'X', 0xEE, 'Y'}, "X AND Y"},
        BytesListCase{{0x12, 0xCC, 0x1A}, "1 TO 9"},
        BytesListCase{{'X', 0xE9, 'Y'}, "X+Y"},
        // The byte integer, the small integers up to the reader-only 10.
        BytesListCase{{0x0F, 200}, "200"},
        BytesListCase{{0x1B}, "10"},
        BytesListCase{{0x1C, 0xFB, 0xFF}, "-5"},
        // ELSE takes back the colon stored before it (and, like the colon,
        // gets no blank: text typed without one lists without one).
        BytesListCase{{'X', ':', 0xA1, 'Y'}, "XELSE Y"},
        BytesListCase{{0xCD, 0x0E, 10, 0}, "THEN 10"},
        // The plus stored after WHILE is not shown.
        BytesListCase{{0xB1, 0xE9, 'X'}, "WHILE X"},
        BytesListCase{{0xFE, 0x83}, "SYSTEM"},
        BytesListCase{{0xFD, 0x81, '(', 'A', '$', ')'}, "CVI(A$)"},
        // Bytes of the upper half stay as they are inside REM and DATA.
        BytesListCase{{0x8F, 0x91, 0xC4}, "REM\x91\xC4"},
        BytesListCase{{0x84, ' ', 0xC4, ':', 0x91}, "DATA \xC4:PRINT"},
        // A byte no keyword owns is shown as itself.
        BytesListCase{{0x9A, 'A'}, "\x9A" "A"}));

TEST_F(CoreFixture, ListingStopsAt255Characters) {
  Bytes many;
  // With the blank between words each PRINT takes six characters, so 120 of them would need 719.
  // The cut falls inside a word: 42 whole ones fill 252 characters and three letters of the next
  // reach 255.
  for (int i = 0; i < 120; ++i) many.push_back(0x91);  // PRINT, five characters each
  std::string listed = List(many);
  EXPECT_EQ(listed.size(), 255u);
  EXPECT_EQ(listed.substr(0, 11), "PRINT PRINT");
}

}  // namespace
}  // namespace zz::testing
