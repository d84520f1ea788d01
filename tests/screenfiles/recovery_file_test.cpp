#include "commands/recovery_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::ReadWholeFile;

struct RecoveryCase {
  const char* name;
  std::string current;             // the current file name; "@" stands for the editor's directory
  std::vector<std::string> taken;  // names already there, in the editor's directory
  bool linkInTheWay;               // the first name is a link to another file
  std::string expected;            // where the picture goes; "@" as above, "." for the current directory
};

std::string Expand(const std::string& name, const std::string& dir, const std::string& here) {
  if (name.starts_with("@")) return dir + name.substr(1);
  if (name.starts_with(".")) return here + name.substr(1);
  return name;
}

// The picture goes beside the current file under the first free name,
// created without following links, and to the current directory when the
// file's own directory takes no new file.
TEST(RecoveryFileTest, FirstFreeNameBesideTheFile) {
  const RecoveryCase cases[] = {
      {"beside the file", "@/PIC.ANS", {}, false, "@/PIC.ANS.save"},
      {"numbered past the taken names",
       "@/PIC.ANS",
       {"PIC.ANS.save", "PIC.ANS.save.1"},
       false,
       "@/PIC.ANS.save.2"},
      {"a planted link is not followed", "@/PIC.ANS", {}, true, "@/PIC.ANS.save.1"},
      {"a mask is untitled", "@/*.A*", {}, false, "@/untitled.save"},
      {"no such directory: the current one", "/no/such/canvaro/dir/PIC.ANS", {}, false, "./PIC.ANS.save"},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir here;
    test::CurrentDirectoryGuard cwd(here.path());
    test::EditorHarness h;
    ASSERT_FALSE(h.Start().has_value());
    h.TypeAndRun("Kept");
    EXPECT_TRUE(h.editor.HasUnsavedChanges());
    h.editor.SetCurrentFileName(Expand(c.current, h.dir, here.path()));
    for (const std::string& name : c.taken) std::ofstream(h.PathOf(name)) << "older";
    const std::string victim = here.Write("victim", "not mine");
    if (c.linkInTheWay) {
      ASSERT_EQ(symlink(victim.c_str(), h.PathOf("PIC.ANS.save").c_str()), 0);
    }

    const commands::RecoveryResult result = commands::WriteRecoveryFile(h.editor);
    ASSERT_TRUE(result.file.has_value()) << result.dosError;
    EXPECT_EQ(*result.file, Expand(c.expected, h.dir, here.path()));
    const std::string bytes = ReadWholeFile(*result.file);
    EXPECT_NE(bytes.find("Kept"), std::string::npos);
    EXPECT_FALSE(bytes.starts_with("\x1b[2J")) << "start action None";
    for (const std::string& name : c.taken) EXPECT_EQ(ReadWholeFile(h.PathOf(name)), "older");
    EXPECT_EQ(ReadWholeFile(victim), "not mine");
    EXPECT_EQ(commands::RecoveryNote(result), "canvaro: the unsaved picture was written to " + *result.file);
  }
}

// The recovery file is the screen as a save of it would be: an iCE
// screen's bright backgrounds (a space with bit 7 at the end of a row
// included) and its SAUCE record with the comments come back when it is
// loaded.
TEST(RecoveryFileTest, AnIceScreenAndItsRecordComeBack) {
  test::TempDir here;
  test::CurrentDirectoryGuard cwd(here.path());
  test::EditorHarness h;
  ASSERT_FALSE(h.Start().has_value());
  h.SetEditCell(80, 1, {' ', 0xC0});
  h.SetEditCell(1, 2, {'x', 0x9E});
  SauceRecord record = NewSauceRecord("20260101");
  record.SetTitle("Kept title");
  record.comments = {"one comment"};
  h.editor.SetSauce(record);
  h.editor.SetIceColours(true);
  h.editor.SetCurrentFileName(h.PathOf("PIC.ANS"));
  h.TypeAndRun("Kept");
  ASSERT_TRUE(h.editor.HasUnsavedChanges());

  const commands::RecoveryResult result = commands::WriteRecoveryFile(h.editor);
  ASSERT_TRUE(result.file.has_value()) << result.dosError;
  test::EditorHarness back;
  ASSERT_FALSE(back.Start().has_value());
  commands::LoadScreenFile(back.editor, *result.file);
  EXPECT_TRUE(back.editor.IceColours());
  EXPECT_EQ(back.EditCell(80, 1).attr & 0xF0, 0xC0) << "the bright background of a space at the row's end";
  EXPECT_EQ(back.EditCell(1, 2), (kit::Cell{'x', 0x9E}));
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(back.EditCell(col, 1).ch, "Kept"[col - 1]);
  ASSERT_TRUE(back.editor.Sauce().has_value());
  EXPECT_EQ(back.editor.Sauce()->Title(), "Kept title");
  ASSERT_EQ(back.editor.Sauce()->comments.size(), 1u);
  EXPECT_TRUE(back.editor.Sauce()->comments[0].starts_with("one comment"));
}

}  // namespace
}  // namespace canvaro::screenfiles
