/*
 * Helpers for end-to-end tests that drive an installed program from outside and compare what it
 * shows or writes. One path runs a program without a terminal through RunToEnd and hands back its
 * status and both output streams. The other goes through the Scenario fixture, which starts the
 * editor in a pseudo-terminal, sends keys and waits for text before the next keys. The comparison
 * functions return an empty string on a match and a readable account of the difference otherwise,
 * so a test can expect "" and still get a useful failure message. StartShowing or Start has to
 * come before the other Scenario steps here, because they use the process it creates.
 */
#include "scenarios/scenario.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "kit/cp437.h"
#include "support/expected_help.h"

extern char** environ;

namespace canvaro::test {

namespace keys {
std::string Alt(char letter) { return std::string(kEsc) + letter; }
}  // namespace keys

std::string Repeat(std::string_view key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

// An override that is set but empty counts as unset, so the staging prefix is used.
std::string CanvaroProgram() {
  const char* chosen = std::getenv("CANVARO_SCENARIO_BIN");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return CANVARO_SCENARIO_PREFIX "/bin/canvaro";
}

std::string ConvertProgram() {
  return (std::filesystem::path(CanvaroProgram()).parent_path() / "canvaro-convert").string();
}

std::string SampleBoard() { return CANVARO_SOURCE_DIR "/examples/board"; }

namespace {

// An entry without "=" is its own name: find gives npos and substr then takes the whole string.
std::string EnvName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// waitpid is called without WUNTRACED, so a child that did not exit was ended by a signal.
ExitStatus StatusOf(int raw) {
  if (WIFEXITED(raw)) return ExitStatus::Code(WEXITSTATUS(raw));
  return ExitStatus::Signal(WTERMSIG(raw));
}

}  // namespace

// The output goes to files rather than pipes, so the child cannot block on a full pipe while the
// parent only waits. Failed redirection, chdir or execve in the child all show up as exit code
// 127.
Finished RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::string>& env) {
  const TempDir streams;
  const std::string outPath = streams.Path("out"), errPath = streams.Path("err");
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) envStrings.emplace_back(*e);
  for (const std::string& extra : env) {
    // An extra entry replaces the inherited one of the same name, so the child never sees two;
    // among extras of one name the last wins.
    std::erase_if(envStrings, [&](const std::string& e) { return EnvName(e) == EnvName(extra); });
    envStrings.push_back(extra);
  }
  // These arrays point into argStrings and envStrings, which must not change from here on. They
  // are built before fork, leaving the child little more than system calls to make.
  std::vector<char*> argv, envp;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return {ExitStatus::Code(127), "", ""};
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit, unlike exit, runs no atexit handlers and does not flush the stdio buffers copied from
    // the test process, whose output would otherwise appear twice.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    setsid();  // no controlling terminal: the program must not need one
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int raw = 0;
  // A wait interrupted by a signal returns -1 and is taken up again.
  while (waitpid(pid, &raw, 0) < 0) {
  }
  return {StatusOf(raw), ReadWholeFile(outPath), ReadWholeFile(errPath)};
}

DirectoryContents ContentsOf(const std::string& dir) {
  DirectoryContents contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string relative = std::filesystem::relative(entry.path(), dir).string();
    if (entry.is_directory())
      contents[relative + "/"] = "";
    else
      contents[relative] = ReadWholeFile(entry.path().string());
  }
  return contents;
}

// When one string is a prefix of the other, they part at the shorter one's end: "ab" against "abc"
// gives 2 bytes against 3, parting at byte 2, with "" and "c" as the excerpts. Each excerpt holds
// at most 16 bytes.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  std::ostringstream out;
  out << got.size() << " bytes against " << expected.size() << ", parting at byte " << at << ":";
  for (const std::string* bytes : {&got, &expected}) {
    out << " \"";
    for (std::size_t i = at; i < bytes->size() && i < at + 16; ++i) {
      // Unsigned, so that bytes from 0x80 up do not turn negative and spoil the comparison and the
      // two hex digits.
      const auto b = static_cast<unsigned char>((*bytes)[i]);
      if (b >= 0x20 && b < 0x7F)
        out << static_cast<char>(b);
      else
        out << "\\x" << std::hex << (b >> 4) << (b & 15) << std::dec;
    }
    out << "\"";
  }
  return out.str();
}

std::string EditAreaDifferences(const PtyProcess& p, const std::string& binary) {
  constexpr int kCols = 80, kRows = 23;
  // Needs whole rows of 160 bytes and at least 23 of them, 3680 bytes; this keeps the indexing
  // below in bounds. Further rows are accepted but not compared.
  if (binary.size() < 2u * kCols * kRows || binary.size() % (2u * kCols) != 0)
    return "the binary screen has " + std::to_string(binary.size()) + " bytes";
  std::ostringstream out;
  int shown = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      // Two bytes a cell, row by row: column 3 of row 2 is cell 82, at byte 164.
      const std::size_t at = 2u * static_cast<std::size_t>((row - 1) * kCols + (col - 1));
      const auto ch = static_cast<std::uint8_t>(binary[at]);
      const auto attr = static_cast<std::uint8_t>(binary[at + 1]);
      // Edit row 1 is on terminal row 3, below the title and status rows, so this fits the 25-row
      // layout and not the shifted view of 24 rows.
      const ScreenCell cell = p.CellAt(col, row + 2);
      const std::string glyph = kit::Cp437GlyphUtf8(ch);
      // 0x1E is colour 14 on 1. Bit 7 is blink and not part of the background, so 0x9E has the
      // same colours, blinking.
      const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
      const bool blink = (attr & 0x80) != 0;
      if (cell.glyph == glyph && cell.fg == fg && cell.bg == bg && cell.blink == blink) continue;
      // Ten differences are listed; the eleventh only adds the "..." and ends the comparison.
      if (++shown > 10) return out.str() + "...\n";
      out << "(" << col << ", " << row << "): shows \"" << cell.glyph << "\" " << cell.fg << " on " << cell.bg
          << (cell.blink ? " blinking" : "") << ", the cell is 0x" << std::hex << int{ch} << " in 0x" << int{attr}
          << std::dec << " (\"" << glyph << "\" " << fg << " on " << bg << ")\n";
    }
  }
  return out.str();
}

namespace {

constexpr int kPictureTop = 3, kPictureRows = 23, kPictureCols = 80;

std::string Describe(const ScreenCell& c) {
  std::ostringstream out;
  out << '"' << c.glyph << "\" " << c.fg << " on " << c.bg << (c.blink ? " blinking" : "") << (c.bold ? " bold" : "")
      << (c.reverse ? " reverse" : "") << (c.underline ? " underlined" : "");
  return out.str();
}

// Stricter than EditAreaDifferences, which leaves bold, reverse and underline out.
bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink &&
         a.reverse == b.reverse && a.underline == b.underline;
}

}  // namespace

Picture PictureOf(const PtyProcess& p) {
  Picture picture;
  for (int row = kPictureTop; row < kPictureTop + kPictureRows; ++row)
    for (int col = 1; col <= kPictureCols; ++col) picture.cells.push_back(p.CellAt(col, row));
  return picture;
}

std::string PictureDifferences(const Picture& got, const Picture& expected) {
  std::ostringstream out;
  int shown = 0;
  // Only the cells both pictures have are compared; those from PictureOf always have 1840.
  for (std::size_t i = 0; i < got.cells.size() && i < expected.cells.size(); ++i) {
    if (SameCell(got.cells[i], expected.cells[i])) continue;
    if (++shown > 10) return out.str() + "...\n";
    // Undoes the row-by-row order of PictureOf, counting from the edit area's corner and not the
    // terminal's: index 165 is column 6, row 3.
    const int col = static_cast<int>(i) % kPictureCols + 1, row = static_cast<int>(i) / kPictureCols + 1;
    out << "(" << col << ", " << row << "): " << Describe(got.cells[i]) << ", was " << Describe(expected.cells[i])
        << "\n";
  }
  return out.str();
}

void ExpectHelpRows(const PtyProcess& p) {
  EXPECT_EQ(p.RowText(1), "\u2554" + Repeat("\u2550", 78) + "\u2557");
  for (int i = 0; i < kHelpRowCount; ++i) {
    std::string text = kExpectedHelp[i];
    // Pads to the 78 columns between the frame's sides, and would cut a longer line. resize counts
    // bytes, so this relies on one byte per column.
    text.resize(78, ' ');
    EXPECT_EQ(p.RowText(2 + i), "\u2551" + text + "\u2551") << "screen row " << 2 + i;
  }
}

// A failed ASSERT returns from this function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop the test as well.
void Scenario::StartShowing(const std::vector<std::string>& args, std::string_view text,
                            const std::vector<std::string>& env) {
  PtyOptions options;
  options.program = CanvaroProgram();
  options.args = args;
  options.env = {"NBX=" + SampleBoard(), "TASK="};
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.cwd = dir_.path();
  options.cols = cols_;
  options.rows = rows_;
  ASSERT_TRUE(std::filesystem::exists(options.program)) << "no canvaro installed at " << options.program;
  // A second start in the same test replaces the process but keeps dir_, so a test can reopen
  // files the previous run left.
  editor_ = std::make_unique<PtyProcess>(options);
  ASSERT_TRUE(editor_->WaitForText(text)) << editor_->ScreenText();
  Settle();
}

// Waits for text of the title row, which a terminal of 24 rows does not show while editing; tests
// of that size call StartShowing with other text.
void Scenario::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  StartShowing(args, "Press Alt-H for Help", env);
}

void Scenario::Settle() { ASSERT_TRUE(editor_->WaitSettled()) << editor_->ScreenText(); }

// Waits for the window before sending y, which would otherwise risk being typed into the picture.
void Scenario::LeaveWithAltX() {
  p().Send(keys::Alt('x'));
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  p().Send("y");
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
}

// A takes the place of both corners, so no Enter follows it and the next thing to wait for is the
// action window.
void Scenario::SaveWholeWith(const std::string& name, const std::string& actionKeys, const std::string& lastFile) {
  p().Send(keys::Alt('s'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName:")) << p().ScreenText();
  p().Send(keys::kCtrlY + name + keys::kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send("A");
  ASSERT_TRUE(p().WaitForText("[ Action ]")) << p().ScreenText();
  p().Send(actionKeys + keys::kEnter);
  ASSERT_TRUE(p().WaitUntil([&] { return std::filesystem::exists(Path(lastFile)); })) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(1, "Saved ")) << p().ScreenText();
  Settle();
}

// Each prompt is awaited before its keys are sent, so a failure shows the step that did not come
// up.
void Scenario::SaveWith(const std::string& name, const std::string& firstCorner, const std::string& secondCorner,
                        const std::string& actionKeys, const std::string& lastFile) {
  p().Send(keys::Alt('s'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName:")) << p().ScreenText();
  p().Send(keys::kCtrlY + name + keys::kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(firstCorner + keys::kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to lower right corner and press enter")) << p().ScreenText();
  p().Send(secondCorner + keys::kEnter);
  ASSERT_TRUE(p().WaitForText("[ Action ]")) << p().ScreenText();
  p().Send(actionKeys + keys::kEnter);
  // This passes at once if the file was there before the save, and a file can exist before it is
  // fully written; the wait for the title row covers both.
  ASSERT_TRUE(p().WaitUntil([&] { return std::filesystem::exists(Path(lastFile)); })) << p().ScreenText();
  // The title row says what was written until the next key.
  ASSERT_TRUE(p().WaitForRowText(1, "Saved ")) << p().ScreenText();
  Settle();
}

}  // namespace canvaro::test
