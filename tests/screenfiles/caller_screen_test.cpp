// The caller's screen: a file run on a terminal of its own, 80 x 25, under
// the loader's byte rules and with a terminal's bottom row.

#include "screenfiles/caller_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "caller_kit.h"
#include "edit_screen.h"
#include "screenfiles/sauce.h"

namespace canvaro::screenfiles {
namespace {

using test::Bytes;
using test::CallerKit;
using test::FixtureBytes;

// Appends a whole SAUCE record to the picture, so a test can check that PlayTo leaves it undrawn
// and Size() leaves it out. The ice flag goes into the record alone; no ESC [?33h is added to the
// picture.
std::string WithRecord(std::string picture, bool ice = false) {
  SauceRecord record = NewSauceRecord("20260101");
  record.SetTitle("Played");
  record.SetIceColours(ice);
  return picture + record.Serialize();
}

// Rows 1..25 holding "Line NN" from the first number on.
std::vector<std::pair<int, std::string>> LinesFrom(int first) {
  std::vector<std::pair<int, std::string>> rows;
  for (int row = 1; row <= 25; ++row) {
    char text[16];
    std::snprintf(text, sizeof text, "Line %02d", first + row - 1);
    rows.emplace_back(row, text);
  }
  return rows;
}

struct ScreenCase {
  const char* name;
  std::vector<std::uint8_t> file;
  // A row missing from this list must be blank; it is not skipped.
  std::vector<std::pair<int, std::string>> rows;  // rows that are not blank
  int col, row;                                   // the cursor at the end
  ScreenReading reading = ScreenReading::Ansi;
};

TEST(CallerScreen, PlaysAFileAsACallersTerminalShowsIt) {
  // In the held wrap cases, A fills (80, 25) and the cursor stays at column 80. Only the B that
  // follows carries out the wrap: the screen scrolls, A moves to row 24, B lands in column 1 of
  // row 25 and the cursor ends at 2. In the Avatar case 0x19 A 5 repeats A five times, and 0x16
  // 0x08 3 2 moves to row 3, column 2. Literals are split after some hex escapes because a
  // following A or B would be read as another hex digit.
  const ScreenCase cases[] = {
      {"nothing: the screen cleared", Bytes(""), {}, 1, 1},
      {"an LF on row 25 scrolls the screen", Bytes("\x1b[25;1HA\r\nB"), {{24, "A"}, {25, "B"}}, 2, 25},
      {"a move down stops at row 25", Bytes("\x1b[99BX"), {{25, "X"}}, 2, 25},
      {"the wrap is held at (80, 25)", Bytes("\x1b[25;80HA"), {{25, std::string(79, ' ') + "A"}}, 80, 25},
      {"the next character scrolls first",
       Bytes("\x1b[25;80HAB"),
       {{24, std::string(79, ' ') + "A"}, {25, "B"}},
       2,
       25},
      {"a move drops the held wrap",
       Bytes("\x1b[25;80HA\x1b[1;1HB"),
       {{1, "B"}, {25, std::string(79, ' ') + "A"}},
       2,
       1},
      {"the backquote is ESC", Bytes("`[2CA"), {{1, "  A"}}, 4, 1},
      {"bare LF line ends are CR LF", Bytes("A\nB"), {{1, "A"}, {2, "B"}}, 2, 2},
      {"a final 0x1A is not shown", Bytes("A\x1a"), {{1, "A"}}, 2, 1},
      {"the SAUCE record is not shown", Bytes(WithRecord("A")), {{1, "A"}}, 2, 1},
      {"a DECSCS sequence draws nothing", Bytes("A\x1b[0;3*rB"), {{1, "AB"}}, 3, 1},
      {"thirty lines: the last 25 stay", FixtureBytes("play_scroll.ans"), LinesFrom(6), 8, 25},
      {"an animation: what it drew last",
       FixtureBytes("play_animation.ans"),
       {{1, "Frame: 12"}, {5, "         \\"}, {8, std::string(19, ' ') + "O"}, {10, "Done"}},
       5,
       10},
      {"a tune draws nothing",
       FixtureBytes("play_music.ans"),
       {{1, "Before the tune  after the tune"}},
       32,
       1},
      {"Avatar codes act in a file read as Avatar",
       Bytes("\x19" "A\x05" "\x16\x08\x03\x02" "B"),
       {{1, "AAAAA"}, {3, " B"}},
       3,
       3,
       ScreenReading::Avatar},
      {"elsewhere they are characters", Bytes("\x19" "A\x05\x16" "Z"), {{1, "\x19" "A\x05\x16" "Z"}}, 6, 1},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // FixtureBytes gives an empty vector when the file cannot be opened, so empty input is
    // accepted only for the case that means it. That case is recognised by its name: renaming it
    // in the table means renaming it here.
    ASSERT_FALSE(c.file.empty() && std::string(c.name) != "nothing: the screen cleared") << "fixture missing";
    // A new kit for each case, so no cells, attribute or cursor position carry over from the one
    // before.
    CallerKit k;
    CallerScreen screen(k.kit, k.speaker, c.file, c.reading);
    // PlayTo may return before its target, for instance after a speed sequence, so one call need
    // not finish the file and the loop asks Finished().
    screen.Restart();
    while (!screen.Finished()) screen.PlayTo(screen.Size(), false);
    for (int row = 1; row <= 25; ++row) {
      // Stays empty for a row the case does not list. Row() strips trailing spaces, so a blank row
      // compares equal to it.
      std::string want;
      for (const auto& [r, text] : c.rows)
        if (r == row) want = text;
      EXPECT_EQ(k.Row(row), want) << "row " << row;
    }
    EXPECT_EQ(k.kit.WhereX(), c.col);
    EXPECT_EQ(k.kit.WhereY(), c.row);
  }
}

TEST(CallerScreen, StartsClearedInAttribute3AndFresh) {
  CallerKit k;
  // A mark outside anything the file draws, so that only the clearing in Restart can remove it.
  k.kit.PutScreenCell(5, 5, kit::Cell{'X', 0x4F});
  CallerScreen screen(k.kit, k.speaker, Bytes("\x1b[44mA"), ScreenReading::Ansi);
  screen.Restart();
  EXPECT_EQ(k.kit.ScreenCell(5, 5), (kit::Cell{' ', 0x03}));
  // Half a sequence, then a start again: the new record knows nothing of it.
  screen.PlayTo(4, false);
  screen.Restart();
  EXPECT_EQ(screen.Played(), 0u);
  screen.PlayTo(screen.Size(), false);
  // 0x13 is the starting attribute 3 with the blue background of ESC [44m. The first PlayTo(4) had
  // ended just before the m, so the colour comes from the second playing.
  EXPECT_EQ(k.kit.ScreenCell(1, 1), (kit::Cell{'A', 0x13}));
}

TEST(CallerScreen, TheRecordIsKeptAndGivesTheIceColours) {
  CallerKit k;
  const std::vector<std::uint8_t> file = Bytes(WithRecord("AB\x1b[?33l", true));
  CallerScreen screen(k.kit, k.speaker, file, ScreenReading::Ansi);
  ASSERT_TRUE(screen.Record().has_value());
  EXPECT_EQ(screen.Record()->Title(), "Played");
  // A, B and the six bytes of ESC [?33l; the record after them is not counted.
  EXPECT_EQ(screen.Size(), 8u);
  screen.Restart();
  // Nothing has been played yet, so the colours can come only from the record's flag. The sequence
  // in the file then turns them off.
  EXPECT_TRUE(k.kit.IceColours());
  screen.PlayTo(screen.Size(), false);
  EXPECT_FALSE(k.kit.IceColours());
}

TEST(CallerScreen, StopsRightAfterASpeedSequence) {
  CallerKit k;
  const std::vector<std::uint8_t> file = FixtureBytes("play_speed_change.ans");
  CallerScreen screen(k.kit, k.speaker, file, ScreenReading::Ansi);
  screen.Restart();
  const std::string text(file.begin(), file.end());
  // The offset just past the sequence's final r, where PlayTo has to stop although its target is
  // the end of the file.
  const std::size_t after = text.find("*r") + 2;
  const PlayStop first = screen.PlayTo(screen.Size(), false);
  EXPECT_EQ(first.kind, PlayStop::Kind::Speed);
  EXPECT_EQ(first.speed, 1200u);
  EXPECT_EQ(screen.Played(), after);
  // The next call goes on from where the first stopped, and the speed sequence does not stop it
  // again.
  EXPECT_EQ(screen.PlayTo(screen.Size(), false).kind, PlayStop::Kind::Reached);
  EXPECT_TRUE(screen.Finished());
  EXPECT_EQ(k.Row(2), "Slow line after it");
}

// Shows nothing and takes no key; counts the pictures shown.
class CountingBreak final : public MusicBreak {
 public:
  void ShowPicture() override { ++shown; }
  bool KeyPressed() override { return false; }
  int shown = 0;
};

TEST(CallerScreen, TunesPlayInPlaceAndCanBeWatched) {
  const std::vector<std::uint8_t> file = FixtureBytes("play_music.ans");
  const std::string text(file.begin(), file.end());
  // The tune ends with the byte 0x0E; this is the offset of the byte after it.
  const std::size_t tuneEnd = text.find('\x0e') + 1;
  {
    CallerKit k;
    // Declared before screen, which is handed its address, so it is destroyed after screen.
    CountingBreak watch;
    CallerScreen screen(k.kit, k.speaker, file, ScreenReading::Ansi);
    screen.SetMusicBreak(&watch);
    screen.Restart();
    // With true as its second argument PlayTo returns right after a tune, before the text that
    // follows it is drawn.
    const PlayStop stop = screen.PlayTo(screen.Size(), true);
    EXPECT_EQ(stop.kind, PlayStop::Kind::Tune);
    EXPECT_EQ(screen.Played(), tuneEnd);
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(k.Row(1), "Before the tune");
    EXPECT_EQ(screen.PlayTo(screen.Size(), true).kind, PlayStop::Kind::Reached);
    // C, D, E of octave 4 as eighth notes: 523, 587 and 659 Hz.
    std::vector<unsigned> tones;
    for (const platform::RecordingSpeaker::Event& e : k.speaker.events)
      if (e.kind == platform::RecordingSpeaker::Event::Kind::ToneOn) tones.push_back(e.value);
    // Compared after the second PlayTo, so a tune started again on resuming would show up here as
    // extra tones.
    EXPECT_EQ(tones, (std::vector<unsigned>{523, 587, 659}));
  }
  {
    // Not watched: the tune plays on the way.
    CallerKit k;
    CountingBreak watch;
    CallerScreen screen(k.kit, k.speaker, file, ScreenReading::Ansi);
    screen.SetMusicBreak(&watch);
    screen.Restart();
    EXPECT_EQ(screen.PlayTo(screen.Size(), false).kind, PlayStop::Kind::Reached);
    // The picture is still shown once for the tune; passing false only keeps PlayTo from stopping
    // there.
    EXPECT_EQ(watch.shown, 1);
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
