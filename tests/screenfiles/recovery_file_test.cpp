#include "commands/recovery_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace canvaro::screenfiles
