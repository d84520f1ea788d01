// canvaro-convert as a user runs it: the corpus converted to every format
// and compared with what the editor's own load and writers give, the
// output names, the options, and the failures (messages on standard error,
// non-zero exit, no output file, an old output file left as it was), and
// the pictures of .PNG output, read back pixel by pixel.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/area_file.h"
#include "commands/load.h"
#include "core/editor.h"
#include "screenfiles/corpus_files.h"
#include "screenfiles/load.h"
#include "screenfiles/png_pixels.h"
#include "screenfiles/scratch_mount.h"
#include "screenfiles/screen_file.h"
#include "screenfiles/screen_rows.h"
#include "support/editor_harness.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::ReadWholeFile;
using test::AllScreens;
using test::ProjectScreens;
using test::TempDir;

// Runs the canvaro-convert binary through a shell and judges it by its exit status, its two output
// streams and the files left in a temporary directory. Expected bytes are not stored: EditorBytes
// loads the same inputs into an in-process editor and encodes them, and Mismatch compares the two
// results. Pictures are decoded instead and checked cell by cell against the PC colours, with
// SolidColour choosing which corpus cells can be judged and CellNotIn reading their pixels. Status
// 0 is success, 2 a wrong command line, 1 a file or stream that could not be read or written. The
// refusal tests also compare directory listings, so Convert must clear away its own capture files
// before it returns.
struct ConvertRun {
  int status = -1;
  std::string out, err;
};

// Runs canvaro-convert with the arguments (none may hold a quote).
ConvertRun Convert(const TempDir& dir, const std::vector<std::string>& args) {
  // Single quotes make the shell pass each argument on literally, so a mask such as *.ans or a raw
  // escape byte reaches the program unchanged. A quote inside an argument would end the quoting
  // early.
  std::string command = "'" + test::BinaryPath("app/canvaro-convert") + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  // Both streams are captured in files inside the test's own directory, so a listing taken while
  // the program runs would include them.
  command += " >'" + dir.Path(".out") + "' 2>'" + dir.Path(".err") + "'";
  const int raw = std::system(command.c_str());
  ConvertRun run;
  // std::system gives a wait status, not an exit code, so it has to be unpacked. The -1 for a run
  // that did not exit normally equals none of the statuses the tests expect.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadWholeFile(dir.Path(".out"));
  run.err = ReadWholeFile(dir.Path(".err"));
  // Without these removals the EntriesOf checks would find .out and .err beside the converter's
  // own files.
  std::filesystem::remove(dir.Path(".out"));
  std::filesystem::remove(dir.Path(".err"));
  return run;
}

// Lists one level only, by bare name: a subdirectory appears as an entry but its contents do not.
// The set is sorted by byte value, which OutputNamesFollowTheSaveCommandsRules relies on when it
// takes the first file.
std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What the editor itself gives: the files loaded one after another, the
// area (by default the whole picture) written in the format, with the
// screen's iCE colours and record.
std::string EditorBytes(const std::vector<std::string>& inputs, ScreenFormat format,
                        const std::optional<core::Area>& wanted, StartAction start) {
  // A fresh harness for each call keeps one picture from leaking into the next. Start returns
  // something that tests false when it succeeds.
  test::EditorHarness h;
  EXPECT_FALSE(h.Start());
  // The inputs go into the same editor in order, so a later file is loaded over the state the
  // earlier ones left, which is what several INPUT arguments are compared with.
  for (const std::string& input : inputs) commands::LoadScreenFile(h.editor, input);
  // The whole picture is asked for after the loads, because its extent is that of the picture they
  // produced.
  const core::Area area = wanted.value_or(h.editor.WholePicture());
  const CellRows rows = ReadAreaRows(h.editor.EditWindow(), area.left, area.top, area.right, area.bottom);
  std::string bytes;
  // The encoder hands its output over in pieces, so they are joined here to give the complete file
  // contents.
  EncodeScreenFile(format, rows, start, commands::EditorScreenExtras(h.editor), [&](std::string_view piece) { bytes += piece; });
  return bytes;
}

// The whole picture, every row of it.
const std::optional<core::Area> kWhole;

// The rows of the picture the editor loads from the file.
int PictureRowsOf(const std::string& file) {
  // Uses the editor's own count, so size checks based on it do not depend on what the converter
  // wrote.
  test::EditorHarness h;
  EXPECT_FALSE(h.Start());
  commands::LoadScreenFile(h.editor, file);
  return h.editor.PictureRows();
}

// Empty when the bytes are equal, else where they part (the bytes are too
// many to print whole).
std::string Mismatch(const std::string& got, const std::string& expected) {
  // An empty result means equal, which lets callers compare with "" and get the message printed on
  // failure.
  if (got == expected) return "";
  // For got "abX" and expected "abcd" the scan stops at 2, giving "differ from byte 2 of 4 (got
  // 3)". When one string is a prefix of the other, it stops at the shorter length.
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "differ from byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + " (got " +
         std::to_string(got.size()) + ")";
}

// Takes each corpus file through each output name, then through standard output. The output names
// repeat from file to file, so from the second file on the converter is also replacing an existing
// output.
TEST(Convert, CorpusInEveryFormatAsTheEditorWritesIt) {
  TempDir dir;
  struct Form {
    const char* name;
    ScreenFormat format;
  };
  // Some formats appear under two names on purpose: .PAS and .INC both give Source, .ASC and .TXT
  // both give Text, and the low.* names show that small letters select the same writer.
  const std::vector<Form> forms = {{"OUT.ANS", ScreenFormat::Ansi},   {"OUT.AVT", ScreenFormat::Avatar},
                                   {"OUT.ASC", ScreenFormat::Text},   {"OUT.PAS", ScreenFormat::Source},
                                   {"OUT.INC", ScreenFormat::Source}, {"OUT.BIN", ScreenFormat::Binary},
                                   {"low.ans", ScreenFormat::Ansi},   {"low.bin", ScreenFormat::Binary},
                                   {"OUT.TXT", ScreenFormat::Text},   {"OUT.UTF8ANS", ScreenFormat::Utf8Ansi},
                                   {"low.utf8ans", ScreenFormat::Utf8Ansi}};
  const std::vector<std::string> files = AllScreens();
  // With an empty corpus the loops below would check nothing and the test would still pass.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    for (const Form& form : forms) {
      const ConvertRun run = Convert(dir, {file, dir.Path(form.name)});
      ASSERT_EQ(run.status, 0) << file << " " << form.name << ": " << run.err;
      EXPECT_EQ(Mismatch(ReadWholeFile(dir.Path(form.name)), EditorBytes({file}, form.format, kWhole, StartAction::None)),
                "")
          << file << " as " << form.name;
    }
    // Every row: 160 bytes a row.
    EXPECT_EQ(ReadWholeFile(dir.Path("OUT.BIN")).size(), 160u * static_cast<std::size_t>(PictureRowsOf(file)));
    // OUTPUT "-": the UTF-8 form on standard output, and no file.
    const std::set<std::string> before = EntriesOf(dir.path());
    // A start action is given here so that this form is also compared with something other than
    // StartAction::None.
    const ConvertRun out = Convert(dir, {"--start", "clear", file, "-"});
    ASSERT_EQ(out.status, 0) << file << ": " << out.err;
    EXPECT_EQ(Mismatch(out.out, EditorBytes({file}, ScreenFormat::Utf8Ansi, kWhole, StartAction::ClearScreen)), "")
        << file << " to standard output";
    // Convert has already removed its capture files, so equal listings mean that "-" was not taken
    // as a file name.
    EXPECT_EQ(EntriesOf(dir.path()), before);
  }
}

TEST(Convert, NameWithoutExtensionWritesThreeFiles) {
  TempDir dir;
  const std::string file = ProjectScreens().front();
  // The directory's name holds a dot so that "a.dir/PIC" has one before its last part. Taking
  // ".dir/PIC" as the extension would be wrong; PIC has none and gets three forms.
  std::filesystem::create_directory(dir.Path("a.dir"));
  const ConvertRun run = Convert(dir, {file, dir.Path("a.dir/PIC")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(EntriesOf(dir.Path("a.dir")), (std::set<std::string>{"PIC.ANS", "PIC.ASC", "PIC.AVT"}));
  EXPECT_EQ(Mismatch(ReadWholeFile(dir.Path("a.dir/PIC.ASC")), EditorBytes({file}, ScreenFormat::Text, kWhole, StartAction::None)), "");
  EXPECT_EQ(Mismatch(ReadWholeFile(dir.Path("a.dir/PIC.ANS")), EditorBytes({file}, ScreenFormat::Ansi, kWhole, StartAction::None)), "");
  EXPECT_EQ(Mismatch(ReadWholeFile(dir.Path("a.dir/PIC.AVT")), EditorBytes({file}, ScreenFormat::Avatar, kWhole, StartAction::None)), "");
}

// The output's extension is what follows the last dot of its last part, in
// any case, as in the editor's save command; a name without one gets the
// three forms, in small letters when it has a small letter.
TEST(Convert, OutputNamesFollowTheSaveCommandsRules) {
  TempDir dir;
  const std::string input = dir.Write("in.ans", "\x1b[1;33mHi");
  std::filesystem::create_directory(dir.Path("out"));
  struct Case {
    std::string output;
    std::set<std::string> files;
    // The first file is the smallest name in the set: for "pic" that is pic.ans, since 'n' sorts
    // before 's' and 'v', so the expected start is an ANSI sequence.
    std::string start;  // the first bytes of the first file by name
  };
  // In names with two dots only the last counts: x.ans.png must begin as a PNG and x.ans.txt as
  // plain text, without the colour sequence that an ANSI file would start with.
  const std::vector<Case> cases = {
      {"x.v2.ans", {"x.v2.ans"}, "\x1b[1;33m"},
      {"x.ans.png", {"x.ans.png"}, "\x89PNG"},
      {"pic.Avt", {"pic.Avt"}, "\x16\x01\x0E"},
      {"x.ans.txt", {"x.ans.txt"}, "Hi"},
      {"pic", {"pic.asc", "pic.ans", "pic.avt"}, "\x1b[1;33m"},
      {"PIC", {"PIC.ASC", "PIC.ANS", "PIC.AVT"}, "\x1b[1;33m"},
  };
  for (const Case& c : cases) {
    // The directory is shared by the cases, so it is emptied first; leftovers would break the
    // exact comparison of names.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("out"))) std::filesystem::remove(e.path());
    const ConvertRun run = Convert(dir, {input, dir.Path("out/" + c.output)});
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.err;
    EXPECT_EQ(EntriesOf(dir.Path("out")), c.files) << c.output;
    const std::string first = ReadWholeFile(dir.Path("out/" + *c.files.begin()));
    EXPECT_EQ(first.substr(0, c.start.size()), c.start) << c.output;
  }
}

TEST(Convert, AreaStartAndSeveralInputs) {
  TempDir dir;
  const std::vector<std::string> files = ProjectScreens();
  // The cases index files[0] and files[1], so fewer than two screens must stop the test here.
  ASSERT_GE(files.size(), 2u);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> inputs;
    const char* output;
    ScreenFormat format;
    std::optional<core::Area> area;
    StartAction start;
  };
  // Options are given both as two arguments and joined with "=", so both spellings are covered for
  // --area and --start.
  const std::vector<Case> cases = {
      {"an area", {"--area", "2,3,10,5"}, {files[0]}, "A.BIN", ScreenFormat::Binary, core::Area{2, 3, 10, 5},
       StartAction::None},
      {"an area given with =", {"--area=5,1,80,23"}, {files[1]}, "A.ANS", ScreenFormat::Ansi, core::Area{5, 1, 80, 23},
       StartAction::None},
      {"home", {"--start", "home"}, {files[0]}, "H.ANS", ScreenFormat::Ansi, kWhole, StartAction::Home},
      {"clear", {"--start=clear"}, {files[0]}, "C.AVT", ScreenFormat::Avatar, kWhole, StartAction::ClearScreen},
      {"none", {"--start", "none"}, {files[0]}, "N.ASC", ScreenFormat::Text, kWhole, StartAction::None},
      {"two inputs loaded one after the other", {}, {files[0], files[1]}, "T.ANS", ScreenFormat::Ansi, kWhole,
       StartAction::None},
  };
  for (const Case& c : cases) {
    // The order matters: options, then inputs in loading order, and the output last, since the
    // last name is taken as OUTPUT.
    std::vector<std::string> args = c.options;
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    args.push_back(dir.Path(c.output));
    const ConvertRun run = Convert(dir, args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(Mismatch(ReadWholeFile(dir.Path(c.output)), EditorBytes(c.inputs, c.format, c.area, c.start)), "") << c.name;
  }
  // Columns 2 to 10 are 9 and rows 3 to 5 are 3, at 2 bytes a cell: 54 bytes. The file is still
  // that of the first case, as no other case writes A.BIN.
  EXPECT_EQ(ReadWholeFile(dir.Path("A.BIN")).size(), 9u * 3u * 2u);
}

TEST(Convert, HelpAndWrongUsage) {
  TempDir dir;
  // Help that was asked for goes to standard output with status 0, while the usage text after a
  // mistake is looked for on standard error.
  const ConvertRun help = Convert(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: canvaro-convert [options] INPUT... OUTPUT"), std::string::npos) << help.out;
  const std::string input = ProjectScreens().front();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Rows have two limits. Row 1000 breaks the fixed bound of 999, whereas row 24 is within it and
  // fails only against the 23 rows of this picture. Both count as wrong usage. In the "area
  // missing" case the option stands last, so nothing is left to be its value.
  const std::vector<Case> cases = {
      {"nothing", {}, "needs at least one INPUT and the OUTPUT"},
      {"no output", {input}, "needs at least one INPUT and the OUTPUT"},
      {"unknown option", {"--colour", input, dir.Path("X.ANS")}, "unknown option --colour"},
      {"area out of the edit area", {"--area", "1,1,81,23", input, dir.Path("X.ANS")}, "1 <= L <= R <= 80"},
      {"area turned round", {"--area", "1,10,80,5", input, dir.Path("X.ANS")}, "1 <= T <= B <= 999"},
      {"area past the tallest picture", {"--area", "1,1,80,1000", input, dir.Path("X.ANS")}, "1 <= T <= B <= 999"},
      {"area below the picture", {"--area", "1,1,80,24", input, dir.Path("X.ANS")},
       "1 <= T <= B <= 23, the picture's rows"},
      {"area not numbers", {"--area", "a,b,c,d", input, dir.Path("X.ANS")}, "not a number"},
      {"area too short", {"--area", "1,1,80", input, dir.Path("X.ANS")}, "four numbers"},
      {"area missing", {input, dir.Path("X.ANS"), "--area"}, "--area needs a value"},
      {"start unknown", {"--start", "top", input, dir.Path("X.ANS")}, "none, home or clear"},
      {"output a directory", {input, dir.path() + "/"}, "OUTPUT must name a file"},
  };
  for (const Case& c : cases) {
    const ConvertRun run = Convert(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << c.name;
  }
  // Several cases name X.ANS as a possible output, so an empty directory shows that none of them
  // got as far as creating it.
  EXPECT_TRUE(EntriesOf(dir.path()).empty());
}

TEST(Convert, UnreadableInputAndUnwritableOutput) {
  TempDir dir;
  const std::string input = ProjectScreens().front();
  // The links give the device names ending in .ANS and .PNG, so that both the byte formats and the
  // picture output meet something that is not a regular file.
  std::filesystem::create_symlink("/dev/full", dir.Path("FULL.ANS"));
  std::filesystem::create_symlink("/dev/full", dir.Path("FULL.PNG"));
  // A plain open of a FIFO for reading waits for a writer, and there is none here, so the
  // converter has to refuse it without blocking or this test would hang.
  dir.MakeFifo("fifo.ans");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // The case with one good input and one missing input shows that a failure on a later file fails
  // the whole run, with no output from the file that did load.
  const std::vector<Case> cases = {
      {"missing input", {dir.Path("none.ans"), dir.Path("X.ANS")}, "cannot read " },
      {"a directory as input", {dir.path(), dir.Path("X.ANS")}, "is a directory"},
      {"a FIFO as input", {dir.Path("fifo.ans"), dir.Path("X.ANS")}, "not a regular file"},
      {"a mask as input", {dir.Path("*.ans"), dir.Path("X.ANS")}, "mask"},
      {"one good, one missing input", {input, dir.Path("none.ans"), dir.Path("X.ANS")}, "file not found"},
      {"output in a missing directory", {input, dir.Path("no/X.ANS")}, "cannot create "},
      {"output on a full device", {input, dir.Path("FULL.ANS")}, "FULL.ANS is not a regular file"},
      {"picture in a missing directory", {input, dir.Path("no/X.PNG")}, "cannot create "},
      {"picture on a full device", {input, dir.Path("FULL.PNG")}, "FULL.PNG is not a regular file"},
      {"picture from a missing input", {dir.Path("none.ans"), dir.Path("X.PNG")}, "file not found"},
  };
  for (const Case& c : cases) {
    const ConvertRun run = Convert(dir, c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // An exact listing also catches a partial X.ANS or a temporary file, and shows that the links
    // and the FIFO were not replaced.
    EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"FULL.ANS", "FULL.PNG", "fifo.ans"})) << c.name;
  }
}

// What went wrong is said in words, from a screen of the test's own.
TEST(Convert, FailuresSayWhatHappened) {
  TempDir dir;
  dir.Write("pic.ans", "\x1b[1;33mHi");
  // Each link points to the other, so following either never reaches a file.
  std::filesystem::create_symlink("loop2.ans", dir.Path("loop.ans"));
  std::filesystem::create_symlink("loop.ans", dir.Path("loop2.ans"));
  // Here the link itself exists but its target does not, which must be told apart from a name that
  // is not there at all.
  std::filesystem::create_symlink("gone/pic.ans", dir.Path("dangling.ans"));
  dir.MakeFifo("fifo.ans");
  const std::string input = dir.Path("pic.ans");
  // 300 letters and ".ANS" make a last part of 304 bytes, over the usual limit of 255 for one
  // name.
  const std::string tooLong = dir.Path(std::string(300, 'n') + ".ANS");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an output name over 255 bytes", {input, tooLong}, "cannot write " + tooLong + ": name too long"},
      {"an output through a link loop", {input, dir.Path("loop.ans")},
       "cannot create " + dir.Path("loop.ans") + ": too many levels of links"},
      {"an output FIFO", {input, dir.Path("fifo.ans")}, dir.Path("fifo.ans") + " is not a regular file"},
      {"an output through a link to a missing file", {input, dir.Path("dangling.ans")},
       "cannot create " + dir.Path("dangling.ans") + ": link to a missing file"},
      {"an output in a missing directory", {input, dir.Path("none/X.ANS")},
       "cannot create " + dir.Path("none/X.ANS") + ": no such directory"},
      {"an input through a link loop", {dir.Path("loop.ans"), dir.Path("X.ANS")},
       "cannot read " + dir.Path("loop.ans") + ": too many levels of links"},
      {"an input name over 255 bytes", {tooLong, dir.Path("X.ANS")}, "cannot read " + tooLong + ": name too long"},
      {"an input link to a missing file", {dir.Path("dangling.ans"), dir.Path("X.ANS")},
       "cannot read " + dir.Path("dangling.ans") + ": link to a missing file"},
  };
  const std::set<std::string> before = EntriesOf(dir.path());
  for (const Case& c : cases) {
    const ConvertRun run = Convert(dir, c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    // The whole of standard error is compared, so a second line, such as the usage text, would
    // fail the case too.
    EXPECT_EQ(run.err, "canvaro-convert: " + c.message + "\n") << c.name;
    EXPECT_EQ(EntriesOf(dir.path()), before) << c.name;
  }
}

// An OUTPUT that names an existing directory or an entry that is not a
// regular file is refused, and nothing is written: not beside it either
// (a name without extension would otherwise make its three forms there),
// and not one form of three when another is a directory.
TEST(Convert, AnOutputThatIsADirectoryOrADeviceIsRefused) {
  TempDir dir;
  dir.Write("pic.ans", "Hi");
  dir.MakeDir("sub");
  dir.MakeDir("made.ans");
  // The name "three" stands for three.ans, three.asc and three.avt. With the last one a directory,
  // the other two must not be written first, which the listing below would show.
  dir.MakeDir("three.avt");
  std::filesystem::create_symlink("/dev/null", dir.Path("null"));
  const std::string input = dir.Path("pic.ans");
  struct Case {
    const char* name;
    std::string output;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a directory", dir.Path("sub"), dir.Path("sub") + " is a directory"},
      {"a directory with its separators", dir.path() + "//sub", dir.path() + "//sub is a directory"},
      {"a device", dir.Path("null"), dir.Path("null") + " is not a regular file"},
      {"an output file that is a directory", dir.Path("made.ans"), dir.Path("made.ans") + " is a directory"},
      {"one of the three forms a directory", dir.Path("three"), dir.Path("three.avt") + " is a directory"},
  };
  const std::set<std::string> before = EntriesOf(dir.path());
  for (const Case& c : cases) {
    const ConvertRun run = Convert(dir, {input, c.output});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "canvaro-convert: " + c.message + "\n") << c.name;
    EXPECT_EQ(EntriesOf(dir.path()), before) << c.name;
    // EntriesOf does not look into subdirectories, so a file written inside sub needs a check of
    // its own.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("sub"))) << c.name;
  }
  // Standard output stays "-".
  const ConvertRun run = Convert(dir, {input, "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Hi"), std::string::npos);
}

// Names in the messages are quoted: their control characters come out as
// \xNN, so that a name can neither colour the terminal nor set its title.
TEST(Convert, NamesInMessagesSendNoControls) {
  TempDir dir;
  dir.Write("pic.ans", "Hi");
  const std::string input = dir.Path("pic.ans");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  // The C1 literal is split after \x9B because a hex escape takes as many hex digits as follow,
  // and would swallow the "31". Each byte of that two-byte UTF-8 character is expected as its own
  // \xNN, with capital hex digits.
  const std::vector<Case> cases = {
      {"an output", {input, "/nonexistent/q\x1b[31m RED.asc"},
       "cannot create /nonexistent/q\\x1B[31m RED.asc: no such directory"},
      {"an input", {dir.Path("x\x1b]2;INJECTED\x07y.ans"), dir.Path("X.ANS")},
       "cannot read " + dir.Path("x\\x1B]2;INJECTED\\x07y.ans") + ": file not found"},
      {"a C1 control", {dir.Path("c\xC2\x9B" "31m.ans"), dir.Path("X.ANS")},
       "cannot read " + dir.Path("c\\xC2\\x9B31m.ans") + ": file not found"},
  };
  for (const Case& c : cases) {
    const ConvertRun run = Convert(dir, c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "canvaro-convert: " + c.message + "\n") << c.name;
  }
  const ConvertRun usage = Convert(dir, {"--\x1b[31m", input, dir.Path("X.ANS")});
  EXPECT_EQ(usage.status, 2);
  // rfind with position 0 can match only at the start, so this tests a prefix; the usage text may
  // follow the message.
  EXPECT_EQ(usage.err.rfind("canvaro-convert: unknown option --\\x1B[31m\n", 0), 0u) << usage.err;
  // Looks through all of standard error, so the name must not come out raw in any later line
  // either.
  EXPECT_EQ(usage.err.find('\x1b'), std::string::npos);
}

// Standard output that cannot take the picture (a full disk, a closed
// descriptor) is told in words, not only by the exit status.
TEST(Convert, StandardOutputThatFailsIsTold) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  dir.Write("pic.ans", "\x1b[1;33mHi");
  struct Case {
    const char* redirect;
    const char* message;
  };
  // The first redirect accepts the open but fails writes for lack of space; the second closes
  // descriptor 1 before the program starts, so writes have no valid descriptor.
  const Case cases[] = {
      {">/dev/full", "canvaro-convert: cannot write to standard output: the disk is full\n"},
      {">&-", "canvaro-convert: cannot write to standard output: bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    // The command is built by hand because Convert redirects standard output to its own file.
    const std::string command = "'" + test::BinaryPath("app/canvaro-convert") + "' '" + dir.Path("pic.ans") +
                                "' - " + c.redirect + " 2>'" + dir.Path(".err") + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << c.redirect;
    EXPECT_EQ(ReadWholeFile(dir.Path(".err")), c.message) << c.redirect;
  }
}

TEST(Convert, FullDiskLeavesTheOldOutput) {
  // A whole screen as ANSI, or its picture: more bytes than the disk has
  // left.
  for (const char* name : {"OUT.ANS", "OUT.PNG"}) {
    // Each name gets a file system of its own, so the second pass does not start on a disk already
    // filled by the first.
    test::ScratchMount disk("16k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    TempDir dir;
    // The old file has to be written before Fill uses up the space.
    std::ofstream(disk.Path(name), std::ios::binary) << "old picture";
    disk.Fill();
    // The capture files go to the ordinary temporary directory, not the full disk, so the error
    // message can still be recorded.
    const ConvertRun run = Convert(dir, {"--start", "clear", ProjectScreens().front(), disk.Path(name)});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << name << ": " << run.err;
    EXPECT_EQ(ReadWholeFile(disk.Path(name)), "old picture") << name;
    // The exact listing shows that no half-written file stays on the disk beside the old output.
    EXPECT_EQ(EntriesOf(disk.path()), (std::set<std::string>{name, "filler"})) << name;
  }
}

// The 16 colours of a PC text screen, by colour number.
constexpr std::array<std::uint32_t, 16> kPcColours{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Empty when every pixel of the picture's text cell (column, row from 1;
// 8 x 16 pixels each) has the colour, else the first that has not.
std::string CellNotIn(const test::Pixels& picture, int col, int row, std::uint32_t colour) {
  // Cells count from 1 and pixels from 0: cell (3, 1) covers x 16 to 23 and y 0 to 15.
  for (int y = (row - 1) * 16; y < row * 16; ++y) {
    for (int x = (col - 1) * 8; x < col * 8; ++x) {
      if (picture.At(x, y) != colour) {
        char text[80];
        std::snprintf(text, sizeof text, "pixel %d,%d is %06X, not %06X", x, y, picture.At(x, y), colour);
        return text;
      }
    }
  }
  return "";
}

// What a cell must look like in the picture: a space shows its background
// only, a full block its foreground only. The background is one of the
// eight dark colours: the attribute's top bit makes a cell blink, and a
// picture shows it steady.
std::optional<std::uint32_t> SolidColour(kit::Cell cell) {
  // Attribute 0x1E has background 1, 0x0000AA. Masking with 7 drops the blink bit, so 0x9E gives
  // the same colour. Characters 0 and 0xFF count as blank, like the space.
  if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) return kPcColours[(cell.attr >> 4) & 7];
  if (cell.ch == 0xDB) return kPcColours[cell.attr & 15];
  // Other characters mix both colours in a cell, so no single colour can be expected and the
  // caller passes over them.
  return std::nullopt;
}

// Every row of the picture: 16 pixel rows a picture row.
TEST(Convert, CorpusPictureShowsEveryCellInItsColours) {
  TempDir dir;
  for (const std::string& file : AllScreens()) {
    const ConvertRun run = Convert(dir, {file, dir.Path("PIC.PNG")});
    ASSERT_EQ(run.status, 0) << file << ": " << run.err;
    const std::optional<test::Pixels> picture = test::ReadPng(dir.Path("PIC.PNG"));
    ASSERT_TRUE(picture) << file << ": not a PNG picture";
    // The expected cells come from a separate load in the editor, not from anything the converter
    // reported.
    test::EditorHarness h;
    ASSERT_FALSE(h.Start());
    commands::LoadScreenFile(h.editor, file);
    const int rows = h.editor.PictureRows();
    // 80 columns of 8 pixels make 640. The sizes are asserted before the loop, which reads pixels
    // right up to the last cell.
    ASSERT_EQ(picture->width, 640) << file;
    ASSERT_EQ(picture->height, 16 * rows) << file;
    int solid = 0;
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const kit::Cell cell = h.EditCell(col, row);
        if (const std::optional<std::uint32_t> colour = SolidColour(cell)) {
          ++solid;
          EXPECT_EQ(CellNotIn(*picture, col, row, *colour), "")
              << file << ": cell " << col << "," << row << " (character " << int{cell.ch} << ", attribute "
              << int{cell.attr} << ")";
        }
      }
    }
    // Without this count a screen holding no solid cell would pass with no pixel compared.
    EXPECT_GT(solid, 0) << file << ": no space or full block to look at";
  }
}

TEST(Convert, PictureOfAnAreaAndOfBlinkingCells) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string screen;  // the input file's bytes
    std::vector<std::string> options;
    int width, height;  // of the picture, in pixels
    int col, row;       // a cell of the picture
    std::uint32_t colour;
  };
  // The default size is 80 x 8 by 23 x 16 pixels, 640 x 368. Area 3,2,12,4 has 10 columns and 3
  // rows, so 80 x 48; of the three green spaces on row 2, the third falls on its first cell. Area
  // 2,1,2,1 is one cell, 8 x 16, and stays black because the green space lies in column 1, outside
  // it.
  const std::vector<Case> cases = {
      {"a blue space", "\x1b[44m ", {}, 640, 368, 1, 1, 0x0000AA},
      {"a bright yellow full block", "\x1b[1;33m  \xdb", {}, 640, 368, 3, 1, 0xFFFF55},
      {"a space on blinking black stays black", "\x1b[5;40m ", {}, 640, 368, 1, 1, 0x000000},
      {"a space on blinking red stays dark red", "\x1b[5;41m ", {}, 640, 368, 1, 1, 0xAA0000},
      {"a blinking full block shows its colour", "\x1b[5;1;31m\xdb", {}, 640, 368, 1, 1, 0xFF5555},
      {"the area's first cell starts the picture", "\r\n\x1b[42m   ", {"--area", "3,2,12,4"}, 80, 48, 1, 1,
       0x00AA00},
      {"cells past the area are not drawn", "\x1b[42m ", {"--area", "2,1,2,1"}, 8, 16, 1, 1, 0x000000},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the converter opens it. Opening it again also discards the previous case's screen.
    std::ofstream(dir.Path("IN.ANS"), std::ios::binary) << c.screen;
    std::vector<std::string> args = c.options;
    args.push_back(dir.Path("IN.ANS"));
    args.push_back(dir.Path("pic.png"));
    const ConvertRun run = Convert(dir, args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::optional<test::Pixels> picture = test::ReadPng(dir.Path("pic.png"));
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->width, c.width) << c.name;
    EXPECT_EQ(picture->height, c.height) << c.name;
    EXPECT_EQ(CellNotIn(*picture, c.col, c.row, c.colour), "") << c.name;
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
