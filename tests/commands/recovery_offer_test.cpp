// Offering the work of an earlier session back when its file is opened, on
// the headless editor: recover, open, delete, Esc; newest first and "older
// than"; a file another Canvaro holds; other users' files; the leftovers of
// killed sessions; and the same through Alt-L.

#include "commands/recovery_offer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/recovery_file.h"
#include "kit/headless_backend.h"
#include "platform/session_lock.h"
#include "screenfiles/binary_screen.h"
#include "support/editor_harness.h"

namespace canvaro::commands {
namespace {

using test::EditorHarness;
using test::WithRecovery;
namespace key = kit::key;
namespace fs = std::filesystem;

constexpr kit::KeyWord kCtrlY = 0x0019;  // clears a prompt's field

// A recovery file holding `text` at the start of row 1, in the binary form.
std::string RecoveryBytes(const std::string& text, bool ice = false) {
  std::vector<kit::Cell> cells(static_cast<std::size_t>(core::kEditCols * core::kEditRows), kit::Cell{' ', 0x07});
  for (std::size_t i = 0; i < text.size(); ++i) cells[i] = kit::Cell{static_cast<std::uint8_t>(text[i]), 0x1E};
  return screenfiles::EncodeBinaryScreenFile(cells, ice, std::nullopt);
}

void SetModified(const std::string& path, std::chrono::seconds ago) {
  const auto when = fs::file_time_type::clock::now() - ago;
  fs::last_write_time(path, when);
}

// An editor started on PIC.ANS ("on disk") with recovery files beside it;
// the keys answer the questions asked at the start.
struct Offered {
  Offered() : dir(), file(dir.Write("PIC.ANS", "on disk")) {}
  void Start(const std::vector<kit::KeyWord>& keys, const std::string& name = "PIC.ANS") {
    test::EditorHarnessOptions options = WithRecovery();
    options.args = std::vector<std::string>{Path(name)};
    h.reset();
    h = std::make_unique<EditorHarness>(std::move(options));
    for (const kit::KeyWord k : keys) h->Key(k);
    startEnd = h->Start();
  }
  // Starts with no answer queued and returns the screen while the first
  // question waits.
  std::string ScreenAtTheQuestion() {
    test::EditorHarnessOptions options = WithRecovery();
    options.args = std::vector<std::string>{file};
    h.reset();
    h = std::make_unique<EditorHarness>(std::move(options));
    EXPECT_THROW(h->Start(), kit::HeadlessInputExhausted);
    std::string screen;
    // As the kit last showed it, before the box went with the exception.
    for (int row = 1; row <= kit::kScreenHeight; ++row) {
      for (int col = 1; col <= kit::kScreenWidth; ++col)
        screen += static_cast<char>(h->backend.PresentedCell(col, row).ch);
      screen += "\n";
    }
    return screen;
  }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  std::string Row1() const { return h->EditRowText(1, 1, 12); }

  test::TempDir dir;
  std::string file;
  std::unique_ptr<EditorHarness> h;
  std::optional<int> startEnd;
};

struct AnswerCase {
  const char* name;
  std::vector<kit::KeyWord> keys;
  std::string picture;     // row 1 afterwards
  bool unsaved;            // the picture counts as unsaved
  bool kept;               // PIC.ANS.save is still there
  std::string sessionFile;  // the session's recovery name afterwards
};

// R recovers the chosen file (the picture is its, unsaved, and the file is
// the session's own now), O and Esc open the file and keep it, D deletes it
// and opens the file.
TEST(RecoveryOffer, TheAnswers) {
  const AnswerCase cases[] = {
      {"R recovers", {'r'}, "kept work   ", true, true, "PIC.ANS.save"},
      {"Enter recovers", {key::kEnter}, "kept work   ", true, true, "PIC.ANS.save"},
      {"O opens and keeps", {'O'}, "on disk     ", false, true, "PIC.ANS.save.1"},
      {"Esc opens and keeps", {key::kEsc}, "on disk     ", false, true, "PIC.ANS.save.1"},
      {"D deletes", {'d'}, "on disk     ", false, false, "PIC.ANS.save"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Offered o;
    o.dir.Write("PIC.ANS.save", RecoveryBytes("kept work"));
    o.Start(c.keys);
    ASSERT_FALSE(o.startEnd.has_value());
    EXPECT_EQ(o.Row1(), c.picture);
    EXPECT_EQ(o.h->editor.CurrentFileName(), o.file);
    EXPECT_EQ(o.h->editor.HasUnsavedChanges(), c.unsaved);
    EXPECT_EQ(fs::exists(o.Path("PIC.ANS.save")), c.kept);
    EXPECT_EQ(o.h->keeper->Path(), o.Path(c.sessionFile));
    EXPECT_EQ(test::ReadWholeFile(o.file), "on disk");
  }
}

// The recovered picture is one undo step after the load of the file.
TEST(RecoveryOffer, UndoGoesBackToTheFileAsOnDisk) {
  Offered o;
  o.dir.Write("PIC.ANS.save", RecoveryBytes("kept work", true));
  o.Start({'r'});
  ASSERT_FALSE(o.startEnd.has_value());
  EXPECT_TRUE(o.h->editor.IceColours());
  EXPECT_NE(o.h->ScreenRowText(1).find("Recovered PIC.ANS"), std::string::npos) << o.h->ScreenRowText(1);
  o.h->Press({key::kAltBackspace});
  EXPECT_EQ(o.Row1(), "on disk     ");
  EXPECT_FALSE(o.h->editor.HasUnsavedChanges());
  EXPECT_FALSE(o.h->editor.IceColours());
  o.h->Press({key::kF12});
  EXPECT_EQ(o.Row1(), "kept work   ");
}

// Every recovery file in one list, newest first, with its date and time;
// one older than the file says so. A file that does not exist offers only
// recover and delete.
TEST(RecoveryOffer, OneListNewestFirstOlderOnesSaySo) {
  Offered o;
  o.dir.Write("PIC.ANS.save", RecoveryBytes("oldest"));
  o.dir.Write("PIC.ANS.save.1", RecoveryBytes("newest"));
  SetModified(o.Path("PIC.ANS.save"), std::chrono::hours(2));
  SetModified(o.file, std::chrono::hours(1));
  const std::string screen = o.ScreenAtTheQuestion();
  const std::size_t newest = screen.find("PIC.ANS.save.1");
  const std::size_t oldest = screen.find("PIC.ANS.save  (older than PIC.ANS)");
  ASSERT_NE(newest, std::string::npos) << screen;
  ASSERT_NE(oldest, std::string::npos) << screen;
  EXPECT_LT(newest, oldest);
  EXPECT_EQ(screen.find("PIC.ANS.save.1  (older"), std::string::npos);
  EXPECT_NE(screen.find("O, Esc open PIC.ANS"), std::string::npos) << screen;

  // The second entry chosen with the arrow key.
  Offered second;
  second.dir.Write("PIC.ANS.save", RecoveryBytes("oldest"));
  second.dir.Write("PIC.ANS.save.1", RecoveryBytes("newest"));
  SetModified(second.Path("PIC.ANS.save"), std::chrono::hours(2));
  second.Start({key::kDown, 'r'});
  EXPECT_EQ(second.Row1(), "oldest      ");

  Offered missing;
  missing.dir.Write("PIC.ANS.save", RecoveryBytes("kept"));
  fs::remove(missing.file);
  const std::string question = missing.ScreenAtTheQuestion();
  EXPECT_NE(question.find("R recover it   D delete it   Esc leave it"), std::string::npos) << question;
  missing.Start({'o', key::kEsc});
  ASSERT_FALSE(missing.startEnd.has_value());
  EXPECT_EQ(missing.Row1(), std::string(12, ' ')) << "O is no answer when the file does not exist";
  EXPECT_TRUE(fs::exists(missing.Path("PIC.ANS.save")));
}

// A name a live Canvaro holds is asked about first: Q ends the start with
// nothing changed, O opens the file under a recovery name of its own.
TEST(RecoveryOffer, AFileAnotherCanvaroEdits) {
  Offered o;
  platform::SessionLock other;
  ASSERT_EQ(other.Acquire(o.Path("PIC.ANS.save.lock")), platform::SessionLock::Outcome::Held);
  const std::string screen = o.ScreenAtTheQuestion();
  EXPECT_NE(screen.find("PIC.ANS is being edited by another Canvaro (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << screen;
  o.h.reset();
  o.Start({'x', 'q'});
  EXPECT_EQ(o.startEnd, 0);
  EXPECT_EQ(o.h->Beeps(), 1) << "another key beeps";
  o.h.reset();
  o.Start({'O'});
  ASSERT_FALSE(o.startEnd.has_value());
  EXPECT_EQ(o.Row1(), "on disk     ");
  EXPECT_EQ(o.h->keeper->Path(), o.Path("PIC.ANS.save.1"));
}

// Another user's recovery file is not offered (nor touched); the title row
// says whose it is.
TEST(RecoveryOffer, OtherUsersFilesAreNotOffered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  Offered o;
  const std::string theirs = o.dir.Write("PIC.ANS.save", RecoveryBytes("theirs"));
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  o.Start({});
  ASSERT_FALSE(o.startEnd.has_value());
  EXPECT_EQ(o.Row1(), "on disk     ");
  const std::string owner = o.h->dos.UserName(65534);
  EXPECT_NE(o.h->ScreenRowText(1).find("Recovery file of " + owner + " not offered"), std::string::npos)
      << o.h->ScreenRowText(1);
  EXPECT_TRUE(fs::exists(theirs));
}

// What killed sessions left (temporary files of a write cut short, lock
// files nobody holds) goes at the next start; only the user's own, and only
// of names no live session holds.
TEST(RecoveryOffer, LeftoversOfKilledSessionsGo) {
  Offered o;
  o.dir.Write(".PIC.ANS.save.0123abcd.tmp", "half written");
  o.dir.Write("PIC.ANS.save.3.lock", "4242 gone\n");
  o.dir.Write(".PIC.ANS.save.99.notmine.tmp", "not a name of ours");
  o.dir.Write(".OTHER.ANS.save.0123abcd.tmp", "another file's");
  platform::SessionLock live;
  ASSERT_EQ(live.Acquire(o.Path("PIC.ANS.save.4.lock")), platform::SessionLock::Outcome::Held);
  o.dir.Write(".PIC.ANS.save.4.deadbeef.tmp", "a live writer's");
  o.Start({'o'});
  ASSERT_FALSE(o.startEnd.has_value());
  EXPECT_FALSE(fs::exists(o.Path(".PIC.ANS.save.0123abcd.tmp")));
  EXPECT_FALSE(fs::exists(o.Path("PIC.ANS.save.3.lock")));
  EXPECT_TRUE(fs::exists(o.Path(".PIC.ANS.save.99.notmine.tmp")));
  EXPECT_TRUE(fs::exists(o.Path(".OTHER.ANS.save.0123abcd.tmp")));
  EXPECT_TRUE(fs::exists(o.Path(".PIC.ANS.save.4.deadbeef.tmp")));
}

struct LeftWriteCase {
  const char* name;
  bool oldFile;          // PIC.ANS.save is there, holding "old"
  std::string leftover;  // what the killed writer's temporary file holds
  bool olderThanTheFile;
  std::string after;     // what PIC.ANS.save holds afterwards ("" for none)
};

// A session killed while it flushed its new recovery file leaves the new
// file whole beside the old one: the next start puts it in place. One cut
// short, one whose check value disagrees, or one older than the recovery
// file is not whole work, and goes.
TEST(RecoveryOffer, AWriteKilledWhileFlushingIsPutInPlace) {
  const std::string whole = RecoveryBytes("newer work");
  std::string flipped = whole;
  flipped[3] ^= 0x40;
  const LeftWriteCase cases[] = {
      {"whole, over the old file", true, whole, false, whole},
      {"whole, the first write", false, whole, false, whole},
      {"cut short", true, whole.substr(0, whole.size() - 1), false, RecoveryBytes("old")},
      {"a byte changed", true, flipped, false, RecoveryBytes("old")},
      {"older than the recovery file", true, whole, true, RecoveryBytes("old")},
      {"cut short, the first write", false, whole.substr(0, 500), false, ""},
  };
  for (const LeftWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    platform::Dos dos;
    dir.Write("PIC.ANS", "on disk");
    if (c.oldFile) dir.Write("PIC.ANS.save", RecoveryBytes("old"));
    const std::string leftover = dir.Write(".PIC.ANS.save.5eed1e55.tmp", c.leftover);
    if (c.olderThanTheFile) SetModified(leftover, std::chrono::hours(1));
    const RecoveryFindings findings = FindRecoveryFiles(dos, dir.Path("PIC.ANS"), std::nullopt);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(dir.Path("PIC.ANS.save.lock")));
    if (c.after.empty()) {
      EXPECT_FALSE(fs::exists(dir.Path("PIC.ANS.save")));
      EXPECT_TRUE(findings.offered.empty());
      continue;
    }
    EXPECT_EQ(test::ReadWholeFile(dir.Path("PIC.ANS.save")), c.after);
    ASSERT_EQ(findings.offered.size(), 1u);
    EXPECT_EQ(findings.offered[0].path, dir.Path("PIC.ANS.save"));
  }
}

// Through Alt-L: the box comes before the picture changes (after the
// unsaved-changes question the load goes on), and the recovered picture is
// a step after the load, which is a step after what was there.
TEST(RecoveryOffer, ThroughTheLoadCommand) {
  Offered o;
  o.dir.Write("PIC.ANS.save", RecoveryBytes("kept work"));
  o.Start({}, "START.ANS");
  ASSERT_FALSE(o.startEnd.has_value());
  o.h->Type("before");
  o.h->Keys({key::Alt('L'), kCtrlY});
  o.h->Type(o.file);
  o.h->Keys({key::kEnter, 'r', 'y'});
  o.h->Run();
  EXPECT_EQ(o.Row1(), "kept work   ");
  EXPECT_EQ(o.h->editor.CurrentFileName(), o.file);
  EXPECT_TRUE(o.h->editor.HasUnsavedChanges());
  EXPECT_EQ(o.h->keeper->Path(), o.Path("PIC.ANS.save"));
  o.h->Press({key::kAltBackspace});
  EXPECT_EQ(o.Row1(), "on disk     ");
  o.h->Press({key::kAltBackspace});
  EXPECT_EQ(o.Row1(), "before      ");

  // Quit at the question about another Canvaro changes nothing.
  platform::SessionLock other;
  ASSERT_EQ(other.Acquire(o.Path("OTHER.ANS.save.lock")), platform::SessionLock::Outcome::Held);
  o.dir.Write("OTHER.ANS", "other");
  o.h->Keys({key::Alt('L'), kCtrlY});
  o.h->Type(o.Path("OTHER.ANS"));
  o.h->Keys({key::kEnter, 'q'});
  o.h->Run();
  EXPECT_EQ(o.Row1(), "before      ");
  EXPECT_EQ(o.h->editor.CurrentFileName(), o.Path("START.ANS"));
}

}  // namespace
}  // namespace canvaro::commands
