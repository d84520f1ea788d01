// The directory pick list on a real temporary directory: what it lists and
// in which order, walking into directories and out again, and what comes
// back.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/dir_list.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "support/temp_dir.h"
#include "widget_test.h"

namespace canvaro::kit {
namespace {

using widget_test::kWidgetColours;

// The finder's geometry, one entry per row.
PickListConfig FinderConfig() {
  // Columns 3 to 77 are 75 cells, the same as itemWidth, which gives the single column. Tests that
  // want several columns change itemWidth on the returned copy.
  PickListConfig config;
  config.left = 3;
  config.top = 6;
  config.right = 77;
  config.bottom = 23;
  config.colours = &kWidgetColours;
  config.itemWidth = 75;
  config.scrollBar = true;
  return config;
}

// A directory search that finds nothing, and one that cannot read one
// directory: the DOS services as a test can make them answer.
class NothingDos : public platform::Dos {
 public:
  // Ignores the mask and reports "no more files" with an empty result, which Read takes as a
  // directory that was read but holds nothing.
  int Find(const std::string&, std::uint8_t, std::vector<platform::FindEntry>& out) override {
    out.clear();
    return platform::dos_error::kNoMoreFiles;
  }
};
class UnreadableSubDos : public platform::Dos {
 public:
  int Find(const std::string& mask, std::uint8_t attrMask, std::vector<platform::FindEntry>& out) override {
    // Only searches inside Sub fail. The search of its parent goes to the real service, so Sub is
    // still listed there and can be chosen.
    if (mask.find("/Sub/") != std::string::npos) {
      out.clear();
      return platform::dos_error::kPathNotFound;
    }
    return Dos::Find(mask, attrMask, out);
  }
};

struct DirListFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  platform::Dos dos;
  test::TempDir tmp;

  // Builds the tree that the expected lists below are written against, so a new entry here changes
  // many of them. Names mix upper and lower case to show that matching and sorting ignore it, and
  // the dot names count as hidden. Sub has to exist before the file in it is written.
  DirListFixture() {
    tmp.Write("alpha.ans", "a");
    tmp.Write("Beta.ANS", "b");
    tmp.Write("Gamma.txt", "g");
    tmp.Write(".hidden.ans", "h");
    tmp.MakeDir("Sub");
    tmp.Write("Sub/inner.ANS", "i");
    tmp.MakeDir("another");
    tmp.MakeDir(".cache");
  }

  std::unique_ptr<DirList> Make(platform::Dos& services) {
    auto list = DirList::Create(kit, services, FinderConfig());
    EXPECT_NE(list, nullptr);
    return list;
  }
  // The entries as the list shows them, one per row.
  static std::vector<std::string> Shown(DirList& list) {
    // Drawn first because the text is read from the window's cells, not from the list's entries.
    // This works only while the entries fit in the window's rows.
    list.list().Draw();
    std::vector<std::string> rows;
    for (int row = 1; row <= static_cast<int>(list.EntryCount()); ++row) {
      std::string text = list.list().window().ReadChars(1, row, 75);
      // Cuts the padding blanks. For a blank row the search returns npos, and npos + 1 wraps to 0,
      // so the whole row is erased.
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }
};

struct ListCase {
  const char* name;
  std::string mask;  // below the temporary directory
  std::uint8_t attrMask;
  std::vector<std::string> shown;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name << " (" << c.mask << ")"; }

class DirListListing : public DirListFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DirListListing, FilesThenDirectoriesEachByName) {
  const ListCase& c = GetParam();
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/" + c.mask, c.attrMask);
  ASSERT_TRUE(list->Read());
  EXPECT_EQ(Shown(*list), c.shown);
}

// The mask filters files only: "*.zip" matches none, yet the directories remain. Files come first,
// then directories with a slash, each group sorted without regard to case, and "../" at the end.
// Attribute mask 0x3F lets hidden entries in; 0x21 and 0x00 leave out .hidden.ans and .cache but
// still list the other directories.
INSTANTIATE_TEST_SUITE_P(
    Table, DirListListing,
    ::testing::Values(
        ListCase{"every attribute", "*.ans", 0x3F,
                 {".hidden.ans", "alpha.ans", "Beta.ANS", ".cache/", "another/", "Sub/", "../"}},
        ListCase{"no hidden entries", "*.ANS", 0x21, {"alpha.ans", "Beta.ANS", "another/", "Sub/", "../"}},
        ListCase{"every name", "*.*", 0x3F,
                 {".hidden.ans", "alpha.ans", "Beta.ANS", "Gamma.txt", ".cache/", "another/", "Sub/", "../"}},
        ListCase{"plain files with mask 0", "g*", 0x00, {"Gamma.txt", "another/", "Sub/", "../"}},
        ListCase{"no files match", "*.zip", 0x3F, {".cache/", "another/", "Sub/", "../"}},
        ListCase{"directory part in another case", "sub/*.ans", 0x3F, {"inner.ANS", "../"}},
        ListCase{"directory part with dot-dot", "Sub/../*.txt", 0x3F, {"Gamma.txt", ".cache/", "another/", "Sub/", "../"}},
        ListCase{"empty name part lists everything", "Sub/", 0x3F, {"inner.ANS", "../"}}),
    widget_test::CaseName());

TEST_F(DirListFixture, ChoosingAFileReturnsItsFullName) {
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  // The highlight starts on .hidden.ans, so one Down reaches alpha.ans.
  backend.PushKeys({key::kDown, key::kEnter});
  EXPECT_EQ(list->Run(), tmp.path() + "/alpha.ans");
}

TEST_F(DirListFixture, ChoosingADirectoryEntersIt) {
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  // Item 6 is "Sub/"; in it, item 1 is "inner.ANS".
  backend.PushKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter, key::kEnter});
  EXPECT_EQ(list->Run(), tmp.path() + "/Sub/inner.ANS");
  // The list stays in the directory it walked into after Run returns.
  EXPECT_EQ(Shown(*list), (std::vector<std::string>{"inner.ANS", "../"}));
}

TEST_F(DirListFixture, TheParentComesBackWithTheDirectoryLeftHighlighted) {
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  // Sub lists two entries, so End lands on "../" and Enter goes back up. Esc then ends Run,
  // leaving the highlight where it can be checked.
  backend.PushKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter,  // into Sub
                    key::kEnd, key::kEnter,                                                   // ".." again
                    key::kEsc});
  EXPECT_EQ(list->Run(), "");
  EXPECT_EQ(list->list().Choice(), 6);
  EXPECT_EQ(Shown(*list)[5], "Sub/");
}

TEST_F(DirListFixture, EscReturnsNothing) {
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  backend.PushKeys({key::kDown, key::kEsc});
  EXPECT_EQ(list->Run(), "");
}

TEST_F(DirListFixture, AMaskWithoutDirectoryIsInTheCurrentDirectory) {
  // A local, so it ends before the fixture's temporary directory is destroyed.
  test::CurrentDirectoryGuard inTmp(tmp.path());
  auto list = Make(dos);
  list->SetMask("*.TXT", 0x3F);
  ASSERT_TRUE(list->Read());
  backend.PushKey(key::kEnter);
  // The result carries the directory even though the mask had none, and "*.TXT" finds Gamma.txt in
  // spite of the case.
  EXPECT_EQ(list->Run(), tmp.path() + "/Gamma.txt");
}

TEST_F(DirListFixture, NothingToListSaysSoAndReturnsNothing) {
  NothingDos nothing;
  auto list = Make(nothing);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  // True although nothing was found: an empty result is not a failure, unlike a directory that is
  // missing.
  ASSERT_TRUE(list->Read());
  EXPECT_EQ(list->EntryCount(), 0u);
  // Runs the same list twice, to show that Enter on the message returns nothing just as Esc does
  // and that the message is still there the second time.
  for (KeyWord last : {key::kEnter, key::kEsc}) {
    backend.PushKeys({key::kDown, last});
    EXPECT_EQ(list->Run(), "");
    // The message has 17 characters, centred in the 75 cells: 29 + 17 + 29.
    EXPECT_EQ(list->list().window().ReadChars(1, 1, 75),
              std::string(29, ' ') + "No matching files" + std::string(29, ' '));
  }
}

TEST_F(DirListFixture, AMissingDirectorySaysSo) {
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/missing/*.ans", 0x3F);
  EXPECT_FALSE(list->Read());
  EXPECT_EQ(list->EntryCount(), 0u);
  // Run can still be called after Read has failed; it shows the message, 28 + 19 + 28 cells, and
  // waits for a key.
  backend.PushKey(key::kEnter);
  EXPECT_EQ(list->Run(), "");
  EXPECT_EQ(list->list().window().ReadChars(1, 1, 75),
            std::string(28, ' ') + "Directory not found" + std::string(28, ' '));
}

TEST_F(DirListFixture, ADirectoryThatCannotBeReadIsNotEntered) {
  UnreadableSubDos services;
  auto list = Make(services);
  list->SetMask(tmp.path() + "/*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  // Enter on Sub beeps and leaves the parent's list in place. Home and Enter then prove it,
  // because they pick the parent's first file.
  backend.PushKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter, key::kHome,
                    key::kEnter});
  EXPECT_EQ(list->Run(), tmp.path() + "/.hidden.ans");
  EXPECT_EQ(backend.Beeps(), 1);
}

TEST_F(DirListFixture, AFullNameTooLongToHandBackIsRefused) {
  // The name is 244 characters, within the usual limit of 255 for a single name, but the directory
  // in front makes the full name longer.
  const std::string longName = std::string(240, 'x') + ".ans";
  tmp.Write(longName, "x");
  auto list = Make(dos);
  list->SetMask(tmp.path() + "/x*.ans", 0x3F);
  ASSERT_TRUE(list->Read());
  // The refused Enter does not end Run, so Esc is needed to get out.
  backend.PushKeys({key::kEnter, key::kEsc});
  EXPECT_EQ(list->Run(), "");
  EXPECT_EQ(backend.Beeps(), 1);
}

TEST_F(DirListFixture, CreationFailsWhenTheKitRefuses) {
  // The number is how many creations succeed before one is refused. Creating the list takes at
  // least three, so a refusal at the first, second or third step must each give null.
  for (int successes : {0, 1, 2}) {
    kit.FailCreationAfter(successes);
    EXPECT_EQ(DirList::Create(kit, dos, FinderConfig()), nullptr) << successes;
  }
  // The refusal set in the last round has been used up, so creation works again without resetting
  // anything.
  EXPECT_NE(DirList::Create(kit, dos, FinderConfig()), nullptr);
}

// The finder's three columns of 25 cells: each item shows 24 cells of its
// name, then a blank that is never highlighted; a name cut short ends in
// the mark 0x10 (a directory's keeps its "/" after it).
struct ColumnCase {
  const char* name;
  std::vector<std::string> files;  // made in an empty directory
  std::vector<std::string> dirs;
  std::string row1;  // the first row's 75 cells, the parent "../" last
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class DirListColumns : public ::testing::TestWithParam<ColumnCase> {};

// The text must be at most 25 characters. A longer one would make the unsigned subtraction wrap to
// a huge count, and the string constructor would throw.
std::string Cell25(const std::string& text) { return text + std::string(25 - text.size(), ' '); }

TEST_P(DirListColumns, ABlankBetweenColumnsAndAMarkOnANameCutShort) {
  const ColumnCase& c = GetParam();
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  platform::Dos dos;
  test::TempDir tmp;
  for (const std::string& f : c.files) tmp.Write(f, "x");
  for (const std::string& d : c.dirs) tmp.MakeDir(d);
  PickListConfig config = FinderConfig();
  // Three items of 25 fill the 75 cells, so one row shows the first three entries side by side.
  config.itemWidth = 25;
  auto list = DirList::Create(kit, dos, config);
  ASSERT_NE(list, nullptr);
  list->SetMask(tmp.path() + "/*.*", 0x3F);
  ASSERT_TRUE(list->Read());
  list->list().Draw();
  const Window& w = list->list().window();
  EXPECT_EQ(w.ReadChars(1, 1, 75), c.row1);
  // The first item is highlighted up to its blank.
  const std::uint8_t text = kWidgetColours[kTextColour].colour;
  const std::uint8_t highlight = kWidgetColours[kSelItemColour].colour;
  // The highlight covers 24 cells and the 25th keeps the text colour. The second item, checked
  // next, has no highlight.
  EXPECT_EQ(w.ReadAttrs(1, 1, 25), std::string(24, static_cast<char>(highlight)) + static_cast<char>(text));
  EXPECT_EQ(w.ReadAttrs(26, 1, 25), std::string(25, static_cast<char>(text)));
}

const std::string k24(24, 'n');  // a name that just fits
const std::string k30(30, 'l');  // one that does not

// A name of 25 keeps 23 characters plus the mark, which makes 24. A directory's slash counts too:
// 23 characters and a slash fit, while a name of 30 is cut to 22, the mark and the slash. Two long
// names that differ only at the end look the same in the list.
INSTANTIATE_TEST_SUITE_P(
    Table, DirListColumns,
    ::testing::Values(
        ColumnCase{"short names", {"a.ans", "b.ans"}, {}, Cell25("a.ans") + Cell25("b.ans") + Cell25("../")},
        ColumnCase{"a name of 24 fits whole", {k24}, {}, Cell25(k24) + Cell25("../") + Cell25("")},
        ColumnCase{"a name of 25 is cut", {k24 + "x"}, {}, Cell25(std::string(23, 'n') + "\x10") + Cell25("../") + Cell25("")},
        ColumnCase{"long names side by side",
                   {k30 + "1", k30 + "2"},
                   {},
                   Cell25(std::string(23, 'l') + "\x10") + Cell25(std::string(23, 'l') + "\x10") + Cell25("../")},
        ColumnCase{"a directory of 23 fits with its slash", {}, {std::string(23, 'd')},
                   Cell25(std::string(23, 'd') + "/") + Cell25("../") + Cell25("")},
        ColumnCase{"a directory cut short keeps its slash", {"a.ans"}, {k30},
                   Cell25("a.ans") + Cell25(std::string(22, 'l') + "\x10/") + Cell25("../")}),
    widget_test::CaseName{});

}  // namespace
}  // namespace canvaro::kit
