// The screen interpreter, byte by byte: bytes in, cells, cursor and
// attributes out, on an 80 x 23 window at screen rows 3..25.

#include "screenfiles/interpreter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "edit_screen.h"
#include "screenfiles/load.h"

namespace canvaro::screenfiles {
namespace {

using namespace std::string_literals;
using test::EditScreen;
using test::Visible;

// Stands for columns 1..79, so that k79Spaces + "Z" expects a Z in column 80. Row() strips
// trailing spaces but keeps leading ones, so they have to be spelled out. Both constants must stay
// above kTransitionCases, whose initialiser reads them: within one file globals are built in the
// order they are written.
const std::string k79Spaces(79, ' ');
// The same for column 79: k78Spaces + "QQ" is a row with its last two cells filled.
const std::string k78Spaces(78, ' ');

// All 23 window rows: the given ones, every other one empty.
std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> given) {
  // Rows that a case does not give stay empty strings and are compared as such, so a case built
  // with Rows also proves that nothing landed elsewhere in the window.
  std::vector<std::string> rows(23);
  // Row numbers are 1-based like the window's and must lie in 1..23, since the index is not
  // checked. A row given twice keeps its last text.
  for (const auto& [row, text] : given) rows[static_cast<std::size_t>(row - 1)] = text;
  return rows;
}

// One input and what the window must hold after it. The input starts on a fresh EditScreen: blank
// cells in attribute 3 and the cursor at column 1, row 1.
struct TransitionCase {
  // Shown as the test's name once CaseTestName has replaced spaces and punctuation, so it may be
  // free text.
  const char* name;
  // A std::string, not a char pointer, because some inputs hold zero bytes. Such a literal needs
  // the s suffix: without it the string would end at the first \x00 and the command would lack its
  // arguments.
  std::string bytes;
  // The list may be shorter than the window: rows after its end are not compared with anything
  // here. An empty string in it does demand a blank row.
  std::vector<std::string> rows;  // window rows from 1, trailing spaces removed
  // The cursor after the last byte. With a wrap still pending it is 80, the cell just written, not
  // 81 or 1.
  int col;
  int row;
  // Left out by the cases that may use Avatar codes; those at the table's end pass kAnsi to have
  // 0x16 and 0x19 taken as characters.
  ScreenReading reading = ScreenReading::Avatar;
};

constexpr ScreenReading kAnsi = ScreenReading::Ansi;

// Every state's transitions, and the control sequence and Avatar actions.
const TransitionCase kTransitionCases[] = {
    // Text
    {"text is written at the cursor", "AB", {"AB"}, 3, 1},
    {"BEL does not move the cursor", "A\x07", {"A"}, 2, 1},
    {"BS moves left and erases nothing", "AB\x08", {"AB"}, 2, 1},
    {"BS in column 1 stays", "\x08", {""}, 1, 1},
    {"CR goes to column 1", "AB\rC", {"CB"}, 2, 1},
    {"LF goes one row down in the same column", "AB\nC", {"AB", "  C"}, 4, 2},
    {"other control bytes are stored", "\x01\x1a\x0e\x7f", {"\x01\x1a\x0e\x7f"}, 5, 1},
    {"TAB in column 1 goes to column 8", "\t", {""}, 8, 1},
    {"TAB in column 8 goes to column 16", "1234567\t", {"1234567"}, 16, 1},
    {"TAB in column 71 goes to column 72", "\x1b[1;71H\t", {""}, 72, 1},
    {"TAB in column 72 starts a new line", "\x1b[1;72H\t", {""}, 1, 2},
    {"FF clears the window", "AB\r\nCD\x0c", {"", ""}, 1, 1},
    {"0x19 repeats a character", "\x19" "A\x05", {"AAAAA"}, 6, 1},
    {"0x19 with count 0 writes nothing", "\x19" "A\x00"s, {""}, 1, 1},
    {"a repeated LF moves down", "\x19\n\x03", {""}, 1, 4},
    // The wrap at the window's last cell waits for the next character.
    {"the last cell of the window leaves the wrap pending", "TOP\x1b[23;80HZ", Rows({{1, "TOP"}, {23, k79Spaces + "Z"}}), 80, 23},
    {"the next character scrolls and goes to column 1", "TOP\x1b[23;80HZY", Rows({{22, k79Spaces + "Z"}, {23, "Y"}}), 2, 23},
    {"a full last row stays in place", "TOP\x1b[23;1H" + std::string(80, 'x'), Rows({{1, "TOP"}, {23, std::string(80, 'x')}}),
     80, 23},
    {"a full last row and one more character scroll once", "TOP\x1b[23;1H" + std::string(81, 'x'),
     Rows({{22, std::string(80, 'x')}, {23, "x"}}), 2, 23},
    {"a repeat past the last cell scrolls once", "TOP\x1b[23;79H\x19" "Q\x03", Rows({{22, k78Spaces + "QQ"}, {23, "Q"}}), 2, 23},
    {"column 80 of another row wraps at once", "\x1b[22;80HZ", Rows({{22, k79Spaces + "Z"}}), 1, 23},
    {"CR drops the pending wrap", "TOP\x1b[23;80HZ\rY", Rows({{1, "TOP"}, {23, "Y" + k78Spaces + "Z"}}), 2, 23},
    {"LF drops the pending wrap and scrolls", "TOP\x1b[23;80HZ\nY", Rows({{22, k79Spaces + "Z"}, {23, k79Spaces + "Y"}}), 80, 23},
    {"BS drops the pending wrap", "TOP\x1b[23;80HZ\x08Y", Rows({{1, "TOP"}, {23, k78Spaces + "YZ"}}), 80, 23},
    {"a cursor move drops the pending wrap", "TOP\x1b[23;80HZ\x1b[2;1HY", Rows({{1, "TOP"}, {2, "Y"}, {23, k79Spaces + "Z"}}), 2, 2},
    {"a clear to the end of the row drops the pending wrap", "TOP\x1b[23;80HZ\x1b[KY", Rows({{1, "TOP"}, {23, k79Spaces + "Y"}}),
     80, 23},
    {"BEL keeps the wrap pending", "TOP\x1b[23;80HZ\x07Y", Rows({{22, k79Spaces + "Z"}, {23, "Y"}}), 2, 23},
    {"a colour change keeps the wrap pending", "TOP\x1b[23;80HZ\x1b[1mY", Rows({{22, k79Spaces + "Z"}, {23, "Y"}}), 2, 23},
    // Escape
    {"ESC ESC writes the first ESC", "\x1b\x1b[1mA", {"\x1b" "A"}, 3, 1},
    {"ESC and another byte write both", "\x1bX", {"\x1bX"}, 3, 1},
    {"ESC CR writes ESC, then CR acts", "AB\x1b\r", {"AB\x1b"}, 1, 1},
    {"ESC FF clears and drops the ESC", "AB\x1b\x0c", {""}, 1, 1},
    {"ESC 0x19 writes ESC and repeats", "\x1b\x19" "B\x03", {"\x1b" "BBB"}, 5, 1},
    {"ESC 0x16 writes ESC and reads an Avatar command", "\x1b\x16\x08\x02\x05", {"\x1b"}, 5, 2},
    // Parameters
    {"ESC inside a sequence writes ESC [", "\x1b[12\x1b[3CX", {"\x1b[   X"}, 7, 1},
    {"an unknown byte drops the sequence", "\x1b[5?7h", {"7h"}, 3, 1},
    {"a private sequence does nothing", "\x1b[?7hX", {"X"}, 2, 1},
    {"private markers = > < do nothing", "\x1b[=5h\x1b[>1;2c\x1b[<0uX", {"X"}, 2, 1},
    {"a sequence with intermediate bytes does nothing", "\x1b[1 qA\x1b[2!pB", {"AB"}, 3, 1},
    {"a private sequence runs to its final byte", "\x1b[?1;2;3 ?=>*~X", {"X"}, 2, 1},
    {"a control byte ends a private sequence and is dropped", "\x1b[?25\x01X", {"X"}, 2, 1},
    {"ESC inside a private sequence writes ESC [", "\x1b[?25\x1bX", {"\x1b[\x1bX"}, 5, 1},
    {"H with the row only", "\x1b[12H", {""}, 1, 12},
    {"H below the window stops on the last row", "\x1b[30;10H", {""}, 10, 23},
    {"H right of the window stops in the last column", "\x1b[5;99H", {""}, 80, 5},
    {"H with row and column", "\x1b[3;5H", {""}, 5, 3},
    {"f as H", "\x1b[4;6f", {""}, 6, 4},
    {"H with zeros goes home", "\x1b[5;5H\x1b[0;0H", {""}, 1, 1},
    {"A past row 1 stops on row 1", "\x1b[3;4H\x1b[5A", {""}, 4, 1},
    {"A moves up", "\x1b[3;1H\x1b[2A", {""}, 1, 1},
    {"A defaults to 1", "\x1b[3;1H\x1b[A", {""}, 1, 2},
    {"B beyond the last row stops on it", "\x1b[1;7H\x1b[99B", {""}, 7, 23},
    {"B defaults to 1", "\x1b[B", {""}, 1, 2},
    {"B to the last row", "\x1b[22B", {""}, 1, 23},
    {"B one past the last row", "\x1b[23B", {""}, 1, 23},
    {"C to the last column", "\x1b[79C", {""}, 80, 1},
    {"C past the last column stops in it", "\x1b[80C", {""}, 80, 1},
    {"D moves left", "\x1b[1;5H\x1b[3D", {""}, 2, 1},
    {"D past column 1 stops in it", "\x1b[1;5H\x1b[5D", {""}, 1, 1},
    {"255D goes to column 1", "\x1b[4;60H\x1b[255D", {""}, 1, 4},
    {"a move by 256 or more stops at the edge", "\x1b[300C", {""}, 80, 1},
    {"a parameter of 256 is 256, not 0", "\x1b[256C\x1b[255D", {""}, 1, 1},
    {"s and u save and restore the position", "\x1b[3;5H\x1b[s\x1b[10;10H\x1b[u", {""}, 5, 3},
    {"u before any save does nothing", "\x1b[3;5H\x1b[u", {""}, 5, 3},
    {"K clears to the end of the row", "ABCDE\x1b[1;3H\x1b[K", {"AB"}, 3, 1},
    {"1K clears to the left of the cursor", "ABCDE\x1b[1;3H\x1b[1K", {"  CDE"}, 3, 1},
    {"2K clears the row", "ABCDE\x1b[1;3H\x1b[2K", {""}, 3, 1},
    {"3K does nothing", "ABCDE\x1b[1;3H\x1b[3K", {"ABCDE"}, 3, 1},
    {"J clears to the end of the window", "ABC\r\nDEF\r\nGHI\x1b[2;2H\x1b[J", {"ABC", "D", ""}, 2, 2},
    {"1J clears up to the cursor, not under it", "ABC\r\nDEF\r\nGHI\x1b[2;2H\x1b[1J", {"", " EF", "GHI"}, 2, 2},
    {"2J clears the window and goes home", "ABC\r\nDEF\r\nGHI\x1b[2;2H\x1b[2J", {"", "", ""}, 1, 1},
    {"3J does nothing", "ABC\x1b[1;2H\x1b[3J", {"ABC"}, 2, 1},
    {"L inserts a row at the cursor", "A\r\nB\r\nC\x1b[2;1H\x1b[L", {"A", "", "B", "C"}, 1, 2},
    {"0L inserts one row", "A\r\nB\r\nC\x1b[2;1H\x1b[0L", {"A", "", "B", "C"}, 1, 2},
    {"2M deletes the cursor's row and the next", "A\r\nB\r\nC\r\nD\x1b[2;1H\x1b[2M", {"A", "D", ""}, 1, 2},
    {"M with two empty parameters deletes one row", "A\r\nB\r\nC\x1b[2;1H\x1b[;M", {"A", "C", ""}, 1, 2},
    {"P deletes characters", "ABCDE\x1b[1;2H\x1b[2P", {"ADE"}, 2, 1},
    {"P past the end of the row", "ABCDE\x1b[1;2H\x1b[200P", {"A"}, 2, 1},
    {"@ inserts spaces", "ABCDE\x1b[1;2H\x1b[2@", {"A  BCDE"}, 2, 1},
    {"@ pushes the last cell out", "\x1b[1;79HYZ\x1b[1;1H\x1b[@", {k79Spaces + "Y", ""}, 1, 1},
    // Music
    {"a tune writes nothing", "\x1b[MCDE\x0eX", {"X"}, 2, 1},
    {"ESC [0M starts a tune too", "\x1b[0MC\x0eX", {"X"}, 2, 1},
    {"the letter M ends a tune and is dropped", "\x1b[MCMX", {"X"}, 2, 1},
    {"ESC ends a tune and starts a sequence", "\x1b[MC\x1b[2CX", {"  X"}, 4, 1},
    // Avatar
    {"0x16 0x08 goes to row, column", "\x16\x08\x05\x0a", {""}, 10, 5},
    {"0x16 0x08 outside the window does nothing", "\x16\x08\x1e\x05", {""}, 1, 1},
    {"0x16 0x03 on row 1 stays", "\x16\x03", {""}, 1, 1},
    {"0x16 0x03 moves up", "\x16\x08\x03\x03\x16\x03", {""}, 3, 2},
    {"0x16 0x04 moves down", "\x16\x04", {""}, 1, 2},
    {"0x16 0x04 on the last row stays", "\x16\x08\x17\x01\x16\x04", {""}, 1, 23},
    {"0x16 0x05 in column 1 stays", "\x16\x05", {""}, 1, 1},
    {"0x16 0x05 moves left", "AB\x16\x05", {"AB"}, 2, 1},
    {"0x16 0x06 moves right", "\x16\x06", {""}, 2, 1},
    {"0x16 0x06 in the last column stays", "\x16\x08\x01\x50\x16\x06", {""}, 80, 1},
    {"0x16 0x07 clears to the end of the row", "ABCDE\x16\x08\x01\x03\x16\x07", {"AB"}, 3, 1},
    {"0x16 0x0E deletes the character", "ABCDE\x16\x08\x01\x02\x16\x0e", {"ACDE"}, 2, 1},
    {"0x16 0x09 inserts what follows", "ABC\x16\x08\x01\x02\x16\x09XY", {"AXYBC"}, 4, 1},
    {"a CR in insert mode inserts a cell first", "AB\x16\x09\r", {"AB\r"}, 1, 1},
    {"a repeat in insert mode inserts every copy", "ABC\x16\x08\x01\x01\x16\x09\x19x\x02", {"xxABC"}, 3, 1},
    {"a command turns insert mode off", "AB\x16\x08\x01\x01\x16\x09\x16\x06X", {"AX"}, 3, 1},
    {"an unlisted command byte is consumed", "\x16\x0f" "A", {"A"}, 2, 1},
    {"command byte 0 is consumed", "\x16\x00"s "A", {"A"}, 2, 1},
    {"command byte 0xFF is consumed", "\x16\xff" "A", {"A"}, 2, 1},
    {"0x16 0x19 repeats a pattern", "\x16\x19\x01" "ab\x03", {"ababab"}, 7, 1},
    {"a pattern of length 0 is one byte", "\x16\x19\x00"s "x\x04", {"xxxx"}, 5, 1},
    {"a pattern overwrites in insert mode, which stays on", "XYZ\x16\x08\x01\x01\x16\x09\x16\x19\x00"s "a\x02Q",
     {"aaQZ"}, 4, 1},
    {"0x16 0x0A scrolls a rectangle up", "A\r\nB\r\nC\r\nD\x16\x0a\x01\x01\x01\x03\x50", {"B", "C", "", "D"}, 2, 4},
    {"0x16 0x0B scrolls a rectangle down", "A\r\nB\r\nC\r\nD\x16\x0b\x01\x01\x01\x03\x50", {"", "A", "B", "D"}, 2, 4},
    {"a scroll of 0 lines blanks the rectangle", "A\r\nB\r\nC\r\nD\x16\x0a\x00\x01\x01\x03\x50"s, {"", "", "", "D"}, 2, 4},
    {"a scroll rectangle is cut to the window", "A\r\nB\r\nC\r\nD\x16\x0a\x01\x01\x00\x03\xc8"s, {"B", "C", "", "D"}, 2, 4},
    {"a scroll rectangle below the window does nothing", "A\r\nB\x16\x0a\x01\x1e\x01\x28\x50", {"A", "B"}, 2, 2},
    {"a scroll rectangle right of the window does nothing", "A\r\nB\x16\x0a\x01\x01\x51\x03\x60", {"A", "B"}, 2, 2},
    {"a scroll rectangle with top below bottom does nothing", "A\r\nB\x16\x0a\x01\x02\x01\x01\x50", {"A", "B"}, 2, 2},
    {"0x16 0x0C clears a rectangle from the cursor", "ABCDE\r\nFGHIJ\x16\x08\x01\x02\x16\x0c\x1e\x01\x02",
     {"A   E", "F   J"}, 2, 1},
    {"0x16 0x0D fills a rectangle from the cursor", "\x16\x0d\x1e*\x00\x01"s, {"**"}, 1, 1},
    {"written-back ESC bytes are inserted in insert mode", "ABC\x16\x08\x01\x01\x16\x09\x1bX", {"\x1bXABC"}, 3, 1},
    {"an interrupted sequence is inserted in insert mode", "AB\x16\x08\x01\x01\x16\x09\x1b[\x1b" "Z",
     {"\x1b[\x1bZAB"}, 5, 1},
    // Outside an Avatar file 0x16 and 0x19 are characters, alone and after
    // ESC; everything else reads the same.
    {"0x19 in an ANSI file is a character", "Go\x19" "Down here", {"Go\x19" "Down here"}, 13, 1, kAnsi},
    {"0x19 before ESC [ in an ANSI file", "\x19\x1b[1mA", {"\x19" "A"}, 3, 1, kAnsi},
    {"0x16 in an ANSI file is a character", "\x16\x01\x1e" "A", {"\x16\x01\x1e" "A"}, 5, 1, kAnsi},
    {"ESC 0x19 in an ANSI file writes both", "\x1b\x19" "B\x03", {"\x1b\x19" "B\x03"}, 5, 1, kAnsi},
    {"ESC 0x16 in an ANSI file writes both", "\x1b\x16\x01\x1e", {"\x1b\x16\x01\x1e"}, 5, 1, kAnsi},
    {"sequences and control bytes act in an ANSI file", "AB\x1b[2CX\r\nY\tZ\x1b[1;3H\x1b[K",
     {"AB", "Y      Z"}, 3, 1, kAnsi},
    {"FF clears in an ANSI file", "AB\x0c" "C", {"C"}, 2, 1, kAnsi},
    {"ESC FF drops the ESC in an ANSI file", "AB\x1b\x0c", {""}, 1, 1, kAnsi},
    {"a full last row in an ANSI file", "TOP\x1b[23;1H" + std::string(79, 'x') + "\x19",
     Rows({{1, "TOP"}, {23, std::string(79, 'x') + "\x19"}}), 80, 23, kAnsi},
};

// Adds nothing to its base; TEST_P needs a class of its own to tie the parameter type to the
// test's name.
class TransitionTest : public testing::TestWithParam<TransitionCase> {};

// Runs each case twice on separate screens: once as a single run, checked against the table, and
// once byte by byte, checked against the first. A shortcut taken for runs of bytes therefore
// cannot drift from the plain path unnoticed.
TEST_P(TransitionTest, CellsAndCursor) {
  const TransitionCase& c = GetParam();
  EditScreen screen;
  // Has to come before the bytes: the reading decides whether 0x16 and 0x19 begin a command or are
  // stored as characters.
  screen.interpreter.SetReading(c.reading);
  screen.Feed(c.bytes);
  // Stays in force to the end of the test, so failures of the byte-by-byte half name the input as
  // well.
  SCOPED_TRACE("bytes: " + Visible(c.bytes));
  // Both sides go through Visible because cells may hold control bytes: a stored 0x01 is reported
  // as \x01 instead of upsetting the terminal. Since it is applied to both, it cannot hide a
  // difference.
  for (std::size_t i = 0; i < c.rows.size(); ++i)
    EXPECT_EQ(Visible(screen.Row(static_cast<int>(i) + 1)), Visible(c.rows[i])) << "row " << i + 1;
  EXPECT_EQ(screen.Col(), c.col);
  EXPECT_EQ(screen.Line(), c.row);
  // Covers the two screen rows above the window, where a row computed too small would land.
  EXPECT_TRUE(screen.OutsideUntouched());

  // Byte by byte gives the same picture as the run.
  EditScreen single;
  // The second screen starts in its own default, so the reading must be set again or the two would
  // interpret different languages.
  single.interpreter.SetReading(c.reading);
  single.FeedByteByByte(c.bytes);
  // Compares whole cells, attribute included, over all 23 rows. This reaches rows that the case's
  // list leaves out and colours that the text comparison cannot see. The first difference ends the
  // test, which avoids up to 1840 messages for one fault.
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(single.At(col, row), screen.At(col, row)) << col << "," << row;
  EXPECT_EQ(single.Col(), screen.Col());
  EXPECT_EQ(single.Line(), screen.Line());
}

// Test names may hold only letters, digits and underscores and must be unique. "BS in column 1
// stays", the fourth case, becomes BS_in_column_1_stays_3; the index keeps two descriptions apart
// that differ in punctuation alone.
std::string CaseName(const testing::TestParamInfo<TransitionCase>& info) {
  return test::CaseTestName(info.param.name, info.index);
}

// A case added to the table becomes a test without further work. One put in the middle shifts the
// index at the end of every later name, which matters to filters that spell out a full name.
INSTANTIATE_TEST_SUITE_P(States, TransitionTest, testing::ValuesIn(kTransitionCases), CaseName);

// Two attributes are expected because the interpreter keeps one of its own beside the kit's. They
// part after 0x16 0x0C, whose argument 0x1E goes to the kit while the interpreter stays at 0x03; a
// following ESC [1m works from the 0x03 and puts 0x0B in both.
struct AttributeCase {
  const char* name;
  std::string bytes;
  // The value that colour sequences build on: bits 0..2 foreground, 3 intensity, 4..6 background,
  // 7 blink. Thus ESC [44m on 0x03 gives 0x13.
  std::uint8_t interpreterAttr;
  // The kit's attribute, with which the next characters are written.
  std::uint8_t textAttr;
};

// Attributes start at 3, the interpreter's start value.
const AttributeCase kAttributeCases[] = {
    {"ESC [m resets to 0x07", "\x1b[m", 0x07, 0x07},
    {"ESC [1;44;33m on 0x07 gives 0x1E", "\x1b[0m\x1b[1;44;33m", 0x1E, 0x1E},
    {"ESC [7m on 0x1E gives 0x69", "\x1b[0;1;44;33m\x1b[7m", 0x69, 0x69},
    {"ESC [7m keeps blink and intensity", "\x1b[0;1;5;44;33m\x1b[7m", 0xE9, 0xE9},
    {"ESC [44m on the start value gives 0x13", "\x1b[44m", 0x13, 0x13},
    {"4 makes the foreground blue", "\x1b[0;4m", 0x01, 0x01},
    {"5 sets blink", "\x1b[5m", 0x83, 0x83},
    {"8 keeps intensity and blink only", "\x1b[0;1;5;47;8m", 0x88, 0x88},
    {"ANSI red is PC red", "\x1b[0;31m", 0x04, 0x04},
    {"ANSI blue is PC blue", "\x1b[0;34m", 0x01, 0x01},
    {"ANSI cyan is PC cyan", "\x1b[0;36m", 0x03, 0x03},
    {"ANSI yellow is PC brown", "\x1b[0;33m", 0x06, 0x06},
    {"ANSI red background", "\x1b[0;41m", 0x47, 0x47},
    {"unknown parameters are ignored", "\x1b[0;2;3;6;9;38;48;99m", 0x07, 0x07},
    {"parameters are applied in order", "\x1b[1;0m", 0x07, 0x07},
    {"the tenth parameter applies", "\x1b[0;0;0;0;0;0;0;0;0;1m", 0x0F, 0x0F},
    {"digits past the tenth parameter add to it", "\x1b[0;0;0;0;0;0;0;0;0;1;4m", 0x07, 0x07},
    // Extended colours: the 16 VGA colours, the nibble replaced whole.
    {"48;5;15 is a bright white background, bit 7 included", "\x1b[0m\x1b[48;5;15m", 0xF7, 0xF7},
    {"38;5;9 is bright red", "\x1b[0m\x1b[38;5;9m", 0x0C, 0x0C},
    {"38;5;4 is ANSI blue, PC blue", "\x1b[0m\x1b[38;5;4m", 0x01, 0x01},
    {"a palette colour replaces the intensity bit", "\x1b[0;1;31m\x1b[38;5;4m", 0x01, 0x01},
    {"38;5;196 of the cube is nearest to red", "\x1b[0m\x1b[38;5;196m", 0x04, 0x04},
    {"38;5;231 of the cube is white", "\x1b[0m\x1b[38;5;231m", 0x0F, 0x0F},
    {"38;5;244 of the grey ramp is light grey", "\x1b[0;44m\x1b[38;5;244m", 0x17, 0x17},
    {"38;2 truecolour to the nearest VGA colour", "\x1b[0m\x1b[38;2;250;240;90m", 0x0E, 0x0E},
    {"48;2 truecolour background", "\x1b[0m\x1b[48;2;0;170;170m", 0x37, 0x37},
    {"a tie goes to the lower colour number", "\x1b[0;44m\x1b[38;2;0;0;85m", 0x10, 0x10},
    {"a palette colour and a plain parameter after it", "\x1b[0;38;5;12;44m", 0x19, 0x19},
    {"38 with neither form is ignored", "\x1b[0;38;1m", 0x0F, 0x0F},
    {"an extended colour cut short at the end is ignored", "\x1b[0;48;5m", 0x07, 0x07},
    {"an extended colour cut short by the ten-parameter limit is ignored",
     "\x1b[0;1;1;1;1;1;1;38;2;255;255;255m", 0x0F, 0x0F},
    {"0x16 0x01 sets both attributes", "\x16\x01\x0a", 0x0A, 0x0A},
    {"0x16 0x02 sets blink", "\x16\x01\x1e\x16\x02", 0x9E, 0x9E},
    {"0x16 0x0C sets the text attribute only", "\x16\x0c\x1e\x00\x00"s, 0x03, 0x1E},
    {"SGR takes the interpreter attribute again", "\x16\x0c\x1e\x00\x00\x1b[1m"s, 0x0B, 0x0B},
    {"FF makes 3 the attribute", "\x1b[0;1;44m\x0c", 0x03, 0x03},
    {"2J takes the interpreter attribute", "\x1b[0;44m\x16\x0c\x4f\x00\x00\x1b[2J"s, 0x17, 0x17},
};

// Separate from TransitionTest because the parameter type differs; it holds no state either.
class AttributeTest : public testing::TestWithParam<AttributeCase> {};

// Sets no reading, so the Avatar cases in the table rely on a new interpreter acting on 0x16
// codes.
TEST_P(AttributeTest, InterpreterAndTextAttribute) {
  const AttributeCase& c = GetParam();
  EditScreen screen;
  screen.Feed(c.bytes);
  SCOPED_TRACE("bytes: " + Visible(c.bytes));
  // Widened to int since a std::uint8_t is a character type to a stream, and a failure would print
  // a control character where the number is wanted.
  EXPECT_EQ(int{screen.interpreter.InterpreterAttribute()}, int{c.interpreterAttr});
  EXPECT_EQ(int{screen.kit.TextAttr()}, int{c.textAttr});
}

// The same naming as CaseName; a second function is needed because googletest passes a type that
// depends on the case struct.
std::string AttributeCaseName(const testing::TestParamInfo<AttributeCase>& info) {
  return test::CaseTestName(info.param.name, info.index);
}

INSTANTIATE_TEST_SUITE_P(Sgr, AttributeTest, testing::ValuesIn(kAttributeCases), AttributeCaseName);

// ---- Edge cases that need more than a row of text ----

TEST(InterpreterTest, ClearsUseTheirAttributes) {
  EditScreen screen;
  // ESC [0;44m makes both attributes 0x17, then the Avatar clear turns the kit's into 0x4F alone.
  // ESC [2J must paint with 0x17; had it used the kit's attribute, the cells below would be 0x4F.
  screen.Feed("\x1b[0;44m\x16\x0c\x4f\x00\x00\x1b[2J"s);
  EXPECT_EQ(screen.At(1, 1), (kit::Cell{' ', 0x17}));  // ESC [2J: the interpreter attribute
  // The first and the last cell together show that the clear reached from corner to corner.
  EXPECT_EQ(screen.At(80, 23), (kit::Cell{' ', 0x17}));
  // The attribute is 0x1F here (7, plus 8 for intensity, plus 0x10 for blue), far enough from 3 to
  // show that a form feed ignores the colours in force.
  screen.Feed("\x1b[0;1;44mX\x0c");
  EXPECT_EQ(screen.At(1, 1), (kit::Cell{' ', 0x03}));  // FF: attribute 3
  EXPECT_EQ(screen.At(80, 23), (kit::Cell{' ', 0x03}));
}

// The two size bytes count rows and columns beyond the cursor's own, so 0 and 0 still mean one
// cell. The test checks cells on both sides of the area's edge.
TEST(InterpreterTest, AreaCommandsUseTheGivenAttribute) {
  EditScreen screen;
  // The cursor goes to row 1, column 2, then 0x16 0x0C clears with attribute 0x1E and sizes 1 and
  // 2: rows 1..2, columns 2..4. That takes BCD and GHI and leaves A, E, F and J.
  screen.Feed("ABCDE\r\nFGHIJ\x16\x08\x01\x02\x16\x0c\x1e\x01\x02");
  EXPECT_EQ(screen.At(2, 1), (kit::Cell{' ', 0x1E}));
  EXPECT_EQ(screen.At(4, 2), (kit::Cell{' ', 0x1E}));
  // Column 5 is the first one past the area: the J and its old attribute must survive.
  EXPECT_EQ(screen.At(5, 2), (kit::Cell{'J', 0x03}));
  // A fill that reaches past the corner of the window is cut there.
  screen.Feed("\x16\x08\x17\x4f\x16\x0d\x2f*\x05\x05");
  // The fill starts at row 0x17 (23), column 0x4F (79) and asks for six rows by six columns. Two
  // cells of that lie in the window, columns 79 and 80 of the last row.
  EXPECT_EQ(screen.At(79, 23), (kit::Cell{'*', 0x2F}));
  EXPECT_EQ(screen.At(80, 23), (kit::Cell{'*', 0x2F}));
  // The cell left of the start is untouched, so the cut area was not shifted left to make it fit.
  EXPECT_EQ(screen.At(78, 23), (kit::Cell{' ', 0x03}));
  // An area command leaves the cursor where it was, even when it is cut at the corner.
  EXPECT_EQ(screen.Col(), 79);
  EXPECT_EQ(screen.Line(), 23);
  EXPECT_TRUE(screen.OutsideUntouched());
}

TEST(InterpreterTest, BelBeepsWithoutMoving) {
  EditScreen screen;
  // One plain BEL, then 0x19 repeating BEL twice: three beeps, and the A alone moves the cursor,
  // to column 2. The repeat must perform the control byte, not store it as a character.
  screen.Feed("A\x07\x19\x07\x02");
  EXPECT_EQ(screen.backend.Beeps(), 3);
  EXPECT_EQ(screen.Col(), 2);
}

TEST(InterpreterTest, UnfinishedSequenceCarriesOver) {
  EditScreen screen;
  // The cut falls inside a number: the 3 waits for the 4 of the next run, and the two must join to
  // 34.
  screen.Feed("\x1b[1;3");
  EXPECT_EQ(screen.interpreter.State(), InterpreterState::Parameters);
  screen.Feed("4mA");
  // ESC [1;34m on the start value 3: blue is 1, intensity adds 8, so 0x09. Had the state been lost
  // between runs, "4mA" would stand here as text.
  EXPECT_EQ(screen.At(1, 1), (kit::Cell{'A', 0x09}));
  // The length byte 2 announces three pattern bytes, one more than its value, so after "ab" a byte
  // and the count are still due.
  screen.Feed("\x16\x19\x02" "ab");
  EXPECT_TRUE(screen.interpreter.CollectingArguments());
  screen.Feed("c\x02");
  // The A of the first sequence, then "abc" twice.
  EXPECT_EQ(screen.Row(1), "Aabcabc");
  EXPECT_EQ(screen.interpreter.State(), InterpreterState::Text);
}

TEST(InterpreterTest, ArgumentStates) {
  // Each input stops in the middle of a command, and the state names what the next byte will be
  // taken for.
  struct Case {
    std::string bytes;
    InterpreterState state;
    // True while an Avatar code waits for its command or argument bytes, when even ESC or CR is
    // mere data. Escape sequences and tunes do not count, although they are unfinished too.
    bool collecting;
  };
  // The scroll and the pattern repeat share AvatarBlock, so that state alone does not tell which
  // of the two is being read.
  const Case cases[] = {
      {"", InterpreterState::Text, false},
      {"\x1b", InterpreterState::Escape, false},
      {"\x1b[", InterpreterState::SequenceStart, false},
      {"\x1b[1", InterpreterState::Parameters, false},
      {"\x1b[?", InterpreterState::SkipSequence, false},
      {"\x1b[1 ", InterpreterState::SkipSequence, false},
      {"\x19", InterpreterState::RepeatChar, true},
      {"\x19" "A", InterpreterState::RepeatCount, true},
      {"\x16", InterpreterState::AvatarCommand, true},
      {"\x16\x01", InterpreterState::AvatarAttribute, true},
      {"\x16\x08", InterpreterState::AvatarRow, true},
      {"\x16\x08\x01", InterpreterState::AvatarColumn, true},
      {"\x16\x0a", InterpreterState::AvatarBlock, true},
      {"\x16\x19\x05", InterpreterState::AvatarBlock, true},
      {"\x1b[M", InterpreterState::MusicStart, false},
      {"\x1b[MF", InterpreterState::Music, false},
  };
  for (const Case& c : cases) {
    // A new screen for each input: the previous one was left in the middle of a command, and its
    // next byte would be swallowed as an argument.
    EditScreen screen;
    screen.Feed(c.bytes);
    EXPECT_EQ(screen.interpreter.State(), c.state) << Visible(c.bytes);
    EXPECT_EQ(screen.interpreter.CollectingArguments(), c.collecting) << Visible(c.bytes);
  }
}

TEST(InterpreterTest, EveryPatternLengthIsPlayedWhole) {
  // Goes through all values the length byte can take, among them 7, 10, 13, 22, 25 and 27, which
  // would act as codes anywhere else.
  for (int n = 0; n <= 255; ++n) {
    EditScreen screen;
    std::string bytes = "\x16\x19"s + static_cast<char>(n);
    // Writes n + 1 bytes, the number that a length byte of n stands for. The letters cycle through
    // the alphabet, so a copy shifted by one shows.
    for (int i = 0; i <= n; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    bytes.push_back('\x02');  // twice
    bytes += "Z";             // plain text again
    screen.Feed(bytes);
    // A length misread by one would take the count or the Z for something else and leave the state
    // or the Z's place wrong.
    ASSERT_EQ(screen.interpreter.State(), InterpreterState::Text) << n;
    // 2 × (n + 1) pattern bytes and the Z, from (1, 1), wrapping at 80.
    const int written = 2 * (n + 1) + 1;
    // For n = 255 there are 512 pattern cells, so the Z has index 512: column 512 % 80 + 1 = 33,
    // row 512 / 80 + 1 = 7. That is the lowest row the test reaches, so nothing scrolls and the
    // sum holds for every n.
    const int cell = written - 1;  // 0-based index of the Z
    EXPECT_EQ(screen.At(cell % 80 + 1, cell / 80 + 1).ch, 'Z') << n;
    // The last byte of the first copy, at index n. For n = 255 it is column 16, row 4, and the
    // letter 'a' + 21, a v.
    EXPECT_EQ(screen.At(n % 80 + 1, n / 80 + 1).ch, 'a' + n % 26) << n;
    EXPECT_TRUE(screen.OutsideUntouched());
  }
}

TEST(InterpreterTest, InsertModeCarriesOverButFormFeedEndsIt) {
  EditScreen screen;
  // Writes AB, goes home and turns insert mode on, all in one run; the X comes in the next.
  screen.Feed("AB\x16\x08\x01\x01\x16\x09");
  EXPECT_TRUE(screen.interpreter.InsertMode());
  screen.Feed("X");
  // XAB means that the mode outlived the run. With the mode lost, the X would have overwritten the
  // A and left XB.
  EXPECT_EQ(screen.Row(1), "XAB");
  screen.Feed("\x0c");
  EXPECT_FALSE(screen.interpreter.InsertMode());
}

TEST(InterpreterTest, ResetPutsTheStartState) {
  EditScreen screen;
  // Moves everything that the reset must put back away from its start value: a saved position of
  // column 5, row 3, the attribute 0x1F, insert mode, and a sequence broken off after ESC [.
  screen.Feed("\x1b[3;5H\x1b[s\x1b[0;1;44m\x16\x09\x1b[");
  screen.interpreter.ResetInterpreter();
  EXPECT_EQ(screen.interpreter.State(), InterpreterState::Text);
  EXPECT_EQ(screen.interpreter.InterpreterAttribute(), 3);
  EXPECT_EQ(screen.kit.TextAttr(), 3);
  EXPECT_FALSE(screen.interpreter.InsertMode());
  // 0 means that no position is saved. Columns and rows count from 1, so it cannot be confused
  // with a real one.
  EXPECT_EQ(screen.interpreter.SavedColumn(), 0);
  EXPECT_EQ(screen.interpreter.SavedRow(), 0);
}

// Every sequence cut after any of its bytes: the rest, fed later (as by the
// next load), gives the same picture as the whole, and meanwhile the
// cursor stays inside the window and nothing outside it changes.
TEST(InterpreterTest, TruncatedSequencesContinueLater) {
  // Where a plain letter follows the codes, its place and colour show whether the whole sequence
  // took effect. Arguments such as 0x07, 0x0A and 0x01 are in the list because they would act or
  // be stored if a cut made the interpreter forget that it was collecting.
  const std::string sequences[] = {
      "\x1b[1;44;33mA",          "\x1b[12;40HB",         "\x1b[3A\x1b[2CC",      "\x1b[2JD",
      "\x1b[sE\x1b[5;5H\x1b[uF", "\x1b[MCDE\x0eG",       "\x19H\x07",            "\x16\x01\x1eI",
      "\x16\x08\x05\x0aJ",       "\x16\x0a\x01\x01\x01\x03\x50K", "\x16\x0c\x4f\x02\x03L",
      "\x16\x0d\x2f*\x02\x03M",  "\x16\x19\x02xyz\x03N", "\x16\x09O\x16\x06P",
  };
  for (const std::string& whole : sequences) {
    EditScreen reference;
    // The same beginning for both screens: text on row 1, so that a clear has something to remove,
    // and the cursor at 10,10, so that moves up and left are not stopped by an edge.
    reference.Feed("ROW ONE\r\n\x1b[10;10H" + whole);
    // Runs from 1 to size - 1, so both parts hold at least one byte; the uncut case is the
    // reference itself.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      EditScreen screen;
      screen.Feed("ROW ONE\r\n\x1b[10;10H" + whole.substr(0, cut));
      ASSERT_TRUE(screen.OutsideUntouched()) << Visible(whole) << " cut at " << cut;
      ASSERT_GE(screen.Col(), 1);
      ASSERT_LE(screen.Line(), 23);
      screen.Feed(whole.substr(cut));
      for (int row = 1; row <= 23; ++row)
        ASSERT_EQ(Visible(screen.Row(row)), Visible(reference.Row(row))) << Visible(whole) << " cut at " << cut;
      ASSERT_EQ(screen.Col(), reference.Col()) << Visible(whole) << " cut at " << cut;
      ASSERT_EQ(screen.Line(), reference.Line()) << Visible(whole) << " cut at " << cut;
      // The rows above are compared as text, so a colour lost at the cut would show in this
      // attribute alone.
      ASSERT_EQ(screen.kit.TextAttr(), reference.kit.TextAttr()) << Visible(whole) << " cut at " << cut;
    }
  }
}

// Random bytes, and random bytes rich in the interpreter's own codes, in
// runs and byte by byte: the same picture both ways, the cursor always
// inside the window, nothing written outside it.
TEST(InterpreterTest, RandomBytes) {
  // A fixed seed, and plain % in place of the library's distributions, whose results differ
  // between standard libraries. A round number from a failure message therefore leads to the same
  // bytes again.
  std::mt19937 random(20240601);
  // Uniform bytes seldom form a whole command. Picks from this pool, thick with ESC, brackets,
  // digits and final letters, do so often.
  const std::string codes = "\x1b[;0123456789ABCDHJKLMPfmsu@\x16\x19\x01\x08\x0a\x0b\x0c\x0d\x0e\x09\x07`";
  for (int round = 0; round < 200; ++round) {
    // 0 to 3999 bytes, so an empty input can occur as well.
    std::string bytes(static_cast<std::size_t>(random() % 4000), '\0');
    // Even rounds draw from all 256 values, odd ones from the pool.
    for (char& c : bytes)
      c = (round % 2 == 0) ? static_cast<char>(random() % 256) : codes[random() % codes.size()];
    EditScreen run, single;
    // Half the rounds of each kind in each reading.
    const ScreenReading reading = round % 4 < 2 ? ScreenReading::Avatar : ScreenReading::Ansi;
    // With the parity of the round this gives four kinds in turn: round 0 is uniform in Avatar, 1
    // pool in Avatar, 2 uniform in ANSI, 3 pool in ANSI.
    run.interpreter.SetReading(reading);
    single.interpreter.SetReading(reading);
    run.Feed(bytes);
    single.FeedByteByByte(bytes);
    ASSERT_TRUE(run.OutsideUntouched()) << "round " << round;
    ASSERT_GE(run.Col(), 1);
    ASSERT_LE(run.Col(), 80);
    ASSERT_GE(run.Line(), 1);
    ASSERT_LE(run.Line(), 23);
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(run.At(col, row), single.At(col, row)) << "round " << round;
    // Input that ends inside a command leaves no mark in the cells, so the states have to be
    // compared too.
    ASSERT_EQ(run.interpreter.State(), single.interpreter.State()) << "round " << round;
  }
}

// ESC [?33h and ESC [?33l set and clear iCE colours; other private or
// intermediate sequences leave them alone.
TEST(InterpreterTest, IceColourSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    // Three outcomes: no value when the bytes never spoke of iCE colours, otherwise what the last
    // such sequence asked for. A caller can thus tell "switched off" from "not mentioned".
    std::optional<bool> set;
  };
  const Case cases[] = {
      {"none", "AB", std::nullopt},
      {"ESC [?33h", "\x1b[?33h", true},
      {"ESC [?33l after ESC [?33h", "\x1b[?33h\x1b[?33l", false},
      {"33 among other modes", "\x1b[?7;33;25h", true},
      {"without the marker", "\x1b[33h", std::nullopt},
      {"another marker", "\x1b[>33h", std::nullopt},
      {"with an intermediate byte", "\x1b[?33 h", std::nullopt},
      {"another mode", "\x1b[?25h", std::nullopt},
  };
  for (const Case& c : cases) {
    EditScreen screen;
    screen.Feed(c.bytes);
    EXPECT_EQ(screen.interpreter.IceColoursSet(), c.set) << c.name;
    // The kit starts without iCE colours, so a case that does not mention them expects false here.
    EXPECT_EQ(screen.kit.IceColours(), c.set.value_or(false)) << c.name;
  }
  EditScreen screen;
  screen.Feed("\x1b[?33h");
  // Forgets the answer of the earlier bytes, so that the next load does not inherit it from the
  // last one.
  screen.interpreter.BeginLoad();
  EXPECT_EQ(screen.interpreter.IceColoursSet(), std::nullopt);
}

// What a load's break sees while tunes play: the picture so far before
// each piece, and a key that silences the rest.
class ScriptedBreak final : public MusicBreak {
 public:
  // keyAtCheck counts from 1. 0 means never, because the counter is raised before it is compared
  // and so is at least 1.
  ScriptedBreak(EditScreen& screen, int keyAtCheck) : screen_(screen), keyAtCheck_(keyAtCheck) {}
  // Keeps a copy of row 1 as it is at the moment of the call; text written later does not alter
  // it.
  void ShowPicture() override { shown.push_back(screen_.Row(1)); }
  // True for a single check and false again afterwards, like one key press. The interpreter has to
  // remember the key itself for the later tunes to stay silent.
  bool KeyPressed() override { return ++checks == keyAtCheck_; }
  std::vector<std::string> shown;
  // Public so that a test can also see that the asking stopped after the key.
  int checks = 0;

 private:
  // Borrowed, so the screen has to be declared before the break that reads it.
  EditScreen& screen_;
  int keyAtCheck_;
};

TEST(InterpreterTest, TunesWithABreakShowThePictureAndStopAtAKey) {
  using Event = platform::RecordingSpeaker::Event;
  using Kind = Event::Kind;
  // Two tunes of one quarter note each (438 ms of tone, 62 of silence).
  const std::string bytes = "AB\x1b[MC\x0e" "CD\x1b[MT120O3L4C\x0e" "EF";
  {
    EditScreen screen;
    ScriptedBreak listening(screen, 0);  // never a key
    screen.interpreter.SetMusicBreak(&listening);
    screen.Feed(bytes);
    // One entry for each tune, taken before it plays: the text in front of the tune is already on
    // screen, the text after it is not.
    EXPECT_EQ(listening.shown, (std::vector<std::string>{"AB", "ABCD"}));
    EXPECT_EQ(screen.Row(1), "ABCDEF");
    // Adds the waits up instead of listing them, so that the size of the pieces may change: two
    // tunes of 438 + 62 ms make 1000.
    unsigned waited = 0;
    for (const Event& e : screen.speaker.events)
      if (e.kind == Kind::Wait) waited += e.value;
    EXPECT_EQ(waited, 1000u);  // the waits come in pieces, none lost
  }
  {
    EditScreen screen;
    ScriptedBreak listening(screen, 3);  // a key at the third piece of a wait
    screen.interpreter.SetMusicBreak(&listening);
    screen.Feed(bytes);
    // The second tune asked for no picture: a key ends all tunes of the load, not just the one
    // playing.
    EXPECT_EQ(listening.shown, (std::vector<std::string>{"AB"}));
    // No check follows the one that reported the key.
    EXPECT_EQ(listening.checks, 3);
    EXPECT_EQ(screen.Row(1), "ABCDEF");  // the screen still loads whole
    // Three pieces of 20 ms, then the key. The tone still has to be switched off, or it would
    // sound on; the rest of the note, its silence and the second tune leave no event.
    const std::vector<Event> expected = {
        {Kind::ToneOn, 262}, {Kind::Wait, 20}, {Kind::Wait, 20}, {Kind::Wait, 20}, {Kind::ToneOff, 0}};
    EXPECT_EQ(screen.speaker.events, expected);
    // A new load's break plays again.
    screen.interpreter.SetMusicBreak(nullptr);
    // Setting a break, even a null one, lifts the silence that the key left behind. Without a
    // break the waits are not cut into pieces, hence the five events counted below.
    screen.Feed("\x1b[MC\x0e");
    EXPECT_EQ(screen.speaker.events.size(), expected.size() + 5);  // tone, wait, off, wait, off
  }
}

// The same under the loader's rules: a whole run, and one byte per run.
TEST(InterpreterTest, RandomBytesUnderTheLoadersRules) {
  std::mt19937 random(20261224);
  // Adds ?, h, the space and x to the pool of the other random test, so that private sequences and
  // ones with intermediate bytes turn up as well.
  const std::string codes = "\x1b[;0123456789ABCDHJKLMPfmsu@?h \x16\x19\x01\x08\x0a\x0b\x0c\x0d\x0e\x09\x07`x";
  for (int round = 0; round < 200; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 4000), '\0');
    for (char& c : bytes)
      c = (round % 2 == 0) ? static_cast<char>(random() % 256) : codes[random() % codes.size()];
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EditScreen run, single;
    const ScreenReading reading = round % 4 < 2 ? ScreenReading::Avatar : ScreenReading::Ansi;
    run.interpreter.SetReading(reading);
    single.interpreter.SetReading(reading);
    // What is remembered about line ends between calls lives here, outside the interpreter. Each
    // screen needs its own, kept for the whole input: a fresh one per byte would lose what the
    // byte before had left.
    LoadedLineEnds runEnds, singleEnds;
    run.interpreter.InterpretLoaded(data, bytes.size(), runEnds);
    // The hardest split for the loader's rules: no call sees the byte after its own, so whatever
    // depends on a neighbour must be carried over.
    for (std::size_t i = 0; i < bytes.size(); ++i) single.interpreter.InterpretLoaded(data + i, 1, singleEnds);
    ASSERT_TRUE(run.OutsideUntouched()) << "round " << round;
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(run.At(col, row), single.At(col, row)) << "round " << round;
    ASSERT_EQ(run.Col(), single.Col()) << "round " << round;
    ASSERT_EQ(run.Line(), single.Line()) << "round " << round;
    ASSERT_EQ(run.kit.TextAttr(), single.kit.TextAttr()) << "round " << round;
    ASSERT_EQ(run.interpreter.State(), single.interpreter.State()) << "round " << round;
    // Two screens can agree in every cell and in the cursor at 80,23 and still differ in this: the
    // next character would scroll one of them and not the other.
    ASSERT_EQ(run.interpreter.WrapPending(), single.interpreter.WrapPending()) << "round " << round;
  }
}

// Parameters past 255 wrap; past the tenth, digits add to the tenth.
TEST(InterpreterTest, ParametersPast255AndPastTen) {
  EditScreen screen;
  screen.Feed("\x1b[261;266H");  // not 5 and 10: the cursor stops at the edges
  EXPECT_EQ(screen.Col(), 80);
  EXPECT_EQ(screen.Line(), 23);
  screen.Feed("\x1b[1;1H\x1b[99999999999999999999C");  // 9999: stops in the last column
  EXPECT_EQ(screen.Col(), 80);
  // Parameters 1..9 are 1 (bright); parameter 10 takes every later digit,
  // "1" fifteen times more and "44", and ends as 9999, which SGR ignores.
  screen.Feed("\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;44m");
  // The start value 3 plus 8 for intensity. Had the 44 been applied as a parameter of its own, the
  // background would be blue and the result 0x1B.
  EXPECT_EQ(screen.interpreter.InterpreterAttribute(), 0x0B);
  EXPECT_TRUE(screen.OutsideUntouched());
}

// Everything two screens show and keep: every cell and whether it was
// changed since the last frame, the cursor, both attributes, the state and a
// pending wrap.
void ExpectSameScreens(EditScreen& a, EditScreen& b, const std::string& what) {
  // The changed marks are read from the backend, which receives them with a frame, so both screens
  // must be presented before they are compared.
  a.kit.Present();
  b.kit.Present();
  // Goes over all 25 screen rows, the two above the window included.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(a.kit.ScreenCell(col, row), b.kit.ScreenCell(col, row)) << what << " at " << col << "," << row;
      // Catches a shortcut that leaves the right picture but marks too few or too many cells as
      // changed. The ASSERTs leave this function alone; the calling test goes on after them.
      ASSERT_EQ(a.backend.PresentedDirty(col, row), b.backend.PresentedDirty(col, row))
          << what << " changed at " << col << "," << row;
    }
  ASSERT_EQ(a.Col(), b.Col()) << what;
  ASSERT_EQ(a.Line(), b.Line()) << what;
  ASSERT_EQ(a.kit.TextAttr(), b.kit.TextAttr()) << what;
  ASSERT_EQ(a.interpreter.InterpreterAttribute(), b.interpreter.InterpreterAttribute()) << what;
  ASSERT_EQ(a.interpreter.State(), b.interpreter.State()) << what;
  ASSERT_EQ(a.interpreter.WrapPending(), b.interpreter.WrapPending()) << what;
}

// Bytes shaped like today's art: runs of characters up to and past the
// right edge and the last cell, colour changes of one to three parameters
// (extended colours among them), cursor moves, CR and LF, the Avatar
// attribute and repeat codes (repeats of control bytes and past the row's
// end among them), on every row including the last.
std::string ArtShapedBytes(std::mt19937& random) {
  // A number from 0 to n - 1; n must be above 0.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Plain colour parameters, the extended forms' 38 and 48, and 287, which would pass for 31 if a
  // parameter were kept in one byte.
  const int colours[] = {0, 1, 4, 5, 7, 8, 30, 31, 33, 37, 40, 42, 44, 47, 38, 48, 39, 256 + 31};
  std::string bytes;
  for (int token = 0; token < 400; ++token) {
    // The number of case labels sets the weights: of twelve parts, characters get three, colours
    // two and every other kind one.
    switch (pick(12)) {
      case 0:
      case 1:
      case 2: {
        // One run in five has up to 90 characters and can pass the right edge from any column; the
        // others have 1 to 6, as between two colour changes.
        const int length = pick(5) == 0 ? 1 + pick(90) : 1 + pick(6);
        // A quarter of the characters are 0xB0..0xB3, the rest small letters.
        for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>(pick(4) == 0 ? 0xB0 + pick(4) : 'a' + pick(26)));
        break;
      }
      case 3:
      case 4: {
        bytes += "\x1b[";
        // Three colours in the truecolour form make 15 parameters, so the limit of ten is crossed
        // now and then.
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i) {
          if (i > 0) bytes += ';';
          const int colour = colours[pick(static_cast<int>(std::size(colours)))];
          // Half of the zeros are left empty, which gives sequences such as ESC [;31m and ESC [m.
          if (colour != 0 || pick(2) == 0) bytes += std::to_string(colour);
          // Completes 38 or 48 with a palette number, as in 38;5;196, or with a fixed truecolour.
          if (colour == 38 || colour == 48) bytes += pick(2) == 0 ? ";5;" + std::to_string(pick(256)) : ";2;9;200;17";
        }
        bytes += 'm';
        break;
      }
      case 5:
        // One move in three has no count and relies on the default of 1. The others go from 0 to
        // 89, past either edge.
        bytes += "\x1b[" + (pick(3) == 0 ? ""s : std::to_string(pick(90))) + "CDAB"[pick(4)];
        break;
      case 6:
        // Rows 0 to 24, one beyond the window at each end, so that both limits are tried.
        bytes += "\x1b[" + std::to_string(pick(25)) + ";" + std::to_string(1 + pick(80)) + "H";
        break;
      case 7:
        // CR LF in half of the picks, a lone CR or a lone LF in a quarter each.
        bytes += pick(2) == 0 ? "\r\n" : pick(2) == 0 ? "\r" : "\n";
        break;
      case 8:
        // The argument may be any byte, ESC and CR among them. In the ANSI reading the same bytes
        // are characters and controls.
        bytes += "\x16\x01"s + static_cast<char>(pick(256));
        break;
      case 9:
        // Repeats a letter, a block, CR, BEL or ESC. A quarter of the counts go up to 255, over
        // several rows; the others stay below 12, and 0 is possible.
        bytes += "\x19"s + "x\xdb\r\x07\x1b"[pick(5)] + static_cast<char>(pick(4) == 0 ? pick(256) : pick(12));
        break;
      case 10:
        // A restore can come before any save, when it must do nothing.
        bytes += "\x1b["s + "su"[pick(2)];
        break;
      default:
        // Also drops a pending wrap, so it matters when it follows a full last row.
        bytes += "\x1b[K";
        break;
    }
  }
  return bytes;
}

// Art-shaped bytes give the same screen in one run as byte by byte, and
// under the loader's rules in its blocks as one byte per run, also while a
// box covers part of the window.
TEST(InterpreterTest, ArtShapedBytesInRunsAndByteByByte) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 120; ++round) {
    const std::string bytes = ArtShapedBytes(random);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Rounds 3, 7, 11 and so on.
    const bool covered = round % 4 == 3;
    // Rounds 0..59 read Avatar codes, 60..119 do not.
    const ScreenReading reading = round < 60 ? ScreenReading::Avatar : ScreenReading::Ansi;
    EditScreen run, single, loaded, loadedSingle;
    // Declared outside the loop so that the boxes stay open while the bytes are fed, and after the
    // screens so that they are destroyed before the kits they belong to.
    std::vector<std::unique_ptr<kit::Window>> boxes;
    for (EditScreen* screen : {&run, &single, &loaded, &loadedSingle}) {
      if (covered) {
        boxes.push_back(kit::Window::Create(screen->kit, 30, 10, 50, 20, core::kDialogColours, kit::WindowOptions{}));
        boxes.back()->Show();
        // Showing the box comes first; selecting the edit window again afterwards sends the bytes
        // into it and not into the box.
        screen->window->Select();
      }
      // Presents the set-up before any byte is fed, so that the changed marks compared later come
      // from the bytes alone.
      screen->kit.Present();
    }
    run.interpreter.SetReading(reading);
    single.interpreter.SetReading(reading);
    run.Feed(bytes);
    single.FeedByteByByte(bytes);
    ExpectSameScreens(run, single, "round " + std::to_string(round));
    // The loader's two entrances take the reading as an argument, so it is not set on these two
    // interpreters beforehand.
    LoadScreenBytes(loaded.interpreter, {data, bytes.size()}, reading);
    ScreenLoader loader(loadedSingle.interpreter, reading);
    for (std::size_t i = 0; i < bytes.size(); ++i) loader.Feed(data + i, 1);
    // Fed in pieces, the loader cannot tell which byte is the last, so the end has to be announced
    // before the screens are compared.
    loader.Finish();
    ExpectSameScreens(loaded, loadedSingle, "loaded, round " + std::to_string(round));
  }
}

// Every corpus screen, the same: in one run as byte by byte, and through
// the loader's blocks as one byte at a time.
TEST(InterpreterTest, CorpusScreensInRunsAndByteByByte) {
  // Stands first because the files are not part of every clone.
  CANVARO_SKIP_WITHOUT_CORPUS();
  for (const std::string& file : test::CorpusScreens()) {
    // Binary, or a platform with a text mode would turn CR LF into LF and could stop at a 0x1A,
    // and the picture would be that of other bytes.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const ScreenReading reading = ReadingForName(file);
    EditScreen run, single, loaded, loadedSingle;
    for (EditScreen* screen : {&run, &single, &loaded, &loadedSingle}) {
      // As in the art-shaped test: the cleared window is presented first, so that the marks show
      // what the file changed.
      screen->kit.Present();
      screen->interpreter.SetReading(reading);
    }
    run.Feed(bytes);
    single.FeedByteByByte(bytes);
    ExpectSameScreens(run, single, file);
    LoadScreenBytes(loaded.interpreter, {data, bytes.size()}, reading);
    ScreenLoader loader(loadedSingle.interpreter, reading);
    for (std::size_t i = 0; i < bytes.size(); ++i) loader.Feed(data + i, 1);
    loader.Finish();
    ExpectSameScreens(loaded, loadedSingle, "loaded " + file);
  }
}

TEST(InterpreterTest, ScreenSizeComesFromTheKit) {
  // The 25 rows are those of the whole screen. The window that the cursor is held in has 23, so
  // the two must not be swapped in a bounds check.
  EditScreen screen;
  EXPECT_EQ(screen.interpreter.ScreenColumns(), 80);
  EXPECT_EQ(screen.interpreter.ScreenRows(), 25);
}

}  // namespace
}  // namespace canvaro::screenfiles
