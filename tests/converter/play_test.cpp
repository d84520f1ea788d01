// canvaro-convert playing a screen as a caller sees it: the asciinema
// recording (header, frames, times) and the stream to standard output,
// both replayed through a terminal of today (libvterm), which must show
// the caller's screen cell for cell at the end and at every frame; and the
// usage the two outputs take.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cast_lines.h"
#include "kit/screen_frames.h"
#include "screenfiles/caller_kit.h"
#include "screenfiles/caller_screen.h"
#include "screenfiles/load.h"
#include "screenfiles/playback.h"
#include "screenfiles/sauce.h"
#include "support/convert_run.h"
#include "support/corpus.h"
#include "support/replay_terminal.h"
#include "support/temp_dir.h"

namespace canvaro::converter {
namespace {

using screenfiles::LineSpeed;
using screenfiles::LineTime;
using test::CallerKit;
using test::ConvertRun;
using test::ReadCast;
using test::ReadWholeFile;
using test::ReplayTerminal;
using test::RunWith;
using test::TempDir;

constexpr LineTime kSecond = screenfiles::kMicroseconds;

ConvertTools NoTools() { return ConvertTools{"9.9", {}}; }

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

// The caller's screen of a file played on the test's own clock, to compare
// a replay with at any moment.
struct Reference {
  Reference(const std::vector<std::uint8_t>& file, screenfiles::ScreenReading reading, LineSpeed speed)
      : screen(k.kit, k.speaker, file, reading), playback(screen, speed, [this] { return now; }) {
    playback.FollowStreamSpeeds(speed != screenfiles::kUnlimited);
    playback.Start();
  }
  void At(LineTime time) {
    now = time;
    playback.Advance();
  }
  CallerKit k;
  LineTime now = 0;
  screenfiles::CallerScreen screen;
  screenfiles::Playback playback;
};

bool HasSpeedSequence(const std::vector<std::uint8_t>& file) {
  const std::string text(file.begin(), file.end());
  return text.find("*r") != std::string::npos;
}

// Every screen of the project (and of the corpus when it is there) recorded
// at 9600 bps: the frames replayed one after the other show the caller's
// screen as it stood at each frame's time, and at the end.
TEST(CastRecording, ReplayedItShowsTheCallersScreenAtEveryFrame) {
  const std::vector<std::string> screens = test::AllScreens();
  ASSERT_FALSE(screens.empty());
  for (const std::string& path : screens) {
    SCOPED_TRACE(path);
    TempDir dir;
    const ConvertRun run = RunWith({path, dir.Path("out.cast")}, NoTools());
    ASSERT_EQ(run.status, 0) << run.err;
    const test::CastRead cast = ReadCast(ReadWholeFile(dir.Path("out.cast")));
    ASSERT_TRUE(cast.ok);
    ASSERT_FALSE(cast.frames.empty());
    EXPECT_EQ(cast.header.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u) << cast.header;
    EXPECT_EQ(cast.frames.front().seconds, 0.0);
    Reference reference(FileBytes(path), screenfiles::ReadingForName(path), 9600);
    ReplayTerminal terminal;
    double last = -1;
    for (std::size_t i = 0; i < cast.frames.size(); ++i) {
      const test::CastFrameRead& frame = cast.frames[i];
      ASSERT_GE(frame.seconds, last) << "frame " << i;
      last = frame.seconds;
      terminal.Feed(frame.text);
      reference.At(static_cast<LineTime>(std::llround(frame.seconds * kSecond)));
      const std::string difference =
          terminal.FirstDifference(reference.k.Cells(), reference.k.kit.IceColours());
      ASSERT_EQ(difference, "") << "frame " << i << " at " << frame.seconds << " s";
    }
    EXPECT_TRUE(reference.playback.Finished());
    EXPECT_EQ(terminal.CursorCol(), reference.k.kit.WhereX());
    EXPECT_EQ(terminal.CursorRow(), reference.k.kit.WhereY());
  }
}

// At 2400 bps the last frame comes when the last byte has come through:
// (bytes played) / 240 seconds.
TEST(CastRecording, TheLastFrameComesWhenTheLastByteCame) {
  for (const std::string& path : test::AllScreens()) {
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> file = FileBytes(path);
    if (HasSpeedSequence(file)) continue;
    TempDir dir;
    ASSERT_EQ(RunWith({"--bps", "2400", path, dir.Path("out.cast")}, NoTools()).status, 0);
    const test::CastRead cast = ReadCast(ReadWholeFile(dir.Path("out.cast")));
    ASSERT_TRUE(cast.ok);
    const double played = static_cast<double>(screenfiles::FindFileSauce(file).dataSize);
    EXPECT_NEAR(cast.frames.back().seconds, played / 240, played / 240 / 1e4 + 1e-6);
  }
}

// ESC[0;3*r in the middle: the rest at 1200 bps.
TEST(CastRecording, ASpeedSequenceInTheFileChangesTheSpeed) {
  const std::string path = std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/play_speed_change.ans";
  const std::string text = ReadWholeFile(path);
  const double before = static_cast<double>(text.find("*r") + 2);
  const double after = static_cast<double>(text.size()) - before;
  TempDir dir;
  ASSERT_EQ(RunWith({"--bps=2400", path, dir.Path("speed.CAST")}, NoTools()).status, 0);
  const test::CastRead cast = ReadCast(ReadWholeFile(dir.Path("speed.CAST")));
  EXPECT_NEAR(cast.frames.back().seconds, before / 240 + after / 120, 2e-6);
  // Unlimited puts everything in one frame at 0, the file's speed too.
  ASSERT_EQ(RunWith({"--bps", "0", path, dir.Path("all.cast")}, NoTools()).status, 0);
  const test::CastRead all = ReadCast(ReadWholeFile(dir.Path("all.cast")));
  ASSERT_EQ(all.frames.size(), 1u);
  EXPECT_EQ(all.frames[0].seconds, 0.0);
  ReplayTerminal terminal;
  terminal.Feed(all.frames[0].text);
  EXPECT_EQ(terminal.Glyph(1, 2), U'S');  // "Slow line after it"
  EXPECT_EQ(terminal.Glyph(18, 2), U't');
}

// The INPUT is read as its name says, or as --avatar and --ansi say: an
// Avatar repeat of five A's, or its three bytes as characters.
TEST(CastRecording, AvatarCodesActAsTheReadingSays) {
  TempDir dir;
  const std::string bytes = "\x19" "A\x05";
  const std::string ans = dir.Write("codes.ans", bytes);
  const std::string avt = dir.Write("codes.avt", bytes);
  struct Case {
    std::vector<std::string> args;
    bool avatar;
  };
  const Case cases[] = {
      {{ans, dir.Path("out.cast")}, false},
      {{avt, dir.Path("out.cast")}, true},
      {{"--avatar", ans, dir.Path("out.cast")}, true},
      {{"--ansi", avt, dir.Path("out.cast")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    ASSERT_EQ(RunWith(c.args, NoTools()).status, 0);
    ReplayTerminal terminal;
    for (const test::CastFrameRead& frame : ReadCast(ReadWholeFile(dir.Path("out.cast"))).frames)
      terminal.Feed(frame.text);
    EXPECT_EQ(terminal.Glyph(1, 1), c.avatar ? U'A' : U'\u2193');  // 0x19 shows as its arrow
    EXPECT_EQ(terminal.Glyph(2, 1), U'A');
    EXPECT_EQ(terminal.Glyph(5, 1), c.avatar ? U'A' : U' ');
  }
}

TEST(CastRecording, TheHeaderHasTheRecordsTitleAndTheVgaTheme) {
  TempDir dir;
  screenfiles::SauceRecord record = screenfiles::NewSauceRecord("20260101");
  record.SetTitle("Caf\x82 \x01 menu");
  const std::string input = dir.Write("menu.ans", "Menu" + record.Serialize());
  ASSERT_EQ(RunWith({input, dir.Path("menu.cast")}, NoTools()).status, 0);
  const std::string header = ReadCast(ReadWholeFile(dir.Path("menu.cast"))).header;
  EXPECT_EQ(
      header,
      "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"Caf\u00e9 \u263a menu\", \"theme\": "
      "{\"fg\": \"#aaaaaa\", \"bg\": \"#000000\", \"palette\": "
      "\"#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:"
      "#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff\"}}");
  ASSERT_EQ(RunWith({"--no-sauce", input, dir.Path("bare.cast")}, NoTools()).status, 0);
  EXPECT_EQ(ReadCast(ReadWholeFile(dir.Path("bare.cast"))).header.find("title"), std::string::npos);
  // The frames' text is JSON: ESC as \u001b, no raw control byte.
  const std::string cast = ReadWholeFile(dir.Path("menu.cast"));
  EXPECT_NE(cast.find("\\u001b[0m"), std::string::npos);
  const std::string frames = cast.substr(cast.find('\n') + 1);
  EXPECT_EQ(frames.find_first_of(std::string("\x1b\r\t\x08", 4)), std::string::npos);
}

TEST(CastRecording, WhatTheOutputsTake) {
  TempDir dir;
  const std::string input = dir.Write("in.ans", "Hello");
  const std::string other = dir.Write("other.ans", "Other");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case refused[] = {
      {"--bps with an .ANS output", {"--bps", "2400", input, dir.Path("out.ans")}},
      {"--bps with a text output", {"--bps", "2400", input, dir.Path("out")}},
      {"a .cast of two inputs", {input, other, dir.Path("out.cast")}},
      {"a stream of two inputs", {"--bps", "2400", input, other, "-"}},
      {"--area with a .cast", {"--area", "1,1,2,2", input, dir.Path("out.cast")}},
      {"--start with a stream", {"--start", "clear", "--bps", "300", input, "-"}},
      {"--bps not a number", {"--bps", "fast", input, "-"}},
      {"--bps too fast", {"--bps", "20000000", input, "-"}},
      {"--bps negative", {"--bps", "-5", input, "-"}},
  };
  for (const Case& c : refused) {
    const ConvertRun run = RunWith(c.args, NoTools());
    EXPECT_EQ(run.status, kConvertUsage) << c.name;
    EXPECT_NE(run.err.find("Usage: canvaro-convert"), std::string::npos) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.cast")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.ans")));
  // A missing input is told; no recording is left behind.
  const ConvertRun missing = RunWith({dir.Path("none.ans"), dir.Path("out.cast")}, NoTools());
  EXPECT_EQ(missing.status, kConvertFailure);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.cast")));
  EXPECT_EQ(ConvertOutputFiles(dir.Path("out.cast")), std::vector<std::string>{dir.Path("out.cast")});
  // A file larger than a caller's screen plays is refused, not held in memory.
  const std::string huge = dir.Write("huge.ans", "");
  std::filesystem::resize_file(huge, screenfiles::kPlayableBytesMax + 1);
  const ConvertRun tooLarge = RunWith({huge, dir.Path("out.cast")}, NoTools());
  EXPECT_EQ(tooLarge.status, kConvertFailure);
  EXPECT_NE(tooLarge.err.find("cannot read " + huge + ": too large to play"), std::string::npos)
      << tooLarge.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.cast")));
  // Without --bps standard output is the picture, as before.
  const ConvertRun picture = RunWith({input, "-"}, NoTools());
  EXPECT_EQ(picture.status, 0);
  EXPECT_EQ(picture.out.find("\x1b[1;1H"), std::string::npos);
}

// The stream to standard output: frames of positioned writes, and at the
// end the colours reset and the cursor at column 1 of the row after the
// last row the terminal shows anything on (that row itself when it is the
// terminal's last: nothing scrolls). A stream stopped half-way is given the
// same end for the screen as it stands, before a frame shows more rows.
TEST(CallerStream, ReplayedItShowsTheCallersScreen) {
  struct Case {
    const char* fixture;
    int rows;
    int firstShown;  // the caller's row on the terminal's first row
    int endRow;      // the terminal row the stream ends on
  };
  const Case cases[] = {
      {"play_animation.ans", 25, 1, 11}, {"play_animation.ans", 24, 2, 10}, {"play_animation.ans", 40, 1, 11},
      {"play_scroll.ans", 25, 1, 25},    {"play_scroll.ans", 24, 2, 24},    {"play_scroll.ans", 30, 1, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " on " + std::to_string(c.rows) + " rows");
    const std::string path = std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/" + c.fixture;
    Reference reference(FileBytes(path), screenfiles::ScreenReading::Ansi, 115200);
    while (!reference.playback.Finished()) reference.At(reference.now + kSecond);
    ConvertTools tools = NoTools();
    tools.terminalCols = 80;
    tools.terminalRows = c.rows;
    std::vector<std::string> endings;
    tools.setEndingText = [&endings](std::string_view text) { endings.emplace_back(text); };
    const ConvertRun run = RunWith({"--bps", "115200", path, "-"}, tools);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string end = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(c.endRow) + ";1H";
    ASSERT_GE(run.out.size(), end.size());
    EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
    // The first end is the cleared screen's; the last, the stream's own.
    ASSERT_GE(endings.size(), 3u);
    EXPECT_EQ(endings.front(), kit::ScreenFrames(c.rows).EndOn(1));
    EXPECT_EQ(endings[endings.size() - 2], end);
    EXPECT_EQ(endings.back(), "");
    ReplayTerminal terminal(c.rows);
    terminal.Feed(run.out);
    EXPECT_EQ(terminal.FirstDifference(reference.k.Cells(), false, c.firstShown), "");
    EXPECT_EQ(terminal.CursorRow(), c.endRow);
    EXPECT_EQ(terminal.CursorCol(), 1);
    EXPECT_EQ(run.out.find("\x1b[?33"), std::string::npos);
  }
  // A terminal too small for the stream is told so.
  const std::string path = std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/play_animation.ans";
  for (const auto& [cols, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
    ConvertTools tools = NoTools();
    tools.terminalCols = cols;
    tools.terminalRows = rows;
    const ConvertRun run = RunWith({"--bps", "9600", path, "-"}, tools);
    EXPECT_EQ(run.status, kConvertFailure);
    EXPECT_NE(run.err.find("needs at least 80 columns and 24 rows"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace canvaro::converter
