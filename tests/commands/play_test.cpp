// Alt-K in the whole editor on the headless backend, with a clock that does
// not really sleep: what is played (the file on disk, or the picture as it
// would be saved), the caller's screen it ends on, how long it takes at a
// speed, the keys of a play, its music, and that the editor comes back
// exactly as it was.

#include "commands/play.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_codes.h"
#include "core/history.h"
#include "kit/keys.h"
#include "screenfiles/caller_kit.h"
#include "screenfiles/caller_screen.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/load.h"
#include "support/corpus.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::commands {
namespace {

namespace key = kit::key;
using test::EditorHarness;
using test::EditorHarnessOptions;
using test::RunEnd;
using Event = platform::RecordingSpeaker::Event;

constexpr kit::KeyWord kAltK = key::Alt('K');

std::string Fixture(const std::string& name) {
  return test::ReadWholeFile(std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/" + name);
}

// An editor opened on a file of the harness's directory holding `bytes`.
EditorHarnessOptions OpenOn(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
  EditorHarnessOptions options;
  options.args = std::vector<std::string>{dir.Write(name, bytes)};
  return options;
}

// A screen row as the terminal was last shown it.
std::string PresentedRow(const EditorHarness& h, int row) {
  std::string text;
  for (int col = 1; col <= kit::kScreenWidth; ++col)
    text.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
  return text.erase(text.find_last_not_of(' ') + 1);
}

// What playing must not change.
struct EditorState {
  explicit EditorState(const EditorHarness& h)
      : screen(h.ScreenSnapshot()),
        col(h.CursorCol()),
        row(h.CursorRow()),
        steps(h.editor.Steps().UndoCount()),
        unsaved(h.editor.HasUnsavedChanges()),
        ice(h.kit.IceColours()),
        cursor(h.kit.GetCursorShape()),
        plainTop(h.kit.TopRowPlain()),
        attr(h.editor.CurrentAttribute()) {}
  std::string screen;
  int col, row;
  std::size_t steps;
  bool unsaved, ice;
  kit::CursorShape cursor;
  bool plainTop;
  std::uint8_t attr;
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

TEST(PlayScreen, AltKIsBound) { EXPECT_EQ(key::Alt('K'), 0x2500); }

// The keys of a play, then Esc: the editor is as it was, and the
// terminal's title names the file again.
TEST(PlayScreen, PlayingChangesNothing) {
  const std::vector<std::vector<kit::KeyWord>> keyRuns = {
      {kAltK, key::kEsc},
      {kAltK, kAltK},
      {kAltK, key::kUp, key::kSpace, key::kHome, key::kDown, key::kSpace, 'x', key::kEnter, key::kEsc},
  };
  for (const bool unsaved : {false, true}) {
    for (const auto& keys : keyRuns) {
      test::TempDir dir;
      EditorHarness h(OpenOn(dir, "anim.ans", Fixture("play_animation.ans")));
      ASSERT_FALSE(h.Start());
      if (unsaved) h.TypeAndRun("Z");
      h.SetCursor(12, 7);
      h.Run();
      const EditorState before(h);
      const std::string title = h.backend.Title();
      EXPECT_EQ(title, unsaved ? "anim.ans * - Canvaro" : "anim.ans - Canvaro");
      for (kit::KeyWord k : keys) h.Key(k);
      EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
      EXPECT_EQ(h.backend.Pending(), 0u);
      EXPECT_TRUE(EditorState(h) == before) << "unsaved " << unsaved << ", " << keys.size() << " keys\n"
                                            << h.ScreenSnapshot();
      EXPECT_EQ(h.backend.Title(), title);
      EXPECT_EQ(h.Beeps(), 0);
    }
  }
}

// With no key the file plays to its end at 9600 bps, and its last frame
// stays: the caller's screen over the whole terminal.
TEST(PlayScreen, PlaysToTheEndAndTheLastFrameStays) {
  test::TempDir dir;
  const std::string file = Fixture("play_scroll.ans");
  EditorHarness h(OpenOn(dir, "scroll.ans", file));
  ASSERT_FALSE(h.Start());
  h.Run();
  const EditorState before(h);
  const std::uint64_t start = h.clock.NowMs();
  h.Key(kAltK);
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);  // waiting at the end
  const std::uint64_t took = h.clock.NowMs() - start;
  EXPECT_NEAR(static_cast<double>(took), file.size() * 10000.0 / 9600, 17);
  EXPECT_EQ(h.backend.Title(), "Playing scroll.ans at 9600 bps done - Canvaro");
  EXPECT_EQ(PresentedRow(h, 1), "Line 06");
  EXPECT_EQ(PresentedRow(h, 25), "Line 30");
  EXPECT_EQ(h.backend.LastFrame().cursorRow, 25);
  EXPECT_TRUE(EditorState(h) == before);
}

// Every screen of the project and the corpus, opened and played with
// Alt-K: played to its end, the terminal shows the caller's screen its
// bytes make; played whole at once and ended with Esc, the editor is back
// exactly as it was.
TEST(PlayScreen, EveryScreenPlaysToItsCallersScreenAndChangesNothing) {
  int played = 0;
  for (const std::string& path : test::AllScreens()) {
    SCOPED_TRACE(path);
    const std::string bytes = test::ReadWholeFile(path);
    // An empty file is not played, and one too large is refused (their own
    // tests say so).
    if (bytes.empty() || bytes.size() > screenfiles::kPlayableBytesMax) continue;
    const std::string name = std::filesystem::path(path).filename().string();
    {
      test::TempDir dir;
      EditorHarness h(OpenOn(dir, name, bytes));
      ASSERT_FALSE(h.Start());
      h.Key(kAltK);
      EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);  // waiting at the end
      // At 9600 bps, or the speed the file sets.
      const std::string shown = h.backend.Title();
      EXPECT_EQ(shown.rfind("Playing " + name + " at ", 0), 0u) << shown;
      EXPECT_TRUE(shown.ends_with(" bps done - Canvaro")) << shown;
      test::CallerKit k;
      screenfiles::CallerScreen caller(k.kit, k.speaker, {bytes.begin(), bytes.end()},
                                       screenfiles::ReadingForName(path));
      caller.Restart();
      while (!caller.Finished()) caller.PlayTo(caller.Size(), false);
      const std::vector<kit::Cell> cells = k.Cells();
      std::string difference;
      for (int row = 1; row <= kit::kScreenHeight && difference.empty(); ++row)
        for (int col = 1; col <= kit::kScreenWidth && difference.empty(); ++col)
          if (h.backend.PresentedCell(col, row) !=
              cells[static_cast<std::size_t>((row - 1) * kit::kScreenWidth + col - 1)])
            difference = "column " + std::to_string(col) + " row " + std::to_string(row);
      EXPECT_EQ(difference, "");
    }
    test::TempDir dir;
    EditorHarness h(OpenOn(dir, name, bytes));
    ASSERT_FALSE(h.Start());
    h.Run();
    const EditorState before(h);
    const std::string title = h.backend.Title();
    h.editor.SetPlaySpeed(screenfiles::kUnlimited);
    h.Key(kAltK);
    h.Key(key::kEsc);
    EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);
    EXPECT_TRUE(EditorState(h) == before) << h.ScreenSnapshot();
    EXPECT_EQ(h.backend.Title(), title);
    ++played;
  }
  EXPECT_GT(played, 0);
}

// The screen as it would be saved when the picture has unsaved changes or
// no file; the file itself when it is saved (its rows 24 and 25 too).
TEST(PlayScreen, PlaysTheFileOrThePictureAsItWouldBeSaved) {
  test::TempDir dir;
  const std::string onDisk = "DISK\x1b[25;1HROW 25";
  {
    EditorHarness h(OpenOn(dir, "disk.ans", onDisk));
    ASSERT_FALSE(h.Start());
    EXPECT_EQ(h.Press({kAltK}).end, RunEnd::InputExhausted);
    EXPECT_EQ(PresentedRow(h, 1), "DISK");
    EXPECT_EQ(PresentedRow(h, 25), "ROW 25");
  }
  {
    EditorHarness h(OpenOn(dir, "disk.ans", onDisk));
    ASSERT_FALSE(h.Start());
    // The picture has the file's 25 rows; EDIT typed on its row 2. Played,
    // the line end after its last row scrolls a caller's screen of 25 rows
    // by one, as it would scroll a caller's.
    h.Press({key::kDown});
    h.TypeAndRun("EDIT");
    h.Press({kAltK});
    EXPECT_EQ(PresentedRow(h, 1), "EDIT");
    EXPECT_EQ(PresentedRow(h, 24), "ROW 25");  // the picture's last row
    EXPECT_EQ(PresentedRow(h, 25), "");
    EXPECT_EQ(h.backend.Title(), "Playing disk.ans at 9600 bps done - Canvaro");
  }
  {
    EditorHarness h;  // a new picture: no file on disk
    ASSERT_FALSE(h.Start());
    h.TypeAndRun("New");
    h.Press({kAltK});
    EXPECT_EQ(PresentedRow(h, 1), "New");
    EXPECT_EQ(h.backend.Title(), "Playing untitled.ans at 9600 bps done - Canvaro");
  }
}

// Avatar codes act only in a file read as Avatar, as a load reads it.
TEST(PlayScreen, AvatarCodesActInAnAvatarFile) {
  test::TempDir dir;
  const std::string bytes = "\x19" "A\x05" "\x16\x01\x1e" "B";
  struct Case {
    const char* name;
    std::string row;
    std::uint8_t attr;
  };
  for (const Case& c : {Case{"codes.avt", "AAAAAB", 0x1E}, Case{"codes.ans", "\x19" "A\x05\x16\x01\x1e" "B", 0x03}}) {
    EditorHarness h(OpenOn(dir, c.name, bytes));
    ASSERT_FALSE(h.Start());
    h.Press({kAltK});
    EXPECT_EQ(PresentedRow(h, 1), c.row) << c.name;
    EXPECT_EQ(h.backend.PresentedCell(static_cast<int>(c.row.size()), 1).attr, c.attr) << c.name;
  }
}

TEST(PlayScreen, NothingToPlay) {
  test::TempDir dir;
  for (const std::string& file : {std::string(), std::string("\x1a")}) {
    EditorHarness h(OpenOn(dir, "empty.ans", file));
    ASSERT_FALSE(h.Start());
    h.Run();
    const std::string screen = h.ScreenSnapshot();
    const int presents = h.backend.Presents();
    h.Press({kAltK});
    EXPECT_EQ(h.ScreenRowText(1, 45, 60), "Nothing to play ");
    EXPECT_EQ(h.backend.Title(), "empty.ans - Canvaro");
    EXPECT_EQ(h.backend.Presents(), presents + 1);  // only the message was shown
    // The next key brings the title row back.
    h.Press({key::kCtrlLeft});
    EXPECT_EQ(h.ScreenSnapshot(), screen);
  }
  // A new picture with nothing on it (blank spaces on black count as none).
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.SetEditCell(5, 5, kit::Cell{' ', 0x07});
  h.Press({kAltK});
  EXPECT_EQ(h.ScreenRowText(1, 45, 59), "Nothing to play");
}

// A file larger than a caller's screen plays is refused, not held in
// memory.
TEST(PlayScreen, AFileTooLargeIsNotPlayed) {
  test::TempDir dir;
  const std::string name = dir.Write("huge.ans", "");
  std::filesystem::resize_file(name, screenfiles::kPlayableBytesMax + 1);
  EditorHarnessOptions options;
  options.args = std::vector<std::string>{name};
  EditorHarness h(std::move(options));
  ASSERT_FALSE(h.Start());
  h.Press({kAltK});
  EXPECT_EQ(h.ScreenRowText(1, 45, 61), "Too large to play");
  EXPECT_EQ(h.backend.Title(), "huge.ans - Canvaro");
}

// Up and Down step the speed, and the speed chosen last is where the next
// play starts; the file's own DECSCS speed is not a choice of the user's.
TEST(PlayScreen, TheSpeedChosenLastIsKept) {
  test::TempDir dir;
  const std::string file = Fixture("play_speed_change.ans");
  EditorHarness h(OpenOn(dir, "speed.ans", file));
  ASSERT_FALSE(h.Start());
  h.Press({kAltK, key::kUp, key::kEsc});
  EXPECT_EQ(h.editor.PlaySpeed(), 14400u);
  h.Press({kAltK, key::kDown, key::kDown, key::kDown, key::kEsc});
  EXPECT_EQ(h.editor.PlaySpeed(), 2400u);
  h.Key(kAltK);
  for (int i = 0; i < 7; ++i) h.Key(key::kDown);
  h.Press({key::kEsc});
  EXPECT_EQ(h.editor.PlaySpeed(), 300u);
  // Played at 2400 to its end: ESC[0;3*r in the middle makes the rest 1200.
  h.editor.SetPlaySpeed(2400);
  const std::uint64_t start = h.clock.NowMs();
  h.Press({kAltK});
  const double before = static_cast<double>(file.find("*r") + 2);
  const double after = static_cast<double>(file.size()) - before;
  EXPECT_NEAR(static_cast<double>(h.clock.NowMs() - start), before * 1000 / 240 + after * 1000 / 120, 17);
  EXPECT_EQ(h.backend.Title(), "Playing speed.ans at 1200 bps done - Canvaro");
  h.Press({key::kEsc});
  EXPECT_EQ(h.editor.PlaySpeed(), 2400u);
}

// Space pauses: while paused the clock is not asked to sleep and nothing
// more is played; Home starts again from the first byte.
TEST(PlayScreen, PauseAndStartAgain) {
  test::TempDir dir;
  EditorHarness h(OpenOn(dir, "anim.ans", Fixture("play_animation.ans")));
  ASSERT_FALSE(h.Start());
  h.Press({kAltK, key::kSpace});
  EXPECT_EQ(h.backend.Title(), "Playing anim.ans at 9600 bps paused - Canvaro");
  EXPECT_EQ(h.clock.Sleeps(), 0);
  EXPECT_EQ(PresentedRow(h, 10), "");
  h.Press({kAltK, key::kSpace, key::kSpace});
  EXPECT_EQ(h.backend.Title(), "Playing anim.ans at 9600 bps done - Canvaro");
  EXPECT_EQ(PresentedRow(h, 10), "Done");
  h.Press({key::kEsc});
  h.Press({kAltK, key::kSpace, key::kEsc});
  h.Press({kAltK, key::kHome});  // at the first byte again, then to the end
  EXPECT_EQ(PresentedRow(h, 10), "Done");
}

std::vector<unsigned> Tones(const platform::RecordingSpeaker& speaker) {
  std::vector<unsigned> tones;
  for (const Event& e : speaker.events)
    if (e.kind == Event::Kind::ToneOn) tones.push_back(e.value);
  return tones;
}

// A tune plays where it stands; a key during it silences the rest of the
// play's music, a new start included, and then does what it does.
TEST(PlayScreen, MusicPlaysAndAKeySilencesIt) {
  test::TempDir dir;
  const std::string file = Fixture("play_music.ans");
  {
    EditorHarness h(OpenOn(dir, "tune.ans", file));
    ASSERT_FALSE(h.Start());
    h.speaker.events.clear();
    h.Press({kAltK});
    EXPECT_EQ(Tones(h.speaker), (std::vector<unsigned>{523, 587, 659}));
    EXPECT_EQ(PresentedRow(h, 1), "Before the tune  after the tune");
  }
  {
    EditorHarness h(OpenOn(dir, "tune.ans", file));
    ASSERT_FALSE(h.Start());
    h.editor.SetPlaySpeed(screenfiles::kUnlimited);
    h.speaker.events.clear();
    // Down comes during the first note: it silences, then slows the line.
    h.Press({kAltK, key::kDown, key::kHome, key::kEsc});
    EXPECT_EQ(Tones(h.speaker), (std::vector<unsigned>{523}));
    ASSERT_FALSE(h.speaker.events.empty());
    EXPECT_EQ(h.speaker.events.back().kind, Event::Kind::ToneOff);
    EXPECT_EQ(h.editor.PlaySpeed(), 115200u);
  }
}

// The editor's own interpreter record is not the caller's: what the load
// left in it stays.
TEST(PlayScreen, TheEditorsInterpreterIsNotTouched) {
  test::TempDir dir;
  EditorHarness h(OpenOn(dir, "mark.ans", "\x1b[5;6H\x1b[s\x1b[1;31mA\x1b[9"));
  ASSERT_FALSE(h.Start());
  h.TypeAndRun("changed");
  const screenfiles::Interpreter& interpreter = *h.editor.ScreenInterpreter();
  const auto state = interpreter.State();
  h.Press({kAltK});
  h.Press({key::kEsc});
  EXPECT_EQ(interpreter.InterpreterAttribute(), 0x0C);
  EXPECT_EQ(interpreter.SavedColumn(), 6);
  EXPECT_EQ(interpreter.SavedRow(), 5);
  EXPECT_EQ(interpreter.State(), state);
}

// On a terminal one row short, the caller's row 1 is out of sight while it
// plays; the editor's view comes back after.
TEST(PlayScreen, OnA24RowTerminalTheCallersFirstRowIsOutOfSight) {
  test::TempDir dir;
  EditorHarness h(OpenOn(dir, "scroll.ans", Fixture("play_scroll.ans")));
  h.backend.SetTerminalSize(80, 24);
  ASSERT_FALSE(h.Start());
  h.Run();
  const bool plainBefore = h.kit.TopRowPlain();
  h.Press({kAltK});
  EXPECT_TRUE(h.backend.LastFrame().topRowPlain);
  EXPECT_EQ(h.backend.View().firstRow, 2);
  h.Press({key::kEsc});
  EXPECT_EQ(h.kit.TopRowPlain(), plainBefore);
}

}  // namespace
}  // namespace canvaro::commands
