#pragma once
// Scenarios: the installed canvaro in a pseudo-terminal read back as a
// terminal shows it, one everyday task from the start of the program to
// its exit, in a working directory of its own beside the sample board.
//
// The programs are those of the installation layout: the build installed
// into a staging prefix, or the canvaro named by CANVARO_SCENARIO_BIN (a
// package's), with canvaro-convert beside it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {

// Keys as xterm sends them.
namespace keys {
inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[F";
inline constexpr char kPgUp[] = "\x1b[5~";
inline constexpr char kPgDn[] = "\x1b[6~";
inline constexpr char kCtrlY[] = "\x19";  // clears an entry field
// Alt with a letter: ESC, then the letter.
std::string Alt(char letter);
}  // namespace keys

// `key` `n` times.
std::string Repeat(std::string_view key, int n);

// The installed canvaro and the canvaro-convert beside it.
std::string CanvaroProgram();
std::string ConvertProgram();
// The sample board of the source tree.
std::string SampleBoard();

// A program run to its end without a terminal, and what it wrote.
struct Finished {
  ExitStatus status;
  std::string out;
  std::string err;
};
// `env` entries ("NAME=value") are added to the test's own environment.
Finished RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::string>& env = {});

// Every file under a directory by its relative path, with its bytes (a
// directory as its path with a trailing "/" and no bytes).
using DirectoryContents = std::map<std::string, std::string>;
DirectoryContents ContentsOf(const std::string& dir);

// Empty when the two byte strings are equal, else where they part.
std::string FirstDifference(const std::string& got, const std::string& expected);

// The edit area as the terminal shows it, against the first 23 rows of a
// binary screen of 80 columns (character byte, attribute byte): the glyph
// of each
// character and the colours and blink of each attribute. Empty when every
// cell matches, else the first differences, one a line.
std::string EditAreaDifferences(const PtyProcess& p, const std::string& binary);

// The edit area (screen rows 3..25) as the terminal shows it: every cell's
// glyph, colours and attributes.
struct Picture {
  std::vector<ScreenCell> cells;
};
Picture PictureOf(const PtyProcess& p);
// Empty when the two are the same, else the first cells that differ.
std::string PictureDifferences(const Picture& got, const Picture& expected);

// Expects the help screen's top frame row on terminal row 1 and its 23
// rows of text, each between the frame's sides, on rows 2..24.
void ExpectHelpRows(const PtyProcess& p);

class Scenario : public ::testing::Test {
 protected:
  // Starts canvaro with these arguments in the working directory, NBX on
  // the sample board, and waits for the editor's title row.
  void Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // The terminal's size for the next start (80 x 25 unless set).
  void SetTerminalSize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
  }
  // Starts canvaro and waits for the program to settle, whatever it shows.
  void StartShowing(const std::vector<std::string>& args, std::string_view text,
                    const std::vector<std::string>& env = {});
  // Alt-X, then y: the program ends with code 0 and gives the terminal back.
  void LeaveWithAltX();
  // Alt-S: `name` typed over the offered name, the area's corners reached
  // with their keys (each then accepted with Enter), the start action
  // chosen with its keys; returns once `lastFile` is there and the title
  // row says what was saved.
  void SaveWith(const std::string& name, const std::string& firstCorner, const std::string& secondCorner,
                const std::string& actionKeys, const std::string& lastFile);
  // The same for the whole picture, marked with A at the first corner.
  void SaveWholeWith(const std::string& name, const std::string& actionKeys, const std::string& lastFile);
  // Waits until the program has drawn everything the last keys caused.
  void Settle();

  PtyProcess& p() { return *editor_; }
  const TempDir& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

 private:
  TempDir dir_;
  std::unique_ptr<PtyProcess> editor_;
  int cols_ = 80;
  int rows_ = 25;
};

}  // namespace canvaro::test
