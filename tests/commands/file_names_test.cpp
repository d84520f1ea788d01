// File names are the file system's bytes: the load and save commands, the
// pick list and the title row show a UTF-8 name one cell to a character,
// as its code page 437 glyphs, and a name typed at a prompt is written to
// the file system in UTF-8.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/editor.h"
#include "support/editor_harness.h"
#include "support/test_support.h"
#include "support/temp_dir.h"

namespace canvaro::commands {
namespace {

using test::EditorHarness;
using test::EditorHarnessOptions;
using test::PresentedRowText;
using test::TrimmedRight;
namespace key = kit::key;

constexpr kit::KeyWord kAltL = 0x2600;
constexpr kit::KeyWord kAltS = 0x1F00;
constexpr kit::KeyWord kCtrlY = key::Ctrl('Y');

constexpr char kCafe[] = "caf\xC3\xA9.ans";     // café.ans in UTF-8
constexpr char kCafeShown[] = "caf\x82.ans";    // its glyphs: one cell each
constexpr char kNaive[] = "na\xC3\xAFve.ans";   // naïve.ans in UTF-8
constexpr char kNaiveShown[] = "na\x8Bve.ans";


// An editor started on café.ans.
struct OnCafe {
  OnCafe() : h(Options(dir)) {
    EXPECT_FALSE(h.Start().has_value());
  }
  static EditorHarnessOptions Options(const test::TempDir& dir) {
    dir.Write(kCafe, "HI");
    EditorHarnessOptions options;
    options.args = std::vector<std::string>{dir.Path(kCafe)};
    return options;
  }
  const test::TempDir dir;
  EditorHarness h;
};

TEST(Utf8FileNames, TheSavePromptOffersTheNameInItsGlyphs) {
  OnCafe t;
  ASSERT_EQ(TrimmedRight(t.h.EditRowText(1)), "HI");
  t.h.Key(kAltS);
  t.h.Run();  // the keys run out in the prompt
  const std::string offered = TrimmedRight(PresentedRowText(t.h.backend, 1));
  EXPECT_TRUE(offered.ends_with("/caf\x82")) << offered;
}

TEST(Utf8FileNames, ANameTypedAtTheSavePromptIsWrittenInUtf8) {
  OnCafe t;
  t.h.Keys({kAltS, kCtrlY});
  t.h.backend.PushTerminalInput(t.dir.Path("na\xC3\xAFve.ans") + "\r");
  t.h.Keys({key::kEnter, key::kRight, key::kEnter, key::kEnter});  // mark two cells, start action None
  t.h.Run();
  EXPECT_TRUE(std::filesystem::exists(t.dir.Path(kNaive)));
  EXPECT_FALSE(std::filesystem::exists(t.dir.Path("na\x8Bve.ans"))) << "never the code page 437 byte";
  EXPECT_EQ(t.h.ScreenRowText(1, 44, 78), std::string(" Saved ") + kNaiveShown + std::string(35 - 7 - 9, ' '));
}

// The pick list shows the name in its glyphs, and the title row names the
// file loaded from it the same way.
TEST(Utf8FileNames, ThePickListAndTheTitleRowShowTheGlyphs) {
  OnCafe t;
  t.h.Key(kAltL);
  t.h.Key(key::kEnter);  // the offered mask <dir>/*.A??
  t.h.Run();             // the keys run out in the pick list
  const std::string firstRow = PresentedRowText(t.h.backend, 6);
  EXPECT_NE(firstRow.find(kCafeShown), std::string::npos) << firstRow;
  t.h.Keys({kAltL, key::kEnter, key::kEnter});
  t.h.Run();
  EXPECT_EQ(t.h.editor.CurrentFileName(), t.dir.Path(kCafe));
  EXPECT_EQ(TrimmedRight(t.h.ScreenRowText(1, 44, 78)), std::string(" Editing ") + kCafeShown);
}

}  // namespace
}  // namespace canvaro::commands
