// The save command writes no file at a name that is an existing directory
// or an entry that is not a regular file, nor beside it: two beeps, and the
// title row says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/editor.h"
#include "support/editor_harness.h"
#include "support/test_support.h"

namespace canvaro::commands {
namespace {

using test::EditorHarness;
namespace key = kit::key;

constexpr kit::KeyWord kAltS = 0x1F00;
constexpr kit::KeyWord kCtrlY = key::Ctrl('Y');

std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(SaveRefusal, ADirectoryOrADeviceIsNoFileToWrite) {
  EditorHarness h;
  ASSERT_FALSE(h.Start().has_value());
  std::filesystem::create_directory(h.PathOf("sub"));
  std::filesystem::create_directory(h.PathOf("made.ans"));
  std::filesystem::create_directory(h.PathOf("three.avt"));
  std::filesystem::create_symlink("/dev/null", h.PathOf("null"));
  struct Case {
    const char* name;
    std::string typed;
    std::string message;  // the title row's columns 44..78, trimmed
  };
  const Case cases[] = {
      {"a directory", "sub", " sub is a directory"},
      {"a device", "null", " null is not a regular file"},
      {"a file name that is a directory", "made.ans", " made.ans is a directory"},
      {"one of the three forms a directory", "three", " three.avt is a directory"},
  };
  const std::set<std::string> before = EntriesOf(h.dir);
  h.TypeAndRun("work");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.backend.ResetBeeps();
    h.Keys({kAltS, kCtrlY});
    h.Type(h.PathOf(c.typed) + "\r");
    h.Run();
    EXPECT_EQ(test::TrimmedRight(h.ScreenRowText(1, 44, 78)), c.message);
    EXPECT_EQ(h.Beeps(), 2);
    EXPECT_EQ(EntriesOf(h.dir), before);
    EXPECT_TRUE(std::filesystem::is_empty(h.PathOf("sub")));
    EXPECT_TRUE(h.editor.HasUnsavedChanges());
  }
}

}  // namespace
}  // namespace canvaro::commands
