// Every character the editor enters, saved and loaded back through the
// whole editor on the headless backend: each of the ten characters of each
// of the fifteen character sets (F1..F10) and each of Alt-P's built-in
// codes is typed into a picture between text ("Go", the entry, "Down
// here"), the whole area is saved with Alt-S as .ANS, .AVT and .ASC, and
// each file is loaded with Alt-L. One table says which bytes a format
// cannot carry; every other entry comes back cell for cell as shown, and
// the save's title-row message counts the cells that cannot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/char_sets.h"
#include "core/editor.h"
#include "dialogs/control_codes.h"
#include "kit/keys.h"
#include "support/editor_harness.h"

namespace canvaro::commands {
namespace {

namespace key = kit::key;
using test::EditorHarness;
using kit::KeyWord;

constexpr KeyWord kCtrlY = 0x0019;  // clears a prompt's field

// The bytes a saved format cannot carry: they act as codes when the file
// is loaded. Every byte the editor enters that is not here survives every
// format. (BEL, which Alt-P's "Beep" sends, rings and is never stored.)
struct Lost {
  std::uint8_t ch;
  bool ans, avt, asc;  // lost in that format
};
constexpr Lost kLost[] = {
    {0x0C, true, false, true},  // FF: clears the screen; a repeat of one in Avatar
};

struct Format {
  const char* file;
  bool Lost::*lost;
  bool colours;  // plain text keeps the characters only
};
constexpr Format kFormats[] = {{"PIC.ANS", &Lost::ans, true}, {"PIC.AVT", &Lost::avt, true}, {"PIC.ASC", &Lost::asc, false}};

// One thing the editor enters, and the keys that enter it.
struct Entry {
  std::string what;
  std::vector<KeyWord> keys;
};

std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  for (int set = 1; set <= core::kCharSetCount; ++set) {
    const KeyWord choose = set <= 10 ? key::AltF(set) : key::CtrlF(set - 10);
    for (int n = 1; n <= core::kCharsPerSet; ++n)
      entries.push_back({"set " + std::to_string(set) + " F" + std::to_string(n), {choose, key::F(n)}});
  }
  for (int n = 1; n <= dialogs::kBuiltInCodeCount; ++n) {
    // The list holds three codes a row: Down moves three, Right one.
    Entry entry{"Alt-P " + std::string(dialogs::kBuiltInLabels[static_cast<std::size_t>(n - 1)]), {key::Alt('P'), key::kHome}};
    for (int i = 0; i < (n - 1) / 3; ++i) entry.keys.push_back(key::kDown);
    for (int i = 0; i < (n - 1) % 3; ++i) entry.keys.push_back(key::kRight);
    entry.keys.push_back(key::kEnter);
    entries.push_back(entry);
  }
  return entries;
}

// The title row's message, as shown (columns 45..78).
std::string TitleMessage(const EditorHarness& h) {
  std::string shown;
  for (int col = 45; col <= 78; ++col) shown += static_cast<char>(h.backend.PresentedCell(col, 1).ch);
  return shown.erase(shown.find_last_not_of(' ') + 1);
}

void TypeName(EditorHarness& h, KeyWord command, const std::string& name) {
  h.Keys({command, kCtrlY});
  h.Type(name);
  h.Key(key::kEnter);
}

std::vector<kit::Cell> EditArea(const EditorHarness& h) {
  std::vector<kit::Cell> cells;
  for (int row = 1; row <= core::kEditRows; ++row)
    for (int col = 1; col <= core::kEditCols; ++col) cells.push_back(h.EditCell(col, row));
  return cells;
}

bool ShownAlike(bool colours, kit::Cell drawn, kit::Cell loaded) {
  if (!colours) return drawn.ch == loaded.ch;
  if (drawn.ch == ' ') return loaded.ch == ' ' && (loaded.attr & 0x70) == (drawn.attr & 0x70);
  return drawn == loaded;
}

TEST(EnteredCharacters, EverySetCharacterAndCodeSurvivesASaveAndALoadAsTheTableSays) {
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 15u * 10u + 65u);
  int lostSomewhere = 0;
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.what);
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.Type("Go");
    for (const KeyWord k : entry.keys) h.Key(k);
    h.Run();
    // What the entry put into the picture, after "Go".
    std::vector<std::uint8_t> entered;
    for (int col = 3; col < h.CursorCol(); ++col) entered.push_back(h.EditCell(col, 1).ch);
    h.Type("Down here");
    h.Run();
    const std::vector<kit::Cell> drawn = EditArea(h);

    for (const Format& f : kFormats) {
      std::size_t lost = 0;
      for (const std::uint8_t ch : entered)
        for (const Lost& l : kLost) lost += l.ch == ch && l.*(f.lost);
      h.Keys({key::kHome, key::kPgUp});
      TypeName(h, key::Alt('S'), h.PathOf(f.file));
      h.Keys({key::kEnter, key::kPgDn, key::kEnd, key::kEnter});  // the whole area
      h.Key(key::kEnter);                                         // no start action
      h.Run();
      const std::string saved = "Saved " + std::string(f.file);
      EXPECT_EQ(TitleMessage(h), lost == 0   ? saved
                                 : lost == 1 ? saved + "; 1 cell acts as code"
                                             : saved + "; " + std::to_string(lost) + " cells act as codes")
          << f.file;
      lostSomewhere += lost > 0;
    }
    for (const Format& f : kFormats) {
      std::size_t lost = 0;
      for (const std::uint8_t ch : entered)
        for (const Lost& l : kLost) lost += l.ch == ch && l.*(f.lost);
      TypeName(h, key::Alt('L'), h.PathOf(f.file));
      h.Run();
      const std::vector<kit::Cell> loaded = EditArea(h);
      bool same = true;
      for (std::size_t i = 0; i < drawn.size(); ++i) same = same && ShownAlike(f.colours, drawn[i], loaded[i]);
      EXPECT_EQ(same, lost == 0) << f.file << ": row 1 loaded as \"" << h.EditRowText(1) << "\"";
    }
  }
  EXPECT_EQ(lostSomewhere, 2);  // Alt-P's Clear Screen, as .ANS and as .ASC
}

}  // namespace
}  // namespace canvaro::commands
