// Loading screens taller than one screen: the picture grows to the rows a
// file stores in, up to 999, as a caller's terminal of that height would
// show it and without ever scrolling; a file that fits loads exactly as in
// a window of 23 rows.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "core/colour_schemes.h"
#include "core/editor.h"
#include "corpus_files.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/load.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::EditorHarness;

// Text starting at a picture cell, and the attribute of its first cell
// (0: not checked).
struct Text {
  int col, row;
  std::string chars;
  std::uint8_t attr = 0;
};

struct TallCase {
  const char* name;
  std::string bytes;
  int rows;                  // the picture's rows after the load
  std::vector<Text> texts;   // what some cells hold
  bool dropped = false;      // the title row says only 999 rows were loaded
  const char* file = "tall.ans";
};

void PrintTo(const TallCase& c, std::ostream* os) { *os << c.name; }

std::string Lines(int from, int to) {
  std::string bytes;
  for (int line = from; line <= to; ++line) bytes += "L" + std::to_string(line) + "\r\n";
  return bytes;
}

std::string WithRecord(std::string picture, std::uint8_t dataType, std::uint16_t height) {
  SauceRecord record = NewSauceRecord("20260101");
  record.SetDataType(dataType);
  record.SetTInfo(2, height);
  return picture + record.Serialize();
}

const std::string kBlank80(80, ' ');

// Characters over the first rows, reached by a move home (the Avatar one
// for an Avatar file).
std::string Top(bool avatar = false) { return (avatar ? "\x16\x08\x01\x01" : "\x1b[1;1H") + std::string(300, 'a'); }

const TallCase kTallCases[] = {
    {"line feeds grow the picture", Lines(1, 30), 30, {{1, 23, "L23"}, {1, 30, "L30"}, {1, 31, ""}}},
    {"the wrap at column 80 of a lower row goes on below it", "\x1b[40;1H" + std::string(81, 'x'), 41,
     {{1, 40, std::string(80, 'x')}, {1, 41, "x"}}},
    {"an absolute move reaches row 300", "\x1b[300;5Hz\x1b[120fy", 300, {{5, 300, "z"}, {1, 120, "y"}}},
    {"ESC[255B stops on the picture's last row so far, 23 at first", "\x1b[255BA", 23, {{1, 23, "A"}}},
    {"and on the lowest row stored so far", "\x1b[40;1Hb\x1b[1;1H\x1b[255Bc\x1b[255Bd", 40,
     {{1, 40, "cd"}}},
    {"below the picture so far a move down by a count stays", "\x1b[30;1H\x1b[5Bq", 30, {{1, 30, "q"}}},
    {"the Avatar move down stops there too", "\x16\x08\x17\x01\x16\x04q", 23, {{1, 23, "q"}}, false, "tall.avt"},
    {"ESC[2J in the middle starts the picture again", Lines(1, 50) + "\x1b[2Jtop\x1b[255Bx", 23,
     {{1, 1, "top"}, {4, 23, "x"}, {1, 30, ""}}},
    {"and so does FF", Lines(1, 50) + "\x0ctop", 23, {{1, 1, "top"}}},
    {"ESC[J clears to the last row, which stays in the picture", Lines(1, 40) + "\x1b[20;1H\x1b[J", 40,
     {{1, 19, "L19"}, {1, 20, ""}, {1, 40, ""}}},
    {"ESC[L inserts rows down to the picture so far", Lines(1, 30) + "\x1b[10;1H\x1b[2L", 30,
     {{1, 9, "L9"}, {1, 10, ""}, {1, 12, "L10"}, {1, 30, "L28"}}},
    {"ESC[M removes them", Lines(1, 30) + "\x1b[10;1H\x1b[2M", 30, {{1, 10, "L12"}, {1, 28, "L30"}, {1, 29, ""}}},
    {"numbers past 255 are read whole", "\x1b[300;1HA\x1b[1;1H\x1b[1;256mB\x1b[300DC", 300,
     {{1, 300, "A", 0x03}, {1, 1, "C", 0x0B}}},
    {"an SGR number of 256 changes nothing", "\x1b[44;256mX\x1b[256;1mY", 23, {{1, 1, "X", 0x13}, {2, 1, "Y", 0x1B}}},
    {"an extended colour numbered past 255 is ignored whole",
     "\x1b[38;5;300mA\x1b[38;2;10;300;10;1mB\x1b[48;5;4mC", 23, {{1, 1, "A", 0x03}, {2, 1, "B", 0x0B}, {3, 1, "C", 0x1B}}},
    {"999 rows at most: line feeds past the last row drop what follows", Lines(1, 1005), 999,
     {{1, 998, "L998"}, {1, 999, "L999"}}, true},
    {"a full last row drops what follows it", "\x1b[999;1H" + std::string(80, 'x') + "more", 999,
     {{1, 999, std::string(80, 'x')}}, true},
    {"until the cursor moves above the last row", "\x1b[999;1HX\r\nY\x1b[AZ", 999, {{1, 999, "X"}, {1, 998, "Z"}},
     true},
    {"a line feed on the last row drops nothing by itself", "\x1b[999;1HX\r\n", 999, {{1, 999, "X"}}},
    {"a character record taller than the stored rows gives the height", WithRecord(Lines(1, 10), 1, 40), 40,
     {{1, 10, "L10"}, {1, 40, ""}}},
    {"a record of other data gives none", WithRecord(Lines(1, 10), 5, 40), 23, {{1, 10, "L10"}}},
    {"a record's height past 999 is 999", WithRecord("A", 1, 5000), 999, {{1, 1, "A"}}},
    {"an Avatar fill with a character below row 23", "\x16\x08\x1e\x02\x16\x0d\x1e" "X\x02\x03", 32,
     {{1, 30, " XXXX", 0x03}, {2, 32, "XXXX", 0x1E}}, false, "tall.avt"},
    {"an Avatar clear below row 23 stores nothing", "\x16\x08\x32\x01\x16\x0c\x4f\x02\x03", 23, {}, false, "tall.avt"},
    {"a repeat below row 23", "\x16\x08\x28\x01\x19#\x05", 40, {{1, 40, "#####"}}, false, "tall.avt"},
    // (Each followed by characters at the top, so that the row's bytes are
    // read in one go, as in a file of some size.)
    {"cursor steps and colours alone store nothing", "\x1b[40;1H\x1b[5C\x1b[1m\r\n\x1b[7C" + Top(), 23, {}},
    {"a character after a step stores its row", "\x1b[40;1H\x1b[5Cq" + Top(), 40, {{6, 40, "q"}}},
    {"and one before a CR and a step", "\x1b[40;1Hq\r\x1b[3C" + Top(), 40, {{1, 40, "q"}}},
    {"a repeat of no characters stores nothing", std::string("\x16\x08\x28\x01\x19#\x00", 7) + Top(true), 23, {{1, 4, "aaaa"}},
     false, "tall.avt"},
    {"a file of 23 rows with a full last row", Lines(1, 22) + std::string(80, 'W'), 23,
     {{1, 22, "L22"}, {1, 23, std::string(80, 'W')}}},
};

class TallLoad : public testing::TestWithParam<TallCase> {};

TEST_P(TallLoad, ThePictureHasTheFilesRows) {
  const TallCase& c = GetParam();
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  {
    std::ofstream out(h.PathOf(c.file), std::ios::binary);
    out << c.bytes;
  }
  commands::LoadScreenFile(h.editor, h.PathOf(c.file));
  EXPECT_EQ(h.editor.PictureRows(), c.rows);
  for (const Text& t : c.texts) {
    std::string got = h.EditRowText(t.row, t.col);
    if (t.chars.empty()) got.erase(got.find_last_not_of(' ') + 1);
    EXPECT_EQ(got.substr(0, t.chars.empty() ? got.size() : t.chars.size()), t.chars) << "row " << t.row;
    if (t.attr != 0) {
      EXPECT_EQ(int{h.EditCell(t.col, t.row).attr}, int{t.attr}) << "row " << t.row;
    }
  }
  // A load leaves the cursor home and the view on the first rows.
  EXPECT_EQ(h.CursorCol(), 1);
  EXPECT_EQ(h.CursorRow(), 1);
  h.Run();
  EXPECT_EQ(h.editor.ViewTop(), 1);
  EXPECT_EQ(h.ScreenRowText(1, 45, 74) == "Only the first 999 rows loaded", c.dropped) << h.ScreenRowText(1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TallLoad, testing::ValuesIn(kTallCases));

// The same file in a window of 23 rows: what the load did before pictures
// grew, the reference for a file that stores nothing below row 23.
struct OneScreenLoad {
  explicit OneScreenLoad(const std::string& file) {
    window = kit::Window::Create(kit, 1, 3, 80, 25, core::kDialogColours,
                                 kit::WindowOptions{.framed = false, .clearWhenShown = true, .keepContents = true});
    window->Show();
    kit.SetTextAttr(0x03);
    kit.ClrScr();
    interpreter.BeginLoad();
    const std::string bytes = test::ReadWholeFile(file);
    record = LoadScreenBytes(interpreter, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                             ReadingForName(file))
                 .record;
  }
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::SilentSpeaker speaker;
  Interpreter interpreter{kit, speaker};
  std::unique_ptr<kit::Window> window;
  std::optional<SauceRecord> record;
};

// Every screen of the project and the corpus that the editor loads as 23
// rows loads as a window of 23 rows held it: every cell, the attribute
// left in force, the iCE flag and the record. (A binary screen is read
// straight into cells, not through the interpreter.)
TEST(TallLoad, AScreenThatFitsLoadsAsInAWindowOfOneScreen) {
  int fitting = 0;
  for (const std::string& file : test::AllScreens()) {
    if (test::ReadAsBinaryScreen(file)) continue;
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    commands::LoadScreenFile(h.editor, file);
    if (h.editor.PictureRows() != core::kEditRows) continue;
    ++fitting;
    OneScreenLoad reference(file);
    for (int row = 1; row <= core::kEditRows; ++row)
      for (int col = 1; col <= core::kEditCols; ++col)
        ASSERT_EQ(h.EditCell(col, row), reference.window->CellAt(col, row)) << file << " at " << col << "," << row;
    EXPECT_EQ(h.editor.CurrentAttribute(), reference.kit.TextAttr()) << file;
    EXPECT_EQ(h.editor.IceColours(), reference.interpreter.IceColoursSet().value_or(
                                         reference.record && reference.record->IceColours()))
        << file;
    EXPECT_EQ(h.editor.Sauce().has_value(), reference.record.has_value()) << file;
  }
  EXPECT_GT(fitting, 0);
}

}  // namespace
}  // namespace canvaro::screenfiles
