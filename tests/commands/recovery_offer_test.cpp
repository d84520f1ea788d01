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
#include "core/editor.h"
#include "kit/cp437.h"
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
  explicit Offered(const std::string& name = "PIC.ANS") : dir(), file(dir.Write(name, "on disk")) {}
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
  EXPECT_NE(screen.find("O, Esc   open PIC.ANS"), std::string::npos) << screen;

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
  EXPECT_NE(question.find("Esc      leave it"), std::string::npos) << question;
  EXPECT_EQ(question.find("O, Esc"), std::string::npos) << question;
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

// The text inside the boxes on a screen: for each row with two double
// frame lines, what lies between its first and its last.
std::vector<std::string> BoxRows(const std::string& screen) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end = screen.find('\n'); end != std::string::npos; start = end + 1, end = screen.find('\n', start)) {
    const std::string row = screen.substr(start, end - start);
    const std::size_t left = row.find('\xBA'), right = row.rfind('\xBA');
    if (left != std::string::npos && right > left) rows.push_back(row.substr(left + 1, right - left - 1));
  }
  return rows;
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether a box row shows `before`, the name and `after` whole: the name
// whole when it fits, else its start and its end around "..."; and a blank
// cell still between the text and the right frame.
::testing::AssertionResult ShowsLine(const std::vector<std::string>& rows, const std::string& before,
                                     const std::string& shownName, const std::string& after) {
  const std::size_t ends = std::min<std::size_t>(shownName.size(), 4);
  for (const std::string& row : rows) {
    const std::string text = TrimmedRight(row);
    const std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos || !text.substr(from).starts_with(before + shownName.substr(0, ends))) continue;
    if (!text.ends_with(shownName.substr(shownName.size() - ends) + after)) continue;
    if (text.size() >= row.size()) return ::testing::AssertionFailure() << "runs into the frame: " << row;
    const std::string whole = before + shownName + after;
    if (text.substr(from) != whole && text.find("...") == std::string::npos)
      return ::testing::AssertionFailure() << "not the whole name, nor shortened: " << row;
    return ::testing::AssertionSuccess();
  }
  std::string all;
  for (const std::string& row : rows) all += "|" + row + "|\n";
  return ::testing::AssertionFailure() << "no row shows " << before << "NAME" << after << " whole in\n" << all;
}

// "2024-05-01 12:00:00"
constexpr std::size_t kDateTimeWidth = 19;

struct LongNameCase {
  const char* name;
  std::string file;
};

// Every line of the boxes asking about recovery files shows its keys and
// names whole (the names as the title row shows them: one cell to a
// character, shortened in the middle when too long), for names of any
// length up to the longest a directory takes, and UTF-8 ones.
TEST(RecoveryOffer, EveryLineOfTheBoxesFits) {
  const LongNameCase cases[] = {
      {"a short name", "PIC.ANS"},
      {"a corpus name", "Members01.ans"},
      {"a name of 255 bytes", std::string(251, 'm') + ".ans"},
      {"UTF-8", "Mitglieder \xC3\x9C" "bersicht \xE2\x98\xBA.ans"},
      {"UTF-8 of 254 bytes", [] {
         std::string name;
         for (int i = 0; i < 125; ++i) name += "\xC3\x9C";
         return name + ".ans";
       }()},
  };
  for (const LongNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Offered o(c.file);
    const std::string shown = kit::NameGlyphs(c.file);
    platform::Dos dos;
    const RecoveryPlace place = RecoveryPlaces(dos, o.file).front();
    const std::string older = kit::NameGlyphs(core::LastPathPart(RecoveryPath(place, 0)));
    const std::string newer = kit::NameGlyphs(core::LastPathPart(RecoveryPath(place, 1)));
    o.dir.Write(core::LastPathPart(RecoveryPath(place, 0)), RecoveryBytes("older"));
    o.dir.Write(core::LastPathPart(RecoveryPath(place, 1)), RecoveryBytes("newer"));
    SetModified(RecoveryPath(place, 0), std::chrono::hours(2));
    SetModified(o.file, std::chrono::hours(1));

    const std::vector<std::string> rows = BoxRows(o.ScreenAtTheQuestion());
    EXPECT_TRUE(ShowsLine(rows, "Work on ", shown, ""));
    EXPECT_TRUE(ShowsLine(rows, "was kept when an earlier session ended.", "", ""));
    EXPECT_TRUE(ShowsLine(rows, "R        recover it", "", ""));
    EXPECT_TRUE(ShowsLine(rows, "D        delete it and open ", shown, ""));
    EXPECT_TRUE(ShowsLine(rows, "O, Esc   open ", shown, ""));
    // The list: the date and time, the recovery file's name, and for the
    // older one what it is older than.
    std::vector<std::string> entries;
    for (const std::string& row : rows) {
      const std::size_t date = row.find_first_not_of(' ');
      if (date == std::string::npos || !row.substr(date).starts_with("20")) continue;
      entries.push_back(std::string(date + kDateTimeWidth, ' ') + row.substr(date + kDateTimeWidth));
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(ShowsLine({entries[0]}, "", newer, ""));
    const std::string olderText = TrimmedRight(entries[1]);
    EXPECT_LT(olderText.size(), entries[1].size()) << entries[1];
    EXPECT_TRUE(olderText.find("  " + older.substr(0, 4)) != std::string::npos) << entries[1];
    EXPECT_TRUE(olderText.find("  (older than " + shown.substr(0, 4)) != std::string::npos) << entries[1];
    EXPECT_TRUE(olderText.ends_with(shown.substr(shown.size() - 4) + ")")) << entries[1];

    // Recovered, the title row names the file in the same way.
    o.Start({'r'}, c.file);
    ASSERT_FALSE(o.startEnd.has_value());
    const std::string title = TrimmedRight(o.h->ScreenRowText(1));
    const std::size_t at = title.find("Recovered ");
    ASSERT_NE(at, std::string::npos) << title;
    EXPECT_TRUE(ShowsLine({title.substr(at) + " "}, "Recovered ", shown, ""));

    // A file whose name another Canvaro holds, and a file not there.
    o.h.reset();
    platform::SessionLock other;
    ASSERT_EQ(other.Acquire(LockPathOf(RecoveryPath(place, 2))), platform::SessionLock::Outcome::Held);
    const std::vector<std::string> inUse = BoxRows(o.ScreenAtTheQuestion());
    EXPECT_TRUE(ShowsLine(inUse, "", shown, " is being edited by another Canvaro (process " +
                                                std::to_string(getpid()) + ")"));
    EXPECT_TRUE(ShowsLine(inUse, "O open anyway   Q quit", "", ""));
    other.Remove();
    fs::remove(o.file);
    const std::vector<std::string> missing = BoxRows(o.ScreenAtTheQuestion());
    EXPECT_TRUE(ShowsLine(missing, "Work on ", shown, ""));
    EXPECT_TRUE(ShowsLine(missing, "R        recover it", "", ""));
    EXPECT_TRUE(ShowsLine(missing, "D        delete it", "", ""));
    EXPECT_TRUE(ShowsLine(missing, "Esc      leave it", "", ""));
  }
}

}  // namespace
}  // namespace canvaro::commands
