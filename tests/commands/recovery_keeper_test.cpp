// Keeping the recovery file current, on the headless editor with its fake
// clock and the real worker thread: when a write is due, what it holds,
// when the file goes again, what a failed write leaves, and how the
// session's recovery name follows its file and is owned.

#include "commands/recovery_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "commands/save.h"
#include "core/history.h"
#include "platform/session_lock.h"
#include "screenfiles/binary_screen.h"
#include "support/editor_harness.h"
#include "support/test_support.h"

namespace canvaro::commands {
namespace {

using test::EditorHarness;
using test::RecoveryFileText;
using test::WithRecovery;
namespace key = kit::key;
namespace fs = std::filesystem;

constexpr kit::KeyWord kCtrlY = 0x0019;  // clears a prompt's field

// The first row of a recovery file, without its trailing spaces.
std::string FirstRow(const std::string& path) {
  const std::string text = RecoveryFileText(path).value_or("(not a recovery file)");
  return text.substr(0, text.find('\n'));
}

// The cells a recovery file holds (none when it is no binary screen).
std::vector<kit::Cell> RecoveredCells(const std::string& path) {
  const std::string bytes = test::ReadWholeFile(path);
  const std::optional<screenfiles::BinaryScreen> back = screenfiles::ReadBinaryScreen(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), false);
  return back ? back->cells : std::vector<kit::Cell>{};
}

// A started editor on a new file (untitled.ans in its own directory) that
// keeps its recovery file current.
struct Keeping {
  explicit Keeping(test::EditorHarnessOptions options = WithRecovery()) : h(std::move(options)) {
    EXPECT_FALSE(h.Start().has_value());
  }
  RecoveryKeeper& keeper() { return *h.keeper; }
  std::string File() const { return h.PathOf("untitled.ans.save"); }
  // Does what the edit loop does while no key comes, once the write is due.
  void WriteWhenDue() {
    ASSERT_EQ(keeper().IdleWaitMs(), 0);
    keeper().OnIdle();
    keeper().WaitForWorker();
  }
  // Types, lets the second pass and writes.
  void TypeAndWrite(std::string_view text) {
    h.TypeAndRun(text);
    h.clock.Advance(1000);
    WriteWhenDue();
  }
  EditorHarness h;
};

TEST(RecoveryKeeper, DueOneSecondAfterTheFirstChangeItDoesNotHold) {
  Keeping k;
  EXPECT_EQ(k.keeper().IdleWaitMs(), -1) << "nothing unsaved, nothing to wait for";
  ASSERT_EQ(k.keeper().Path(), k.File());
  EXPECT_TRUE(fs::exists(k.File() + ".lock")) << "the name is the session's from the start";
  k.h.TypeAndRun("a");
  EXPECT_EQ(k.keeper().IdleWaitMs(), 1000);
  k.h.clock.Advance(999);
  EXPECT_EQ(k.keeper().IdleWaitMs(), 1);
  EXPECT_FALSE(fs::exists(k.File()));
  k.h.clock.Advance(1);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  EXPECT_EQ(FirstRow(k.File()), "a");
  EXPECT_EQ(test::ModeOf(k.File()), 0600u);
  EXPECT_EQ(k.keeper().IdleWaitMs(), -1) << "the file holds every change";

  // Later changes: due a second after the first of them.
  k.h.clock.Advance(5000);
  k.h.TypeAndRun("b");
  k.h.clock.Advance(400);
  k.h.TypeAndRun("c");
  EXPECT_EQ(k.keeper().IdleWaitMs(), 600);
  k.h.clock.Advance(600);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  EXPECT_EQ(FirstRow(k.File()), "abc");
}

// Fifty changing commands make a write due at once, but never more than one
// write a second.
TEST(RecoveryKeeper, FiftyChangesMakeItDueAtOnceAtMostOnceASecond) {
  Keeping k;
  k.h.TypeAndRun(std::string(49, 'x'));
  EXPECT_EQ(k.keeper().IdleWaitMs(), 1000);
  // The edit loop writes it at the first moment no key is waiting.
  k.h.TypeAndRun("y");
  k.keeper().WaitForWorker();
  EXPECT_EQ(FirstRow(k.File()), std::string(49, 'x') + "y");

  k.h.clock.Advance(10);
  k.h.TypeAndRun(std::string(60, 'z'));
  EXPECT_EQ(k.keeper().IdleWaitMs(), 990);
  // Commands that change nothing are not changes.
  Keeping quiet;
  quiet.h.Press(std::initializer_list<kit::KeyWord>{key::kRight, key::kLeft, key::kDown, key::kUp, key::kHome});
  EXPECT_EQ(quiet.keeper().IdleWaitMs(), -1);
}

// With nothing unsaved the file has nothing to keep: undoing back to the
// saved state, or saving the picture whole, removes it; a clean end removes
// it and the lock file.
TEST(RecoveryKeeper, GoesWhenNothingIsUnsaved) {
  Keeping k;
  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("ab"));
  ASSERT_TRUE(fs::exists(k.File()));
  k.h.Press({key::kAltBackspace});
  k.keeper().WaitForWorker();
  EXPECT_FALSE(k.h.editor.HasUnsavedChanges());
  EXPECT_FALSE(fs::exists(k.File())) << "undone to the saved state";

  k.h.Press({key::kF12});  // redo: unsaved again
  k.h.clock.Advance(1000);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  ASSERT_TRUE(fs::exists(k.File()));
  // Saved whole as the save command does.
  k.h.editor.MarkSaved();
  k.keeper().Update();
  k.keeper().WaitForWorker();
  EXPECT_FALSE(fs::exists(k.File())) << "saved whole";

  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("c"));
  ASSERT_TRUE(fs::exists(k.File()));
  EXPECT_EQ(k.h.Shutdown(), 0);
  EXPECT_FALSE(fs::exists(k.File()));
  EXPECT_FALSE(fs::exists(k.File() + ".lock"));
}

// Writes go through a DOS whose writes meet a full disk while `full` is
// set (the bytes really go to /dev/full, so the failure is the system's).
class FullDiskDos : public platform::Dos {
 public:
  bool full = false;
  int Write(platform::Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (!full) return Dos::Write(h, buffer, count, put);
    const int devFull = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int err = Dos::Write(devFull, buffer, count, put);
    close(devFull);
    return err;
  }
};

TEST(RecoveryKeeper, AFailedWriteKeepsThePreviousFileSaysSoOnceAndTriesAgain) {
  auto dos = std::make_unique<FullDiskDos>();
  FullDiskDos& disk = *dos;
  test::EditorHarnessOptions options = WithRecovery();
  options.recoveryDos = std::move(dos);
  Keeping k(std::move(options));
  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("a"));
  const std::string first = test::ReadWholeFile(k.File());

  disk.full = true;
  k.h.TypeAndRun("b");
  k.h.clock.Advance(1000);
  k.h.backend.ResetBeeps();
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  k.keeper().IdleWaitMs();  // the edit loop looks at the outcome
  k.keeper().OnIdle();
  EXPECT_EQ(test::ReadWholeFile(k.File()), first) << "the previous file as it was";
  EXPECT_NE(k.h.ScreenRowText(1).find("Recovery file not saved: disk full"), std::string::npos)
      << k.h.ScreenRowText(1);
  EXPECT_EQ(k.h.Beeps(), 1);
  for (const auto& entry : fs::directory_iterator(k.h.dir))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "no temporary file is left";

  // Tried again at the next due time; said only once.
  k.h.Press({key::kRight});
  EXPECT_EQ(k.keeper().IdleWaitMs(), 1000) << "due again a second after the failed write";
  k.h.clock.Advance(1000);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  k.keeper().OnIdle();
  EXPECT_EQ(k.h.Beeps(), 1);
  EXPECT_EQ(k.h.ScreenRowText(1).find("Recovery file not saved"), std::string::npos);

  disk.full = false;
  k.h.clock.Advance(1000);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  EXPECT_EQ(FirstRow(k.File()), "ab");
}

// The session's recovery name follows the current file: after a load of
// another file the old recovery file and its lock go and the new name is
// the session's.
TEST(RecoveryKeeper, TheNameFollowsALoad) {
  Keeping k;
  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("work"));
  ASSERT_TRUE(fs::exists(k.File()));
  test::TempDir other;
  const std::string next = other.Write("next.ans", "next");
  k.h.Keys({key::Alt('L'), kCtrlY});
  k.h.Type(next);
  k.h.Keys({key::kEnter, 'y'});
  k.h.Run();
  k.keeper().WaitForWorker();
  EXPECT_EQ(k.h.EditRowText(1, 1, 4), "next");
  EXPECT_FALSE(fs::exists(k.File()));
  EXPECT_FALSE(fs::exists(k.File() + ".lock"));
  EXPECT_EQ(k.keeper().Path(), next + ".save");
  EXPECT_TRUE(fs::exists(next + ".save.lock"));

  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("!"));
  EXPECT_EQ(FirstRow(next + ".save"), "!ext");
}

// A name another session holds, a file in its place, or a lock file that
// is a planted link: the next number is taken, and nothing is written
// through the link.
TEST(RecoveryKeeper, TakesTheFirstNameNoOtherFileOrSessionTakes) {
  test::EditorHarness probe;
  const std::string dir = probe.dir;
  platform::SessionLock held;
  ASSERT_EQ(held.Acquire(dir + "/pic.ans.save.lock"), platform::SessionLock::Outcome::Held);
  test::TempDir elsewhere;
  const std::string victim = elsewhere.Write("victim", "not a lock");
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/pic.ans.save.1.lock").c_str()), 0);
  probe.temp.Write("pic.ans.save.2", "kept from before");

  test::EditorHarnessOptions options = WithRecovery();
  options.args = std::vector<std::string>{dir + "/pic.ans"};
  test::EditorHarness h(std::move(options));
  h.Keys({'o', key::kEsc});  // the name is held: open anyway; keep the older file
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.keeper->Path(), dir + "/pic.ans.save.3");
  EXPECT_EQ(test::ReadWholeFile(victim), "not a lock");
  EXPECT_TRUE(fs::is_symlink(dir + "/pic.ans.save.1.lock"));
}

// The work goes into the file the way the last finished command left it,
// cell for cell: bytes a terminal would act on, iCE colours, the record.
TEST(RecoveryKeeper, TheFileHoldsEveryCellTheFlagAndTheRecord) {
  Keeping k;
  k.h.SetEditCell(1, 2, {0x0C, 0x1B});
  k.h.SetEditCell(80, 23, {0x1B, 0x1A});
  screenfiles::SauceRecord record = screenfiles::NewSauceRecord("20260101");
  record.SetTitle("Kept title");
  record.comments = {std::string("one comment").append(53, ' ')};
  k.h.editor.SetSauce(record);
  k.h.editor.SetIceColours(true);
  ASSERT_NO_FATAL_FAILURE(k.TypeAndWrite("Kept"));
  const std::string bytes = test::ReadWholeFile(k.File());
  const std::optional<screenfiles::BinaryScreen> back = screenfiles::ReadBinaryScreen(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), false);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->cells, k.h.editor.PictureCells());
  EXPECT_EQ(back->Rows(), static_cast<std::size_t>(core::kEditRows));
  EXPECT_TRUE(back->iceColours);
  ASSERT_TRUE(back->sauce.has_value());
  EXPECT_EQ(back->sauce->Title(), "Kept title");
  EXPECT_EQ(back->sauce->comments, record.comments);
}

// A command cut short (as a termination or hang-up cuts it; here the keys
// run out) writes a recovery file only when the picture as the last
// finished command left it is unsaved: the highlight of a marking or the
// area of a drag is no change, and what the command began from is what is
// kept.
TEST(RecoveryKeeper, ACommandCutShortWritesOnlyARealChange) {
  struct Case {
    const char* name;
    std::initializer_list<kit::KeyWord> keys;
  };
  const Case cases[] = {
      {"copy marked", {key::Alt('c'), key::kEnter, key::kDown, key::kDown, key::kRight}},
      {"move dragged", {key::Alt('m'), key::kEnter, key::kRight, key::kRight, key::kEnter, key::kDown, key::kDown}},
      {"clear marked", {key::Alt('z'), key::kEnter, key::kDown, key::kDown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Keeping k;
      ASSERT_EQ(k.h.Press(c.keys).end, test::RunEnd::InputExhausted);
      EXPECT_FALSE(k.h.editor.FinishedPictureUnsaved());
      EXPECT_FALSE(k.keeper().EndWithoutAsking().has_value());
      EXPECT_FALSE(fs::exists(k.File()));
      EXPECT_FALSE(fs::exists(k.File() + ".lock"));
    }
    {
      Keeping k;
      k.h.TypeAndRun("ab");
      k.h.Press({key::kHome});
      const std::vector<kit::Cell> typed = k.h.editor.PictureCells();
      ASSERT_EQ(k.h.Press(c.keys).end, test::RunEnd::InputExhausted);
      EXPECT_TRUE(k.h.editor.FinishedPictureUnsaved());
      const std::optional<RecoveryResult> kept = k.keeper().EndWithoutAsking();
      ASSERT_TRUE(kept.has_value());
      ASSERT_EQ(kept->file, k.File());
      EXPECT_EQ(RecoveredCells(k.File()), typed);
    }
  }
}

// A save inside the command cut short (from the fast menu, say) put the
// picture in its file: nothing is left to keep.
TEST(RecoveryKeeper, ACommandCutShortAfterASaveInsideItWritesNothing) {
  Keeping k;
  k.h.TypeAndRun("ab");
  k.h.editor.BeginCommand();
  k.h.editor.MarkSaved();
  k.h.SetEditCell(1, 1, {'a', 0x60});  // a highlight shown after the save
  k.h.editor.EndCutShortCommand();
  EXPECT_FALSE(k.h.editor.FinishedPictureUnsaved());
  EXPECT_FALSE(k.keeper().EndWithoutAsking().has_value());
  EXPECT_FALSE(fs::exists(k.File()));
}

// The writes while a command waits for keys (a marking's highlight, a drag,
// a dialog over the picture) hold the picture as it was before the
// command: none at all when that had nothing unsaved, and the change before
// it when it had.
TEST(RecoveryKeeper, WritesInsideACommandHoldThePictureBeforeIt) {
  {
    Keeping k;
    k.h.editor.BeginCommand();
    k.h.SetEditCell(1, 1, {' ', 0x60});
    k.h.clock.Advance(60000);
    EXPECT_EQ(k.keeper().IdleWaitMs(), -1);
    k.keeper().OnIdle();
    k.keeper().WaitForWorker();
    EXPECT_FALSE(fs::exists(k.File()));
    k.h.editor.EndCutShortCommand();
  }
  Keeping k;
  k.h.TypeAndRun("ab");
  const std::vector<kit::Cell> typed = k.h.editor.PictureCells();
  k.h.editor.BeginCommand();
  for (int col = 1; col <= 5; ++col) k.h.SetEditCell(col, 1, {'#', 0x60});
  k.h.clock.Advance(1000);
  ASSERT_NO_FATAL_FAILURE(k.WriteWhenDue());
  EXPECT_EQ(RecoveredCells(k.File()), typed);
  EXPECT_EQ(k.keeper().IdleWaitMs(), -1) << "the file holds the picture before the command";
  k.h.editor.EndCutShortCommand();
}

// Long names: a last part too long for the suffixes is shortened (never
// inside a UTF-8 character), so the recovery name still fits.
TEST(RecoveryKeeper, ALongNameIsShortenedToFit) {
  test::EditorHarness probe;
  // 251 bytes, with an "é" across the place where the cut would fall.
  const std::string longPart = std::string(185, 'n') + "\xC3\xA9" + std::string(60, 'm') + ".ans";
  ASSERT_EQ(longPart.size(), 251u);
  test::EditorHarnessOptions options = WithRecovery();
  options.args = std::vector<std::string>{probe.dir + "/" + longPart};
  test::EditorHarness h(std::move(options));
  ASSERT_FALSE(h.Start().has_value());
  ASSERT_TRUE(h.keeper->Path().has_value());
  const std::string name = fs::path(*h.keeper->Path()).filename().string();
  EXPECT_EQ(name, std::string(185, 'n') + ".save");
  h.TypeAndRun("x");
  const RecoveryResult result = h.keeper->WriteFinal();
  ASSERT_TRUE(result.file.has_value());
  EXPECT_EQ(FirstRow(*result.file), "x");
}

}  // namespace
}  // namespace canvaro::commands
