#pragma once
// A whole editor on the headless backend, for behaviour tests: queue keys,
// text and clicks, run the edit loop until the queue is used up or the
// editor leaves, then read the edit area, the screen, the cursor and the
// beeps.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/recovery_file.h"
#include "core/editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"
#include "shell/command_shell.h"
#include "support/temp_dir.h"

namespace canvaro::test {

struct EditorHarnessOptions {
  bool colour = true;
  bool mouse = true;
  // The command-line parameters after the program name. Without them the
  // harness passes one: "untitled.ans" in its own empty directory, which
  // does not exist, so the editor opens on a blank edit area.
  std::optional<std::vector<std::string>> args;
  // A DOS to use instead of the real one (a test subclass that makes some
  // call fail); the harness owns it.
  std::unique_ptr<platform::Dos> dos;
  // Keep the recovery file current as the program does (a RecoveryKeeper
  // with its worker thread), writing through `recoveryDos` when given.
  bool recovery = false;
  std::unique_ptr<platform::Dos> recoveryDos;
};

// The options with the recovery file kept current.
inline EditorHarnessOptions WithRecovery(EditorHarnessOptions options = {}) {
  options.recovery = true;
  return options;
}

// How a run of the edit loop ended.
enum class RunEnd {
  InputExhausted,  // the key queue was used up while the editor waited
  Exited,          // the exit flag was set (a confirmed exit)
  ProgramExit,     // a platform::ProgramExit ended the program
};

struct RunResult {
  RunEnd end = RunEnd::InputExhausted;
  int exitCode = 0;  // for ProgramExit
};

class EditorHarness {
 public:
  explicit EditorHarness(EditorHarnessOptions options = {});
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // A fresh empty directory of the harness's own, removed with everything
  // in it when the harness goes.
  const TempDir temp;
  const std::string dir;
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit;
  std::unique_ptr<platform::Dos> ownedDos;
  platform::Dos& dos;
  platform::RecordingSpeaker speaker;
  core::Editor editor;
  std::unique_ptr<platform::Dos> recoveryDos;
  // With the recovery option only.
  std::unique_ptr<commands::RecoveryKeeper> keeper;
  shell::CommandShell shell;

  // The units' start-up (the screen interpreter's reset and the like);
  // Start runs it when a test has not.
  void StartUnits();
  // The units' start-up and the editor's main sequence. Empty when the
  // editor is ready; the exit code when a platform::ProgramExit ended it.
  std::optional<int> Start();
  // Runs the edit loop until the queue is used up or the loop ends.
  RunResult Run();
  // Shutdown; its exit code.
  int Shutdown();

  // A name in the harness's directory.
  std::string PathOf(std::string_view name) const { return dir + "/" + std::string(name); }

  // ---- Input ----
  void Keys(std::initializer_list<kit::KeyWord> keys) { backend.PushKeys(keys); }
  void Key(kit::KeyWord key) { backend.PushKey(key); }
  // Each byte of the text as a key word.
  void Type(std::string_view text) { backend.PushText(text); }
  // A click at a screen position (from 1).
  void Click(kit::KeyWord button, int col, int row) { backend.PushClick(button, col, row); }
  void LeftClick(int col, int row) { Click(kit::key::kMouseLeft, col, row); }
  void RightClick(int col, int row) { Click(kit::key::kMouseRight, col, row); }
  // Keys, then Run.
  RunResult Press(std::initializer_list<kit::KeyWord> keys);
  RunResult TypeAndRun(std::string_view text);

  // ---- The picture (column 1..80, row 1..its rows) ----
  kit::Cell EditCell(int col, int row) const;
  std::string EditRowText(int row, int left = 1, int right = core::kEditCols) const;
  std::string EditRowAttrs(int row, int left = 1, int right = core::kEditCols) const;
  // Writes a cell of the edit area directly (to set up a picture).
  void SetEditCell(int col, int row, kit::Cell cell);
  // Fills every row of the picture with a distinct pattern of letters and
  // attributes, so that moved and lost cells can be told apart.
  void FillPattern();
  // The character and attribute the pattern puts at (col, row).
  static kit::Cell PatternCell(int col, int row);

  // ---- The screen (column 1..80, row 1..25) ----
  std::string ScreenRowText(int row, int left = 1, int right = kit::kScreenWidth) const;
  std::string ScreenRowAttrs(int row, int left = 1, int right = kit::kScreenWidth) const;
  // Every cell of the screen, row-major (to compare before and after).
  std::vector<kit::Cell> ScreenCells() const;
  // The screen as text, to compare before and after with a readable
  // difference: per row its number, its characters (bytes below 0x20 and
  // from 0x7F as "." ) and its attributes in hexadecimal.
  std::string ScreenSnapshot() const;

  // ---- The edit cursor and the rest ----
  int CursorCol() const { return editor.EditWindow().CursorCol(); }
  int CursorRow() const { return editor.EditWindow().CursorRow(); }
  // Moves the edit cursor directly.
  void SetCursor(int col, int row);
  int Beeps() const { return backend.Beeps(); }

 private:
  bool unitsStarted_ = false;
};

}  // namespace canvaro::test
