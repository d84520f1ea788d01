// The program-source writer's encoder, as cells in and bytes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

const std::string E = "\x1b";
const std::string kHead = "Procedure DoBanner;\r\n  Begin\r\n";
const std::string kEnd = "  End;\r\n";

std::string AvStr(const std::string& text) { return "  AvStr('" + text + "');\r\n"; }
std::string AvStrLn(const std::string& text) { return "  AvStrLn('" + text + "');\r\n"; }

TEST(EncodeSourceScreen, WritesTheExpectedBytes) {
  // 80 cells alternating A on 0x1E and B on 0x2F: the first cell takes 11
  // bytes, every later one 9, so the literal passes 100 bytes after cell 11
  // and then after every 12 more; 9 cells are left for the last line.
  CellRow changing;
  std::vector<std::string> cellText;
  for (int i = 0; i < 40; ++i) {
    changing = changing + Cells("A", 0x1E) + Cells("B", 0x2F);
    cellText.push_back((i == 0 ? E + "[1;33;44m" : E + "[33;44m") + "A");
    cellText.push_back(E + "[37;42mB");
  }
  auto cellsText = [&](std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) text += cellText[i];
    return text;
  };
  std::string split = AvStr(cellsText(0, 11));
  for (std::size_t group = 0; group < 5; ++group) split += AvStr(cellsText(11 + group * 12, 12));
  // The whole 80 cells reach the last column: the terminal is already on
  // the next row, so the last piece is written without a line end. One
  // cell fewer ends with AvStrLn.
  const std::string fullWidth = split + AvStr(cellsText(71, 9));
  split += AvStrLn(cellsText(71, 8));
  CellRow changing79 = changing;
  changing79.pop_back();

  struct Case {
    const char* name;
    CellRows rows;
    StartAction start;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a blank row", {Repeat(20, ' ', 0x07)}, StartAction::None, kHead + AvStrLn("") + kEnd},
      {"an apostrophe is doubled", {Cells("It's", 0x03)}, StartAction::None, kHead + AvStrLn("It''s") + kEnd},
      {"one row of Hi in 0x0F", {Cells("Hi", 0x0F)}, StartAction::None, kHead + AvStrLn(E + "[1;37mHi") + kEnd},
      {"home", {Cells("x", 0x03)}, StartAction::Home, kHead + AvStr(E + "[H") + AvStrLn("x") + kEnd},
      {"clear screen",
       {Cells("x", 0x03)},
       StartAction::ClearScreen,
       kHead + AvStr(E + "[0;36;40m" + E + "[2J") + AvStrLn("x") + kEnd},
      {"no rows", {}, StartAction::None, kHead + kEnd},
      {"a coloured space in column 80 is written and the row has no line end",
       {Repeat(79, 'x', 0x03) + Cells(" ", 0x13), Cells("y", 0x13)},
       StartAction::None,
       kHead + AvStr(std::string(79, 'x') + E + "[44m ") + AvStrLn("y") + kEnd},
      {"a black space in column 80 is trimmed and the row has its line end",
       {Repeat(79, 'x', 0x03) + Cells(" ", 0x07)},
       StartAction::None,
       kHead + AvStrLn(std::string(79, 'x')) + kEnd},
      {"a 79-cell area is never full width",
       {Repeat(79, 'x', 0x03)},
       StartAction::None,
       kHead + AvStrLn(std::string(79, 'x')) + kEnd},
      {"the colour carries over rows",
       {Cells("A", 0x1E), Cells("B", 0x1E)},
       StartAction::None,
       kHead + AvStrLn(E + "[1;33;44mA") + AvStrLn("B") + kEnd},
      {"a row with many colour changes", {changing79}, StartAction::None, kHead + split + kEnd},
      {"a full-width row with many colour changes", {changing}, StartAction::None, kHead + fullWidth + kEnd},
      {"a CR in a cell breaks the literal unguarded",
       {Cells("a\rb", 0x03)},
       StartAction::None,
       kHead + "  AvStrLn('a\rb');\r\n" + kEnd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Source, c.rows, c.start)), Visible(c.bytes)) << c.name;
  }
}

TEST(EncodeSourceScreen, IceColoursSwitchTheTerminalAndKeepBrightBackgrounds) {
  const CellRows rows = {Cells("A", 0x07) + Cells(" ", 0x87)};
  EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Source, rows, StartAction::Home, EncodeOptions{true})),
            Visible(kHead + AvStr(E + "[H") + AvStr(E + "[?33h") + AvStrLn(E + "[37mA" + E + "[5m ") + kEnd));
  EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Source, rows, StartAction::Home)),
            Visible(kHead + AvStr(E + "[H") + AvStrLn(E + "[37mA") + kEnd));
}

}  // namespace
}  // namespace canvaro::screenfiles
