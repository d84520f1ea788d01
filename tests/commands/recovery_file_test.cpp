#include "commands/recovery_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "platform/error_text.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::commands {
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

// On the way out the picture goes beside the current file under the first
// name no other file takes (a link there is not followed), and to the
// current directory when the file's own directory takes no new file.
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
    test::EditorHarness h(test::WithRecovery());
    ASSERT_FALSE(h.Start().has_value());
    h.editor.SetCurrentFileName(Expand(c.current, h.dir, here.path()));
    for (const std::string& name : c.taken) std::ofstream(h.PathOf(name)) << "older";
    const std::string victim = here.Write("victim", "not mine");
    if (c.linkInTheWay) {
      ASSERT_EQ(symlink(victim.c_str(), h.PathOf("PIC.ANS.save").c_str()), 0);
    }
    h.TypeAndRun("Kept");
    EXPECT_TRUE(h.editor.HasUnsavedChanges());

    const RecoveryResult result = h.keeper->WriteFinal();
    ASSERT_TRUE(result.file.has_value()) << platform::FailureText(result.failure);
    EXPECT_EQ(*result.file, Expand(c.expected, h.dir, here.path()));
    EXPECT_EQ(test::ModeOf(*result.file), 0600u);
    test::EditorHarness back;
    ASSERT_FALSE(back.Start().has_value());
    LoadScreenFile(back.editor, *result.file);
    EXPECT_EQ(back.EditRowText(1, 1, 4), "Kept");
    for (const std::string& name : c.taken) EXPECT_EQ(ReadWholeFile(h.PathOf(name)), "older");
    EXPECT_EQ(ReadWholeFile(victim), "not mine");
    EXPECT_EQ(RecoveryNote(result), "canvaro: the unsaved picture was written to " + *result.file);
  }
}

}  // namespace
}  // namespace canvaro::commands
