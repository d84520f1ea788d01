// What each written format carries: the cells that act as codes when the
// file is loaded again are counted, a picture whose end the loader would
// take as metadata gets the end mark after it, and everything else comes
// back through the loader as it was shown.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "edit_screen.h"
#include "screenfiles/load.h"
#include "screenfiles/sauce.h"
#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

TEST(CellsActingAsCodes, CountedForEachFormat) {
  struct Case {
    const char* name;
    CellRows rows;
    std::size_t ansi, text, avatar;
  };
  const CellRow full79 = Repeat(79, 'x', 0x07);
  const std::vector<Case> cases = {
      {"plain cells", {Cells("Hello", 0x07)}, 0, 0, 0},
      {"0x16, 0x19, 0x1A and other control bytes are carried", {Cells("\x16\x19\x1a\x01\x0e\x1f\x7f\xff", 0x07)}, 0,
       0, 0},
      {"BEL, BS, LF and CR act in every format", {Cells("\x07\x08\x0a\x0d", 0x07)}, 4, 4, 4},
      {"TAB, FF and the backquote act outside Avatar", {Cells("\t\x0c`", 0x07)}, 3, 3, 0},
      {"so do runs of them", {Cells("\t\t\t\t", 0x07)}, 4, 4, 0},
      {"an ESC before another character, ESC or a line end stays", {Cells("\x1bX\x1b\x1b", 0x07)}, 0, 0, 0},
      {"an ESC before [ acts", {Cells("\x1b[1m", 0x07)}, 1, 1, 0},
      {"a colour change between ESC and [ keeps it in ANSI", {Cells("\x1b", 0x07) + Cells("[", 0x1E)}, 0, 1, 0},
      {"a space of the same background after ESC needs no change", {Cells("\x1b", 0x07) + Cells("[", 0x07)}, 1, 1, 0},
      {"an ESC before FF acts with it", {Cells("\x1b\x0c", 0x07)}, 2, 2, 0},
      {"a TAB right after an ESC is written as a character", {Cells("\x1b\t\t", 0x07)}, 1, 1, 0},
      {"not after a colour change", {Cells("\x1b", 0x07) + Cells("\t", 0x1E)}, 1, 0, 0},
      {"an ESC that ends the picture in column 80", {full79 + Cells("\x1b", 0x07)}, 1, 1, 0},
      {"an ESC in column 80 before a [ on the next row", {full79 + Cells("\x1b", 0x07), Cells("[", 0x07)}, 1, 1, 0},
      {"an ESC in column 80 before an empty row", {full79 + Cells("\x1b", 0x07), Repeat(80, ' ', 0x07), Cells("[", 0x07)},
       0, 0, 0},
      {"an ESC before trailing spaces ends its line", {Cells("\x1b   ", 0x07), Cells("[", 0x07)}, 0, 0, 0},
      {"an ESC at the end of a shorter row", {Cells("x\x1b", 0x07), Cells("[", 0x07)}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellsActingAsCodes(ScreenFormat::Ansi, c.rows), c.ansi) << c.name;
    EXPECT_EQ(CellsActingAsCodes(ScreenFormat::Text, c.rows), c.text) << c.name;
    EXPECT_EQ(CellsActingAsCodes(ScreenFormat::Avatar, c.rows), c.avatar) << c.name;
    for (const ScreenFormat other : {ScreenFormat::Source, ScreenFormat::Binary, ScreenFormat::Utf8Ansi})
      EXPECT_EQ(CellsActingAsCodes(other, c.rows), 0u) << c.name;
  }
}

std::string FileOf(ScreenFormat format, const CellRows& rows, StartAction start, const ScreenExtras& extras = {}) {
  return EncodeScreenFile(format, rows, start, extras);
}

TEST(EncodeScreenFile, AnEndTheLoaderWouldTakeAsMetadataGetsAnEndMark) {
  const CellRow last1A = Repeat(79, 'z', 0x1E) + Cells("\x1a", 0x1E);
  // 54 cells of a, then 26 of b: the Avatar repeat count 26 is 0x1A.
  const CellRow count1A = Repeat(54, 'a', 0x07) + Repeat(26, 'b', 0x07);
  // Two full rows of plain text: the last 128 bytes begin at column 33 of
  // the first, with SAUCE00.
  const CellRow sauceText = Repeat(32, '-', 0x07) + Cells("SAUCE00", 0x07) + Repeat(41, '.', 0x07);
  struct Case {
    const char* name;
    CellRows rows;
    ScreenFormat format;
    bool mark;
  };
  const Case cases[] = {
      {"a last cell 0x1A in ANSI", {last1A}, ScreenFormat::Ansi, true},
      {"a last cell 0x1A in plain text", {last1A}, ScreenFormat::Text, true},
      {"a last cell 0x1A in Avatar", {last1A}, ScreenFormat::Avatar, true},
      {"a repeat count 0x1A at the end of an Avatar file", {count1A}, ScreenFormat::Avatar, true},
      {"its ANSI form ends in b", {count1A}, ScreenFormat::Ansi, false},
      {"0x1A followed by a line end", {Cells("z\x1a", 0x1E)}, ScreenFormat::Ansi, false},
      {"SAUCE00 128 bytes before the end", {sauceText, Repeat(80, '#', 0x07)}, ScreenFormat::Text, true},
  };
  for (const Case& c : cases) {
    const std::string picture = EncodeScreen(c.format, c.rows, StartAction::None);
    const std::string file = FileOf(c.format, c.rows, StartAction::None);
    EXPECT_EQ(Visible(file), Visible(c.mark ? picture + "\x1a" : picture)) << c.name;
    // The loader takes the picture back, no byte more or less.
    const SauceTail tail = FindSauce({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, file.size());
    EXPECT_EQ(tail.dataSize, picture.size()) << c.name;
    EXPECT_FALSE(tail.record) << c.name;
  }
  // With a record after it, the picture needs no mark: the 0x1A before the
  // record is the one the loader takes.
  const ScreenExtras extras{false, NewSauceRecord("20260101")};
  const CellRows rows = {last1A};
  const std::string picture = EncodeScreen(ScreenFormat::Ansi, rows, StartAction::None);
  const std::string file = FileOf(ScreenFormat::Ansi, rows, StartAction::None, extras);
  EXPECT_EQ(file.substr(0, picture.size() + 1), picture + "\x1a");
  EXPECT_EQ(file.size(), picture.size() + 1 + kSauceRecordSize);
  // The program source and the binary form are not loaded: no mark.
  EXPECT_EQ(FileOf(ScreenFormat::Binary, rows, StartAction::None), EncodeScreen(ScreenFormat::Binary, rows, StartAction::None));
}

// A cell as the loaded screen shows it against the saved one: plain text
// by its character, a space by its background.
bool ShownAlike(ScreenFormat format, kit::Cell saved, kit::Cell loaded) {
  if (format == ScreenFormat::Text) return saved.ch == loaded.ch;
  if (saved.ch == ' ') return loaded.ch == ' ' && (loaded.attr & 0x70) == (saved.attr & 0x70);
  return saved == loaded;
}

// Random rows rich in the bytes that matter, saved in each format and
// loaded back: a file without counted cells comes back as shown, one with
// them does not.
TEST(CellsActingAsCodes, ExactlyTheFilesThatDoNotComeBack) {
  std::mt19937 random(20261225);
  const std::string alphabet = "\x07\x08\x09\x0a\x0c\x0d\x16\x19\x1a\x1b\x1b\x1b[[[`` aZ\x01\xdb";
  const std::uint8_t attrs[] = {0x07, 0x1E, 0x03, 0x4F};
  int compared = 0, acting = 0;
  for (int round = 0; round < 600; ++round) {
    const bool fullWidth = round % 3 == 0;
    const int width = fullWidth ? 80 : 1 + static_cast<int>(random() % 12);
    const int height = 1 + static_cast<int>(random() % 3);
    CellRows rows;
    for (int y = 0; y < height; ++y) {
      CellRow row;
      for (int x = 0; x < width; ++x) {
        // Mostly plain letters, so that a file without codes is common.
        const bool special = random() % 4 == 0;
        const auto ch = static_cast<std::uint8_t>(special ? alphabet[random() % alphabet.size()] : 'a' + random() % 3);
        row.push_back(kit::Cell{ch, attrs[random() % std::size(attrs)]});
      }
      rows.push_back(row);
    }
    for (const ScreenFormat format : {ScreenFormat::Ansi, ScreenFormat::Text, ScreenFormat::Avatar}) {
      const std::string file = FileOf(format, rows, static_cast<StartAction>(1 + round % 3));
      test::EditScreen screen;
      LoadScreenBytes(screen.interpreter, {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()},
                      format == ScreenFormat::Avatar ? ScreenReading::Avatar : ScreenReading::Ansi);
      bool same = true;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          same = same && ShownAlike(format, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                                    screen.At(x + 1, y + 1));
      const std::size_t count = CellsActingAsCodes(format, rows);
      EXPECT_EQ(same, count == 0) << "round " << round << ", format " << static_cast<int>(format) << ", "
                                  << count << " cells counted, file " << Visible(file);
      ++(count == 0 ? compared : acting);
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_GT(acting, 300);
}

}  // namespace
}  // namespace canvaro::screenfiles
