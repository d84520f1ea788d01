// A load that cannot open or read its file loses nothing: the picture, the
// current file name, the screen's record, its iCE flag and its unsaved
// changes stay as they were, through the load command and at start-up, and
// the title row says why.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "core/editor.h"
#include "core/history.h"
#include "support/editor_harness.h"
#include "support/test_support.h"

namespace canvaro::commands {
namespace {

using test::EditorHarness;
using test::EditorHarnessOptions;
using test::PresentedRowText;
using test::TrimmedRight;
namespace key = kit::key;

constexpr kit::KeyWord kAltL = 0x2600;
constexpr kit::KeyWord kAltX = 0x2D00;
constexpr kit::KeyWord kCtrlY = key::Ctrl('Y');


// A file that cannot be read: one its owner may not read (what root may
// read anyway is left out), and one that opens but fails to read.
struct Unreadable {
  const char* name;
  std::string path;
  const char* message;  // on the title row
};

std::vector<Unreadable> UnreadableFiles(const EditorHarness& h) {
  std::vector<Unreadable> files;
  if (geteuid() != 0) {
    const std::string secret = h.PathOf("secret.ans");
    std::ofstream(secret) << "\x1b[41mSECRET";
    chmod(secret.c_str(), 0);
    files.push_back({"mode 000", secret, "sec...ans not loaded: no permission"});
  }
  files.push_back({"read fails", "/proc/self/mem", " mem not loaded: input/output error"});
  return files;
}

// Typed work, then Alt-L of a file that cannot be read, answering y to the
// question about the unsaved changes: the work is all still there, the
// title row keeps its "*" after the message, and Alt-X still asks.
TEST(AFailedLoad, KeepsTheWorkAndItsUnsavedState) {
  EditorHarness h;
  ASSERT_FALSE(h.Start().has_value());
  const std::string name = h.editor.CurrentFileName();
  for (const Unreadable& file : UnreadableFiles(h)) {
    SCOPED_TRACE(file.name);
    h.TypeAndRun("work");
    ASSERT_TRUE(h.editor.HasUnsavedChanges());
    const std::string before = h.ScreenSnapshot();
    const std::size_t steps = h.editor.Steps().UndoCount();
    h.backend.ResetBeeps();
    h.Keys({kAltL, kCtrlY});
    h.Type(file.path + "\r");
    h.Type("y");
    h.Run();
    EXPECT_EQ(h.ScreenRowText(1, 44, 78), file.message);
    EXPECT_EQ(h.Beeps(), 3);
    EXPECT_EQ(TrimmedRight(h.EditRowText(1)).substr(0, 4), "work");
    EXPECT_EQ(h.editor.CurrentFileName(), name);
    EXPECT_TRUE(h.editor.HasUnsavedChanges());
    EXPECT_FALSE(h.editor.Sauce().has_value());
    EXPECT_FALSE(h.editor.IceColours());
    EXPECT_EQ(h.editor.Steps().UndoCount(), steps) << "the load made no step of its own";
    // The next key (one that does nothing) brings the title row back, with
    // its "*".
    h.Press({key::Alt('K')});
    EXPECT_EQ(h.ScreenSnapshot(), before);
    EXPECT_EQ(h.ScreenRowText(1, 45, 45), "*");
  }
  h.Key(kAltX);
  h.Run();  // the keys run out in the question
  EXPECT_NE(PresentedRowText(h.backend, 12).find("Unsaved changes - exit anyway?"), std::string::npos) << PresentedRowText(h.backend, 12);
}

// Named on the command line, a file that cannot be read leaves the blank
// picture, keeps its name, and the title row says why.
TEST(AFailedLoad, AtStartUpLeavesTheBlankPictureWithTheMessage) {
  EditorHarness probe;
  for (const Unreadable& file : UnreadableFiles(probe)) {
    SCOPED_TRACE(file.name);
    EditorHarnessOptions options;
    options.args = std::vector<std::string>{file.path};
    EditorHarness h(std::move(options));
    ASSERT_FALSE(h.Start().has_value());
    EXPECT_EQ(h.ScreenRowText(1, 44, 78), file.message);
    for (int row = 1; row <= core::kEditRows; ++row) EXPECT_EQ(h.EditRowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(h.EditCell(1, 1).attr, 0x03);
    EXPECT_EQ(h.editor.CurrentFileName(), file.path);
    EXPECT_FALSE(h.editor.HasUnsavedChanges());
  }
}

}  // namespace
}  // namespace canvaro::commands
