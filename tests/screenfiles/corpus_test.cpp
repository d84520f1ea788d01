// Real screens drawn by others, loaded the way the loader feeds them (LF on
// the last row dropped, backquote read as ESC, outside argument bytes).
// Every expected cell below was worked out from the file's bytes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "edit_screen.h"
#include "screenfiles/load.h"
#include "support/corpus.h"

namespace canvaro::screenfiles {
namespace {

using namespace std::string_literals;
using test::EditScreen;
using test::Visible;

std::vector<std::uint8_t> ReadCorpus(const std::string& name) {
  std::ifstream in(test::CorpusFile(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds the file in the loader's 512-byte blocks.
void Load(EditScreen& screen, const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadCorpus(name);
  ASSERT_FALSE(bytes.empty()) << name;
  LoadScreenBytes(screen.interpreter, bytes, ReadingForName(name));
}

// Cells from (col, row) on, one per character, all in one attribute.
struct Cells {
  int col;
  int row;
  std::string chars;
  std::uint8_t attr;
};

struct CorpusCase {
  const char* file;
  int col, row;        // the cursor after the last byte
  std::uint8_t attr;   // the text attribute after the last byte
  std::vector<Cells> cells;
  InterpreterState state = InterpreterState::Text;  // after the last byte
};

// How the expectations follow from the bytes:
//
// bs-alove.ans, bs-ansilove.ans, n-silove.ans: no line reaches column 80, so
// nothing scrolls; the 0x1A and the 128-byte SAUCE record at the end are
// metadata and are not drawn, so the picture's last line stays on row 23,
// where the cursor is left in column 1 by the last CR LF (the LF dropped).
// The attribute is the last SGR's: ESC [30m (0x00) in the first two,
// ESC [1;31m (0x0C) in n-silove.
//
// cl-al02.ans: line 14 runs 960 columns without a line break and wraps
// from row 14; its 800th character fills row 23, the 801st scrolls, the
// 880th fills row 23 again, the 881st scrolls, and the 960th leaves the
// wrap pending, which the CR drops: two scrolls, so row 1 shows line 3.
// Row 22 holds the line's columns 801..880; lines 15..17 are written over
// row 23. The file ends ESC [0m and a lone 0x1A, which is not drawn.
//
// cl-al05.ans: a .ANS file, so its 0x16 bytes are characters (the glyph
// of a thick bar), as an ANSI terminal shows them. Lines 7 and 11 are 159
// columns wide and line 15, which holds three of the bars (row 18, columns
// 14, 43 and 74, attribute 0x05), 239: lines 1..19 fill the window, and
// lines 19..21 are written over row 23. Row 21 is line 17, row 22 line 18.
// The last line moves to column 34 (ESC [33C) and writes runs of three
// bars in 0x08 and 0x03 with a space between, up to one bar in column 72
// (attribute 0x05); its CR LF leaves the cursor in column 1 of row 23 in
// plain text, the LF dropped. The 0x1A and the SAUCE record are not drawn.
//
// Members01.ans: no line reaches column 80 and nothing scrolls; the file
// ends ESC [0m and a lone 0x1A, which is not drawn.
//
// Members01.avt: line 50 writes spaces past column 80 on row 23, which
// scrolls once, so row 1 shows the file's second line. It ends with
// attribute 0x0A and CR LF.
//
// parrot2.avt: rows 1..13 are the first 13 lines (later lines wrap within
// the window, none on row 23); the repeat count 0x0A on row 1 is ten, the
// attributes 0x0C and 0x60 on row 2 are attributes.
//
// wild1.avt: 23 lines fill the window exactly and two CR LFs follow.
const CorpusCase kCorpusCases[] = {
    {"ansilove/bs-alove.ans", 1, 23, 0x00,
     {{1, 1, " ", 0x03},
      {44, 5, "\xdc", 0x0D},
      {45, 5, "\xdc", 0x05},
      {41, 6, "\xdc", 0x0D},
      {42, 6, "\xdf", 0x5D},
      {43, 6, "\xdf\xdf", 0x0D},
      {45, 6, "\xb2\xb0", 0x5D},
      {3, 23, "\xb0\xb0\xb2" "1", 0x00},
      {7, 23, "\xdb\xdb\xdc\xdc\xdc\xdc\xdb\xb2\xb2\xdd", 0x08},
      {80, 23, " ", 0x03}}},
    {"ansilove/bs-ansilove.ans", 1, 23, 0x00,
     {{1, 1, " ", 0x03},
      {17, 2, "\xb0  \xb1\xb1", 0x08},
      {51, 2, "ansi", 0x08},
      {59, 2, "\xde", 0x07},
      {60, 2, "\xb2\xdf\xb0", 0x5F},
      {1, 23, "  ", 0x07},
      {3, 23, "\xb0\xb0", 0x00},
      {5, 23, " ", 0x03}}},
    {"ansilove/cl-al02.ans", 1, 23, 0x07,
     {{40, 1, "\xb2", 0x7E},
      {41, 1, "\xdf\xdf\xb2\xb2", 0x0E},
      {1, 22, std::string(80, '\xdb'), 0x05},
      {1, 23, "  for", 0x07},
      {35, 23, " \xfe A N S i \xfe", 0x00},
      {52, 23, "http", 0x07},
      {56, 23, "://", 0x08},
      {59, 23, "cl", 0x07}}},
    {"ansilove/cl-al05.ans", 1, 23, 0x05,
     {{14, 18, "\x16", 0x05},
      {43, 18, "\x16", 0x05},
      {74, 18, "\x16", 0x05},
      {2, 21, "\xdf", 0x08},
      {4, 21, "\xdc", 0x08},
      {6, 22, "\xdf\xfe", 0x08},
      {11, 23, "\xdc\xdf", 0x0C},
      {34, 23, "\x16\x16\x16", 0x08},
      {37, 23, " ", 0x07},
      {38, 23, "\x16\x16\x16", 0x03},
      {42, 23, "\x16\x16\x16", 0x08},
      {64, 23, "\x16", 0x03},
      {72, 23, "\x16", 0x05},
      {73, 23, " ", 0x03}}},
    {"ansilove/n-silove.ans", 1, 23, 0x0C,
     {{31, 2, "\xde", 0x0F},
      {32, 2, "\xdb\xdb", 0x7F},
      {34, 2, "\xdb", 0x7E},
      {35, 2, " ", 0x78},
      {67, 2, "\xdc", 0x08},
      {68, 2, "\xdc\xdc\xb2\xdf", 0x07},
      {72, 2, "\xdf", 0x08},
      {4, 23, "\xdf", 0x04},
      {12, 23, "\xb0\xb1", 0x0C},
      {14, 23, "\xdf\xde\xdf\xdc\xdf\xdd", 0x04}}},
    {"icy/Members01.ans", 1, 23, 0x07,
     {{1, 1, "19% of coloring by deesink[aeron]", 0x0F},
      {1, 2, "89% of coloring and shading by ceelow[aeron]", 0x0F},
      {1, 23, "\xdf\xdf\xdf", 0x02},
      {4, 23, "\xb1\xb1\xb1\xb1", 0x2A}}},
    {"icy/Members01.avt", 1, 23, 0x0A,
     {{1, 1, "89% of coloring and shading by ceelow[aeron]", 0x0F},
      {1, 2, "font letters by smurf!aeron                  ", 0x0F},
      {46, 2, "\xb0\xb0\xb0\xb0", 0x3A},
      {50, 2, "                             ", 0x0A}}},
    {"icy/parrot2.avt", 1, 23, 0x08,
     {{1, 1, "\xb1", 0x40},
      {2, 1, "\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb1", 0x40},
      {13, 1, "\xb2", 0x74},
      {14, 1, "\xb1", 0x76},
      {15, 1, "\xb0", 0x63},
      {16, 1, "\xdb", 0x67},
      {13, 2, "\xb0\xb1", 0x0C},
      {31, 2, "\xdb\xdb\xdb\xdb", 0x60}}},
    {"icy/wild1.avt", 1, 23, 0x0F,
     {{1, 1, std::string(69, ' '), 0x07},
      {70, 1, "\xfa", 0x08},
      {71, 1, "\xfa", 0x07},
      {72, 1, "Ansi", 0x0F},
      {76, 1, "\xfa", 0x07},
      {77, 1, "\xfa", 0x08},
      {78, 1, " ", 0x03},
      {3, 2, "\xfa\xc4", 0x08},
      {8, 2, "T", 0x08},
      {9, 2, "h", 0x07},
      {10, 2, "e", 0x0F},
      {1, 23, std::string(51, ' ') + "\xdf\xdb\xdb\xdb\xdb\xdb\xdf  \xdb\xdb\xdd \xde", 0x0F},
      {66, 23, "\xdb\xdb\xdb\xdb\xdb\xdf  \xdb\xdb\xdb\xdb\xdb\xdb", 0x0F},
      {80, 23, " ", 0x03}}},
};

class CorpusTest : public testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusTest, ChosenCellsCursorAndAttribute) {
  CANVARO_SKIP_WITHOUT_CORPUS();
  const CorpusCase& c = GetParam();
  EditScreen screen;
  Load(screen, c.file);
  for (const Cells& cells : c.cells) {
    std::string chars, attrs, expectedAttrs;
    for (std::size_t i = 0; i < cells.chars.size(); ++i) {
      const kit::Cell cell = screen.At(cells.col + static_cast<int>(i), cells.row);
      chars.push_back(static_cast<char>(cell.ch));
      attrs.push_back(static_cast<char>(cell.attr));
      expectedAttrs.push_back(static_cast<char>(cells.attr));
    }
    EXPECT_EQ(Visible(chars), Visible(cells.chars)) << c.file << " at " << cells.col << "," << cells.row;
    EXPECT_EQ(Visible(attrs), Visible(expectedAttrs)) << c.file << " at " << cells.col << "," << cells.row;
  }
  EXPECT_EQ(screen.Col(), c.col) << c.file;
  EXPECT_EQ(screen.Line(), c.row) << c.file;
  EXPECT_EQ(int{screen.kit.TextAttr()}, int{c.attr}) << c.file;
  EXPECT_EQ(screen.interpreter.State(), c.state) << c.file;
  EXPECT_TRUE(screen.OutsideUntouched()) << c.file;
}

std::string CorpusName(const testing::TestParamInfo<CorpusCase>& info) {
  std::string name;
  for (const char* p = info.param.file; *p != '\0'; ++p)
    name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, testing::ValuesIn(kCorpusCases), CorpusName);

// One picture in two encodings. The differences, all of which follow from
// the bytes:
//
// 1. The .avt is one row higher. Its line 50 repeats spaces past column 80
//    on row 23 (it writes the blank cells the .ans skips with ESC [nC), and
//    the write into column 80 scrolls the window once. No line of the .ans
//    reaches column 80, so it never scrolls: its row r + 1 is the .avt's
//    row r, and its row 1 ("19% of coloring ...") has no partner.
// 2. On those rows the characters agree everywhere. Attributes differ only
//    where the difference cannot show: blank cells the .ans never wrote
//    keep the cleared window's attribute 3 (and those it blanks with
//    ESC [0m spaces are 0x07), while the .avt writes them in whatever
//    attribute is in force (0x0A, 0x0F, ...): a space shows only its
//    background, and both are black. Full blocks (0xDB) show only their
//    foreground, and the two encoders picked different backgrounds for some
//    of them (0x3A against 0x0A, 0x38 against 0x08, 0x44 against 0x04).
// 3. The .ans draws the right part of many rows in a second pass: CR LF,
//    ESC [A, ESC [nC. From row 23 on the LF is dropped, so ESC [A moves to
//    row 22 and those second passes are written over the .ans's row 22
//    (the .avt's row 21), which therefore differs.
// 4. Row 23 of both, and the .avt's row 22, hold every later line written
//    over the last row, and the two encodings put different cells there.
// 5. The .ans ends ESC [0m and a lone 0x1A, which is not drawn: cursor
//    (1, 23) and attribute 0x07. The .avt ends with attribute 0x0A and CR LF: cursor (1, 23).
TEST(CorpusTest, MembersAnsiAndAvatarShowTheSamePicture) {
  CANVARO_SKIP_WITHOUT_CORPUS();
  EditScreen ans, avt;
  Load(ans, "icy/Members01.ans");
  Load(avt, "icy/Members01.avt");
  for (int row = 1; row <= 20; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const kit::Cell a = ans.At(col, row + 1);
      const kit::Cell v = avt.At(col, row);
      ASSERT_EQ(a.ch, v.ch) << "avt " << col << "," << row;
      if (a.attr == v.attr) continue;
      if (a.ch == ' ')
        EXPECT_EQ(a.attr & 0x70, v.attr & 0x70) << "background of a blank, avt " << col << "," << row;
      else if (a.ch == 0xDB)
        EXPECT_EQ(a.attr & 0x8F, v.attr & 0x8F) << "foreground of a full block, avt " << col << "," << row;
      else
        ADD_FAILURE() << "attribute of a visible character, avt " << col << "," << row;
    }
  }
  EXPECT_EQ(ans.Row(1), "19% of coloring by deesink[aeron]");
  EXPECT_NE(ans.Row(22), avt.Row(21));
  EXPECT_EQ(ans.Col(), 1);
  EXPECT_EQ(avt.Col(), 1);
  EXPECT_EQ(ans.kit.TextAttr(), 0x07);
  EXPECT_EQ(avt.kit.TextAttr(), 0x0A);
}

// The bundled welcome screen fills the 80 x 23 edit area exactly: every row
// ends with ESC [K in column 80 instead of a written cell, so nothing wraps
// or scrolls and row 1 is the file's first row.
TEST(ExampleScreens, WelcomeFillsTheEditAreaWithoutScrolling) {
  EditScreen screen;
  std::ifstream in(std::string(CANVARO_SOURCE_DIR) + "/examples/welcome.ans", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  LoadScreenBytes(screen.interpreter, bytes, ScreenReading::Ansi);
  EXPECT_EQ(screen.At(1, 1), (kit::Cell{0xB0, 0x13}));  // the backdrop's shading
  EXPECT_EQ(screen.At(80, 1), (kit::Cell{' ', 0x13}));  // painted by ESC [K
  EXPECT_EQ(screen.At(8, 2), (kit::Cell{0xC9, 0x1F}));  // the box's corner
  EXPECT_NE(screen.Row(2).find("[ Welcome ]"), std::string::npos);
  EXPECT_NE(screen.Row(13).find("Welcome to Canvaro"), std::string::npos);
  EXPECT_EQ(screen.At(80, 23).attr, 0x13);
  EXPECT_EQ(screen.Col(), 80);
  EXPECT_EQ(screen.Line(), 23);
  EXPECT_EQ(screen.kit.TextAttr(), 0x07);
  EXPECT_TRUE(screen.speaker.events.empty());  // no music
}

}  // namespace
}  // namespace canvaro::screenfiles
