// The save command through the edit loop: the offered name, the name rules,
// the writer by extension, the overwrite question, the three-file save and
// every way of cancelling.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "commands/save.h"
#include "core/editor.h"
#include "platform/dos.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using test::EditorHarness;
using test::ReadWholeFile;
using test_rows::Visible;
namespace key = kit::key;

// Alt-S opens the save prompt. Ctrl-Y then empties the name field, so a typed name stands alone
// instead of being added to the offered one.
constexpr kit::KeyWord kAltS = 0x1F00;
constexpr kit::KeyWord kCtrlY = key::Ctrl('Y');

// Calls the name functions directly, without an editor. The offer drops the last extension of the
// last path part only: "/scr.d/pic.tar.ans" gives "/scr.d/pic.tar", and "/scr/", with nothing
// after the slash, comes back as it is.
TEST(SaveNames, SplitOfferAndTargets) {
  struct Case {
    std::string current;  // the current file name
    std::string offered;
  };
  const std::vector<Case> offers = {
      {"/scr/WELCOME.ANS", "/scr/WELCOME"},
      {"/bbs/*.A*", "/bbs/*"},
      {"/scr/pic", "/scr/pic"},
      {"/scr.d/pic.tar.ans", "/scr.d/pic.tar"},
      {"", ""},
      {"/scr/", "/scr/"},
  };
  for (const Case& c : offers) EXPECT_EQ(commands::OfferedSaveName(c.current), c.offered) << c.current;

  const auto T = ScreenFormat::Text;
  struct TargetCase {
    std::string typed;
    // Compared as a vector, so the order of the targets counts as well as their names and formats.
    std::vector<commands::SaveTarget> targets;
  };
  // Two rules meet here. With no dot in the last path part the name becomes three targets; with a
  // dot it stays one target under the name as typed, and an extension that names no other format
  // falls back to Text. "PIC." has a dot with nothing after it, so it is one Text file and not
  // three.
  const std::vector<TargetCase> cases = {
      {"PIC", {{"PIC.ASC", T}, {"PIC.ANS", ScreenFormat::Ansi}, {"PIC.AVT", ScreenFormat::Avatar}}},
      {"/SCR/PIC", {{"/SCR/PIC.ASC", T}, {"/SCR/PIC.ANS", ScreenFormat::Ansi}, {"/SCR/PIC.AVT", ScreenFormat::Avatar}}},
      {"PIC.ANS", {{"PIC.ANS", ScreenFormat::Ansi}}},
      {"PIC.AVT", {{"PIC.AVT", ScreenFormat::Avatar}}},
      {"PIC.PAS", {{"PIC.PAS", ScreenFormat::Source}}},
      {"PIC.INC", {{"PIC.INC", ScreenFormat::Source}}},
      {"PIC.TXT", {{"PIC.TXT", T}}},
      {"PIC.ASC", {{"PIC.ASC", T}}},
      {"PIC.BIN", {{"PIC.BIN", T}}},
      {"PIC.", {{"PIC.", T}}},
      // The whole extension counts: no DOS cut to three letters.
      {"PIC.ANSI", {{"PIC.ANSI", T}}},
      // The extension follows the last dot of the last path part, in any case.
      {"PIC.X.ANS", {{"PIC.X.ANS", ScreenFormat::Ansi}}},
      {"x.v2.ans", {{"x.v2.ans", ScreenFormat::Ansi}}},
      {"x.ans.png", {{"x.ans.png", T}}},
      {"pic.Avt", {{"pic.Avt", ScreenFormat::Avatar}}},
      {"pic.pas", {{"pic.pas", ScreenFormat::Source}}},
      // A dot in the directory is no extension.
      {"/DIR.X/PIC",
       {{"/DIR.X/PIC.ASC", T}, {"/DIR.X/PIC.ANS", ScreenFormat::Ansi}, {"/DIR.X/PIC.AVT", ScreenFormat::Avatar}}},
      // The three forms in small letters when the name has a small letter;
      // the directory does not count.
      {"pic", {{"pic.asc", T}, {"pic.ans", ScreenFormat::Ansi}, {"pic.avt", ScreenFormat::Avatar}}},
      {"Pic2", {{"Pic2.asc", T}, {"Pic2.ans", ScreenFormat::Ansi}, {"Pic2.avt", ScreenFormat::Avatar}}},
      {"/home/me/PIC_2", {{"/home/me/PIC_2.ASC", T}, {"/home/me/PIC_2.ANS", ScreenFormat::Ansi},
                          {"/home/me/PIC_2.AVT", ScreenFormat::Avatar}}},
      // The UTF-8 form in any case.
      {"PIC.UTF8ANS", {{"PIC.UTF8ANS", ScreenFormat::Utf8Ansi}}},
      {"/SCR/pic.Utf8Ans", {{"/SCR/pic.Utf8Ans", ScreenFormat::Utf8Ansi}}},
      {"PIC.UTF8", {{"PIC.UTF8", T}}},
  };
  for (const TargetCase& c : cases) EXPECT_EQ(commands::SaveTargets(c.typed), c.targets) << c.typed;

  // The slash stays with the directory and the dot with the extension, so joining the three parts
  // gives back the whole name: "/a.b/c/" + "NAME.EXT" + ".MORE".
  const commands::NameParts parts = commands::SplitName("/a.b/c/NAME.EXT.MORE");
  EXPECT_EQ(parts.directory, "/a.b/c/");
  EXPECT_EQ(parts.name, "NAME.EXT");
  EXPECT_EQ(parts.extension, ".MORE");
}

// A default result counts as a successful write; codeCells is the number of cells that act as
// codes in that file.
ScreenFileResult Written(std::size_t codeCells = 0) {
  ScreenFileResult result;
  result.codeCells = codeCells;
  return result;
}
ScreenFileResult Failed(int dosError, int systemError, bool dangling = false) {
  // Filled by position, so it depends on the order of the members. The DOS error goes in twice,
  // once for the result and once in the nested error, beside the errno value that lets the message
  // tell a full disk from a plain write fault.
  return {ScreenFileResult::Stage::NotCreated, dosError, {dosError, systemError, dangling}};
}

TEST(SaveMessages, WhatWasWrittenOrWhyNotInThirtyFiveColumns) {
  namespace e = platform::dos_error;
  struct Case {
    std::vector<std::string> files;
    std::vector<ScreenFileResult> results;
    std::string message;
  };
  // The limits are worked to the column. "Saved " takes 6 of 35, leaving 29 for a long name: 13
  // characters, three dots, 13 characters. "PIC.AVT not saved: the disk is full" is exactly 35 and
  // keeps its file name, while the links message would come to 43 with one and so starts with "Not
  // saved: ". A failure also takes precedence over a count of code cells.
  const std::vector<Case> cases = {
      {{"/scr/WELCOME.ANS"}, {Written()}, "Saved WELCOME.ANS"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Written(), Written(), Written()}, "Saved PIC.ASC, PIC.ANS, PIC.AVT"},
      // A longer name's three forms are told once.
      {{"/s/WELCOME1.asc", "/s/WELCOME1.ans", "/s/WELCOME1.avt"}, {Written(), Written(), Written()},
       "Saved WELCOME1.asc, .ans, .avt"},
      // A name too long for the row loses its middle, never its extension.
      {{"a-very-long-picture-name-for-the-board.ans"}, {Written()}, "Saved a-very-long-p...the-board.ans"},
      {{"a-very-long-picture-name.asc", "a-very-long-picture-name.ans", "a-very-long-picture-name.avt"},
       {Written(), Written(), Written()}, "Saved a-ver...-name.asc, .ans, .avt"},
      // Failures say why, in words.
      {{"/no/PIC.ANS"}, {Failed(e::kPathNotFound, ENOENT)}, "Not saved: no such directory"},
      {{"/ro/PIC.ANS"}, {Failed(e::kAccessDenied, EACCES)}, "Not saved: no permission"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Written(), Written(), Failed(e::kWriteFault, ENOSPC)},
       "PIC.AVT not saved: the disk is full"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"},
       {Failed(e::kPathNotFound, ENOENT), Failed(e::kPathNotFound, ENOENT), Failed(e::kPathNotFound, ENOENT)},
       "Not saved: no such directory"},
      {{"PIC.ANS"}, {Failed(e::kGeneralFailure, ENAMETOOLONG)}, "Not saved: name too long"},
      {{"PIC.ANS"}, {Failed(e::kGeneralFailure, ELOOP)}, "Not saved: too many levels of links"},
      {{"PIC.ANS"}, {Failed(e::kFileNotFound, ENOENT, true)}, "Not saved: link to a missing file"},
      {{"PIC.ANS"}, {Failed(e::kWriteFault, 0)}, "Not saved: write fault"},
      // Cells that act as codes in a file are told in place of the plain
      // message: the name shortened to make room, several files by their
      // number and the most in any one of them.
      {{"/s/PIC.ANS"}, {Written(3)}, "Saved PIC.ANS; 3 cells act as codes"},
      {{"/s/PIC.ANS"}, {Written(1)}, "Saved PIC.ANS; 1 cell acts as code"},
      {{"WELCOME.ANS"}, {Written(3)}, "Saved WE...NS; 3 cells act as codes"},
      {{"PIC.AVT"}, {Written(1840)}, "Saved ...T; 1840 cells act as codes"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Written(2), Written(2), Written(0)}, "Saved 3 files; 2 cells act as codes"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Written(0), Written(0), Written(1)}, "Saved 3 files; 1 cell acts as code"},
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Written(2), Written(2), Failed(e::kWriteFault, ENOSPC)},
       "PIC.AVT not saved: the disk is full"},
      // The reason first: a file name goes when the row has no room for it.
      {{"PIC.ASC", "PIC.ANS", "PIC.AVT"}, {Failed(e::kGeneralFailure, ELOOP), Written(), Written()},
       "Not saved: too many levels of links"},
  };
  for (const Case& c : cases) {
    const std::string message = commands::SaveMessage(c.files, c.results);
    EXPECT_EQ(message, c.message);
    // Checked apart from the text, so an expected message that is itself too long for the title
    // row fails too.
    EXPECT_LE(message.size(), 35u) << message;
  }
}

// Records the files put in place, in order.
class RecordingDos : public platform::Dos {
 public:
  // Keeps a reference and no copy: the vector has to outlive this object.
  explicit RecordingDos(std::vector<std::string>& placed) : placed_(placed) {}
  int Rename(const std::string& from, const std::string& to) override {
    // The real rename runs first and only a success (0) is recorded, so a file that could not take
    // its place is missing from the list. Just the last path part is kept, which is why a save to
    // DIR.X/PIC is expected as "PIC.ASC".
    const int result = Dos::Rename(from, to);
    if (result == 0) placed_.push_back(std::filesystem::path(to).filename().string());
    return result;
  }

 private:
  std::vector<std::string>& placed_;
};

// "Hi" in 0x0F at the top left, saved as the area (1,1)-(2,1) with the
// start action None, in each form.
const std::string kAsc = "Hi\r\n";
// 0x0F is bright (1) plus white (37). The background is black, so no background code is written.
const std::string kAns = "\x1b[1;37mHi\r\n";
// A hex escape takes in every hex digit that follows it. This literal works because H is not one;
// text starting with A to F would be swallowed by \x0F and would need a split literal.
const std::string kAvt = "\x16\x01\x0FHi\r\n";
// The line end comes from AvStrLn when the program runs, so the quoted text holds no CR LF.
const std::string kPas = "Procedure DoBanner;\r\n  Begin\r\n  AvStrLn('\x1b[1;37mHi');\r\n  End;\r\n";
// Unlike the ANSI form, this one writes 0x0F as bold alone and resets the colours before the line
// end.
const std::string kUtf8 = "\x1b[1mHi\x1b[0m\r\n";

// Googletest builds a new fixture for each test, so every test starts with its own directory,
// editor and empty list. Within one test, the cases of a loop share them and have to clean up
// after one another.
struct SaveFixture : ::testing::Test {
  // Declared before h on purpose: the harness holds a RecordingDos that refers to this vector, so
  // it must be built first and destroyed last.
  std::vector<std::string> placed;
  EditorHarness h{[this] {
    test::EditorHarnessOptions options;
    options.dos = std::make_unique<RecordingDos>(placed);
    return options;
  }()};
  std::unique_ptr<test::CurrentDirectoryGuard> cwd;

  void SetUp() override {
    // A failure here leaves SetUp at once and the test body is not run. TearDown still is, and
    // resetting the empty cwd pointer does no harm.
    ASSERT_FALSE(h.Start());
    // Relative names such as "PIC" are resolved against the current directory, so it has to be the
    // one that Files() lists.
    cwd = std::make_unique<test::CurrentDirectoryGuard>(h.dir);
    h.SetEditCell(1, 1, {'H', 0x0F});
    h.SetEditCell(2, 1, {'i', 0x0F});
  }
  void TearDown() override { cwd.reset(); }

  // Every file of the directory with its contents.
  std::map<std::string, std::string> Files() const {
    // Keys are paths relative to the test directory, as in "DIR.X/PIC.ASC". Directories are
    // skipped, so empty ones never show up in a comparison, while a work file left behind by a
    // save would.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(h.dir))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), h.dir).string()] = ReadWholeFile(entry.path().string());
    return files;
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the save looks for it.
    std::ofstream(h.PathOf(name), std::ios::binary) << bytes;
  }
};

// How a save goes: the name typed over the offered text, then the keys of
// the overwrite question (when it comes), of the marking and of the action
// menu.
struct SaveCase {
  const char* name;
  std::map<std::string, std::string> before;  // files that exist first
  std::vector<kit::KeyWord> prompt;           // after Ctrl-Y clears the field
  // Empty when no target exists beforehand, since the question is then not asked and a key meant
  // for it would go to the marking.
  std::vector<kit::KeyWord> confirm;
  std::vector<kit::KeyWord> mark;
  std::vector<kit::KeyWord> action;
  std::map<std::string, std::string> after;   // every file afterwards
  // Kept apart from the map above, which sorts by name and so cannot show the order of writing.
  std::vector<std::string> order;             // the files put in place, in order
};

std::vector<kit::KeyWord> Typed(const std::string& text) {
  std::vector<kit::KeyWord> keys;
  // Going through unsigned char keeps a character above 0x7F from being sign-extended into a
  // different key word.
  for (char c : text) keys.push_back(static_cast<kit::KeyWord>(static_cast<unsigned char>(c)));
  keys.push_back(key::kEnter);
  return keys;
}

// Enter sets the first corner, Right moves one column, Enter sets the second. This marks
// (1,1)-(2,1) only when the cursor starts at the top left, so callers set it there first.
const std::vector<kit::KeyWord> kMarkHi = {key::kEnter, key::kRight, key::kEnter};
// None is the first item of the action menu. One Down reaches Home and two reach Clear Screen, as
// the cases below use them.
const std::vector<kit::KeyWord> kNone = {key::kEnter};

TEST_F(SaveFixture, FlowsAndNameRules) {
  std::filesystem::create_directory(h.PathOf("DIR.X"));
  std::filesystem::create_directory(h.PathOf("SUB"));
  // An existing file is matched ignoring case and replaced under its own name: typing PIC beside
  // "pic.ans" leaves "pic.ans" with the new bytes and makes no "PIC.ANS". One answer covers the
  // whole save, so No also keeps the two files that did not exist from being made.
  const std::vector<SaveCase> cases = {
      {"no extension writes all three forms in order", {}, Typed("PIC"), {}, kMarkHi, kNone,
       {{"PIC.ASC", kAsc}, {"PIC.ANS", kAns}, {"PIC.AVT", kAvt}}, {"PIC.ASC", "PIC.ANS", "PIC.AVT"}},
      {"a name with small letters keeps them, and gets small extensions", {}, Typed("pic"), {}, kMarkHi, kNone,
       {{"pic.asc", kAsc}, {"pic.ans", kAns}, {"pic.avt", kAvt}}, {"pic.asc", "pic.ans", "pic.avt"}},
      {"typed letters stay as typed; .ans is ANSI", {}, Typed("pic.ans"), {}, kMarkHi, kNone,
       {{"pic.ans", kAns}}, {"pic.ans"}},
      {"the extension is matched ignoring case", {}, Typed("Pic.aVt"), {}, kMarkHi, kNone, {{"Pic.aVt", kAvt}},
       {"Pic.aVt"}},
      {"the extension follows the last dot", {}, Typed("x.v2.ans"), {}, kMarkHi, kNone, {{"x.v2.ans", kAns}},
       {"x.v2.ans"}},
      {".AVT is Avatar", {}, Typed("PIC.AVT"), {}, kMarkHi, kNone, {{"PIC.AVT", kAvt}}, {"PIC.AVT"}},
      {".PAS is program source", {}, Typed("PIC.PAS"), {}, kMarkHi, kNone, {{"PIC.PAS", kPas}}, {"PIC.PAS"}},
      {".INC is program source", {}, Typed("PIC.INC"), {}, kMarkHi, kNone, {{"PIC.INC", kPas}}, {"PIC.INC"}},
      {".TXT is plain text", {}, Typed("PIC.TXT"), {}, kMarkHi, kNone, {{"PIC.TXT", kAsc}}, {"PIC.TXT"}},
      {".UTF8ANS is the ANSI form in UTF-8", {}, Typed("pic.utf8ans"), {}, kMarkHi, kNone,
       {{"pic.utf8ans", kUtf8}}, {"pic.utf8ans"}},
      {"the whole extension counts: .ANSI is plain text", {}, Typed("PIC.ANSI"), {}, kMarkHi, kNone,
       {{"PIC.ANSI", kAsc}}, {"PIC.ANSI"}},
      {"a dot in the directory is no extension", {}, Typed("DIR.X/PIC"), {}, kMarkHi, kNone,
       {{"DIR.X/PIC.ASC", kAsc}, {"DIR.X/PIC.ANS", kAns}, {"DIR.X/PIC.AVT", kAvt}}, {"PIC.ASC", "PIC.ANS", "PIC.AVT"}},
      {"a name ending in a dot is plain text", {}, Typed("PIC."), {}, kMarkHi, kNone, {{"PIC.", kAsc}}, {"PIC."}},
      {"Home begins the file with the cursor home", {}, Typed("PIC.ANS"), {}, kMarkHi, {key::kDown, key::kEnter},
       {{"PIC.ANS", "\x1b[H" + kAns}}, {"PIC.ANS"}},
      {"Clear Screen", {}, Typed("PIC.AVT"), {}, kMarkHi, {key::kDown, key::kDown, key::kEnter},
       {{"PIC.AVT", "\x0C" + kAvt}}, {"PIC.AVT"}},
      {"one of the three existing, in another case: Yes replaces it", {{"pic.ans", "old"}}, Typed("PIC"), {'y'},
       kMarkHi, kNone, {{"PIC.ASC", kAsc}, {"pic.ans", kAns}, {"PIC.AVT", kAvt}}, {"PIC.ASC", "pic.ans", "PIC.AVT"}},
      {"No keeps everything", {{"pic.ans", "old"}}, Typed("PIC"), {'n'}, {}, {}, {{"pic.ans", "old"}}, {}},
      {"Enter takes the default No", {{"PIC.ANS", "old"}}, Typed("PIC.ANS"), {key::kEnter}, {}, {},
       {{"PIC.ANS", "old"}}, {}},
      {"Esc in the overwrite box", {{"PIC.ANS", "old"}}, Typed("PIC.ANS"), {key::kEsc}, {}, {},
       {{"PIC.ANS", "old"}}, {}},
      {"Yes overwrites the one file", {{"PIC.ANS", "old"}}, Typed("PIC.ANS"), {'Y'}, kMarkHi, kNone,
       {{"PIC.ANS", kAns}}, {"PIC.ANS"}},
      {"Esc in the prompt", {}, {'P', key::kEsc}, {}, {}, {}, {}, {}},
      {"an empty name saves nothing", {}, {key::kEnter}, {}, {}, {}, {}, {}},
      {"a name of only a directory saves nothing", {}, Typed("SUB/"), {}, kMarkHi, kNone, {}, {}},
      {"Esc at the first corner", {}, Typed("PIC"), {}, {key::kEsc}, {}, {}, {}},
      {"Esc at the second corner", {}, Typed("PIC"), {}, {key::kEnter, key::kRight, key::kEsc}, {}, {}, {}},
      {"Esc in the action menu", {}, Typed("PIC"), {}, kMarkHi, {key::kEsc}, {}, {}},
  };
  for (const SaveCase& c : cases) {
    // Files() returns a map of its own, so removing files does not disturb the loop. Directories
    // stay, because DIR.X and SUB are needed by later cases.
    for (const auto& [name, bytes] : Files()) std::filesystem::remove(h.PathOf(name));
    for (const auto& [name, bytes] : c.before) Write(name, bytes);
    placed.clear();
    const std::string current = h.editor.CurrentFileName();

    h.SetCursor(1, 1);
    h.Keys({kAltS, kCtrlY});
    // The key lists are queued in the order in which the save asks for them; an empty list adds
    // nothing. Run then lets the edit loop read the queue.
    for (const auto* keys : {&c.prompt, &c.confirm, &c.mark, &c.action})
      for (kit::KeyWord k : *keys) h.Key(k);
    h.Run();

    std::map<std::string, std::string> visible;
    for (const auto& [name, bytes] : Files()) visible[name] = Visible(bytes);
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : c.after) expected[name] = Visible(bytes);
    // Compares the whole directory, so a file that should not exist fails the case just as a wrong
    // byte does.
    EXPECT_EQ(visible, expected) << c.name;
    EXPECT_EQ(placed, c.order) << c.name;
    EXPECT_EQ(h.editor.CurrentFileName(), current) << c.name << ": saving never changes the current file name";
    EXPECT_EQ(h.backend.Pending(), 0u) << c.name << ": every key was read";
    // The count is never set back in this loop, so one beep makes the cases after it fail as well:
    // look at the first failure.
    EXPECT_EQ(h.Beeps(), 0) << c.name;
  }
}

TEST_F(SaveFixture, TheScreensRecordAndIceColoursGoIntoEachForm) {
  SauceRecord record = NewSauceRecord("19960301");
  record.SetTitle("Hi there");
  record.SetAuthor("someone");
  record.comments = {"first comment", "second comment"};
  struct Case {
    const char* name;
    std::optional<SauceRecord> sauce;
    bool ice;
    std::map<std::string, std::string> pictures;  // each file without its record
  };
  // Expected in front of the ANSI and Avatar pictures but not of the plain text, which carries no
  // colours.
  const std::string ice = "\x1b[?33h";
  const std::vector<Case> cases = {
      {"a record and iCE colours", record, true,
       {{"PIC.ASC", kAsc}, {"PIC.ANS", ice + kAns}, {"PIC.AVT", ice + kAvt}}},
      {"a record without iCE colours", record, false, {{"PIC.ASC", kAsc}, {"PIC.ANS", kAns}, {"PIC.AVT", kAvt}}},
      {"iCE colours alone add no record", std::nullopt, true,
       {{"PIC.ASC", kAsc}, {"PIC.ANS", ice + kAns}, {"PIC.AVT", ice + kAvt}}},
  };
  const std::map<std::string, SauceFileType> types = {
      {"PIC.ASC", SauceFileType::Ascii}, {"PIC.ANS", SauceFileType::Ansi}, {"PIC.AVT", SauceFileType::Avatar}};
  const std::vector<kit::KeyWord> typed = Typed("PIC");
  for (const Case& c : cases) {
    for (const auto& [name, bytes] : Files()) std::filesystem::remove(h.PathOf(name));
    // Set for every case, also when empty: the last case would otherwise still have the record of
    // the one before it.
    h.editor.SetSauce(c.sauce);
    h.editor.SetIceColours(c.ice);
    h.SetCursor(1, 1);
    h.Keys({kAltS, kCtrlY});
    for (const auto* keys : {&typed, &kMarkHi, &kNone})
      for (kit::KeyWord k : *keys) h.Key(k);
    h.Run();

    const std::map<std::string, std::string> files = Files();
    ASSERT_EQ(files.size(), 3u) << c.name;
    for (const auto& [name, picture] : c.pictures) {
      const std::string& bytes = files.at(name);
      if (!c.sauce) {
        EXPECT_EQ(Visible(bytes), Visible(picture)) << c.name << ": " << name;
        continue;
      }
      // The size is that of the picture with its iCE switch and line end but without the record:
      // 11 bytes for kAns, 17 with the 6 of the switch. The 2 and 1 are the width and height of
      // the marked area, not of the screen.
      const SaucePicture written{types.at(name), static_cast<std::uint32_t>(picture.size()), 2, 1, c.ice};
      EXPECT_EQ(Visible(bytes), Visible(picture + SauceForPicture(*c.sauce, written).Serialize()))
          << c.name << ": " << name;
      // Reads the file back as a loader would. The data size found must end exactly where the
      // picture does, so the record is not taken for part of the picture.
      const SauceTail tail = FindSauce({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                       bytes.size());
      ASSERT_TRUE(tail.record) << c.name << ": " << name;
      EXPECT_EQ(tail.dataSize, picture.size()) << c.name << ": " << name;
      EXPECT_EQ(tail.record->Title(), "Hi there");
      EXPECT_EQ(tail.record->comments.size(), 2u);
    }
  }
}

// The title row's columns 44..78 as shown.
std::string TitleMessage(const EditorHarness& h) {
  std::string shown;
  // Columns 44 to 78 inclusive are 35, the same width that SaveMessage has to keep to.
  for (int col = 44; col <= 78; ++col) shown += static_cast<char>(h.backend.PresentedCell(col, 1).ch);
  return shown;
}

TEST_F(SaveFixture, TitleRowSaysWhatWasWrittenOrWhyNot) {
  std::filesystem::create_directory(h.PathOf("ro"));
  // Without the write permission no file can be made in it, but reading and entering stay allowed
  // because Files() walks through this directory too.
  std::filesystem::permissions(h.PathOf("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root is not held back by permission bits, so for root the same save is expected to succeed.
  const bool root = geteuid() == 0;
  struct Case {
    std::string typed;
    std::string message;
    int beeps;
  };
  // The 253 letters fit the prompt, and the added ".asc" brings them to 257, past the usual limit
  // of 255 for a file name. That save fails for three files yet beeps 3 times, like a save of one
  // file: the alarm belongs to the save.
  const std::vector<Case> cases = {
      {"pic.ans", "Saved pic.ans", 0},
      {"pic", "Saved pic.asc, pic.ans, pic.avt", 0},
      {"none/pic.ans", "Not saved: no such directory", 3},
      {"ro/pic.ans", root ? "Saved pic.ans" : "Not saved: no permission", root ? 0 : 3},
      // Three names of 257 bytes: each is created beside its place, then cannot
      // take it.
      {std::string(253, 'n'), "Not saved: name too long", 3},
  };
  for (const Case& c : cases) {
    for (const auto& [name, bytes] : Files()) std::filesystem::remove(h.PathOf(name));
    const int beepsBefore = h.Beeps();
    h.SetCursor(1, 1);
    h.Keys({kAltS, kCtrlY});
    for (kit::KeyWord k : Typed(c.typed)) h.Key(k);
    for (kit::KeyWord k : kMarkHi) h.Key(k);
    for (kit::KeyWord k : kNone) h.Key(k);
    h.Run();
    // The message stands after one space and is padded to the full 35 columns, so remains of an
    // earlier message would show. A message in this table may have at most 34 characters, as the
    // unsigned subtraction would wrap round for a longer one.
    EXPECT_EQ(TitleMessage(h), " " + c.message + std::string(34 - c.message.size(), ' ')) << c.typed;
    EXPECT_EQ(h.Beeps() - beepsBefore, c.beeps) << c.typed;
    // The cells put in by SetUp do not count as a change, and neither a good nor a failed save may
    // turn the picture into a changed one.
    EXPECT_FALSE(h.editor.HasUnsavedChanges()) << c.typed;
    // The next key brings the title row back.
    h.Key(key::kRight);
    h.Run();
    EXPECT_EQ(TitleMessage(h).find("Saved"), std::string::npos) << c.typed;
  }
  std::filesystem::permissions(h.PathOf("ro"), std::filesystem::perms::owner_all);
}

// Only a save of the whole picture puts it in a file: after a part is
// saved the rest is still unsaved, so the "*", the exit question and the
// recovery file on SIGTERM stay. On a picture taller than the screen its
// first screen is a part; A at the first corner marks all of it.
TEST_F(SaveFixture, OnlyTheWholePictureSavedCountsAsSaved) {
  // From the top left, PgDn and End take the second corner to the bottom right of the first
  // screen. That is the whole picture at 23 rows but only a part at 40.
  const std::vector<kit::KeyWord> kMarkWhole = {key::kEnter, key::kPgDn, key::kEnd, key::kEnter};
  struct Case {
    const char* name;
    std::string typed;
    std::vector<kit::KeyWord> mark;
    bool unsaved;
    int rows = 23;
  };
  // The names all differ because files are not removed between the cases; a repeated one would
  // bring up the overwrite question, for which no key is queued.
  const std::vector<Case> cases = {
      {"two cells of row 1", "one.ans", kMarkHi, true},
      {"two cells as the three forms", "two", kMarkHi, true},
      {"the whole area", "three.ans", kMarkWhole, false},
      {"the whole area as the three forms", "four", kMarkWhole, false},
      {"the whole area marked with A", "five.ans", {'A'}, false},
      {"the first screen of 40 rows", "six.ans", kMarkWhole, true, 40},
      {"all 40 rows marked with A", "seven.ans", {'a'}, false, 40},
  };
  char typed = 'a';
  for (const Case& c : cases) {
    h.editor.SetPictureRows(c.rows);
    // Cell (5,5) lies outside the two cells of kMarkHi but inside the first screen. The 40-row
    // case thus saves the changed cell and still counts as unsaved: what matters is the area, not
    // where the change was.
    h.SetCursor(5, 5);
    h.Type(std::string(1, typed++));  // a change each time
    h.Run();
    // Stops here if typing made no change, since the cases expecting a saved picture would then
    // prove nothing.
    ASSERT_TRUE(h.editor.HasUnsavedChanges()) << c.name;
    h.SetCursor(1, 1);
    h.Keys({kAltS, kCtrlY});
    for (kit::KeyWord k : Typed(c.typed)) h.Key(k);
    for (kit::KeyWord k : c.mark) h.Key(k);
    for (kit::KeyWord k : kNone) h.Key(k);
    h.Run();
    EXPECT_EQ(TitleMessage(h).find(" Saved "), 0u) << c.name << ": " << TitleMessage(h);
    EXPECT_EQ(h.editor.HasUnsavedChanges(), c.unsaved) << c.name;
  }
}

// A long offered path leaves room for typing: the name may grow to 255
// characters, and the field scrolls sideways.
TEST_F(SaveFixture, TypingGoesOnAfterALongOfferedPath) {
  // "FileName: " and these 70 letters already fill the 80 columns, so the offered path cannot be
  // shown whole.
  const std::string longDir = std::string(70, 'd');
  std::filesystem::create_directory(h.PathOf(longDir));
  h.editor.SetCurrentFileName(h.PathOf(longDir + "/PIC.ANS"));
  h.SetCursor(1, 1);
  // No Ctrl-Y here: the typed text is added to the offer, so "PIC" and "TURE_OF_THE_WEEK.ANS" make
  // one name.
  h.Key(kAltS);  // offers <dir>/dddd.../PIC
  for (kit::KeyWord k : Typed("TURE_OF_THE_WEEK.ANS")) h.Key(k);
  for (kit::KeyWord k : kMarkHi) h.Key(k);
  for (kit::KeyWord k : kNone) h.Key(k);
  h.Run();
  EXPECT_EQ(h.Beeps(), 0);
  EXPECT_EQ(ReadWholeFile(h.PathOf(longDir + "/PICTURE_OF_THE_WEEK.ANS")), kAns);
}

TEST_F(SaveFixture, OffersTheCurrentNameWithoutExtension) {
  h.editor.SetCurrentFileName(h.PathOf("WELCOME.ANS"));
  h.Key(kAltS);
  h.Run();  // the queue runs out in the prompt
  std::string shown;
  for (int col = 1; col <= 80; ++col) shown += static_cast<char>(h.backend.PresentedCell(col, 1).ch);
  const std::string offered = "FileName: " + h.PathOf("WELCOME");
  // Only the start of the row is compared. The label takes 10 columns, so the path has to fit in
  // the other 70 for this to hold.
  EXPECT_EQ(shown.substr(0, offered.size()), offered);
}

TEST_F(SaveFixture, SavingTheSameAreaTwiceGivesTheSameBytes) {
  // Characters run from '"' to 'q', so none is a control code. The attribute is col * 7 cut to a
  // byte, for example 259 to 3 at column 37, which changes the colour at every cell.
  for (int col = 1; col <= 80; ++col) h.SetEditCell(col, 2, {static_cast<std::uint8_t>('!' + col), static_cast<std::uint8_t>(col * 7)});
  auto save = [&](std::vector<kit::KeyWord> confirm) {
    h.SetCursor(1, 1);
    h.Keys({kAltS, kCtrlY});
    for (kit::KeyWord k : Typed("TWICE")) h.Key(k);
    for (kit::KeyWord k : confirm) h.Key(k);
    // Marks both rows at full width, (1,1)-(80,2), then takes Clear Screen from the action menu.
    h.Keys({key::kEnter, key::kEnd, key::kDown, key::kEnter, key::kDown, key::kDown, key::kEnter});
    h.Run();
    return Files();
  };
  const auto first = save({});
  ASSERT_EQ(first.size(), 3u);
  // The second save finds its three files in place, so it needs the one 'y' that the first must
  // not have.
  EXPECT_EQ(save({'y'}), first);
}

}  // namespace
}  // namespace canvaro::screenfiles
