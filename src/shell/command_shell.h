#pragma once
// The command shell: the editor's main sequence up to the edit loop, the
// edit loop itself, the key table and the dispatcher that turns each
// command code into a command, and shutdown. It sits on top of the
// commands and the editor model; nothing below includes it.

#include <cstdint>

#include "kit/keys.h"

namespace canvaro::core {
class Editor;
}
namespace canvaro::commands {
class RecoveryKeeper;
}

namespace canvaro::shell {

class CommandShell {
 public:
  // With a keeper, the recovery file is kept current while the edit loop
  // runs, and offered when a file is opened.
  explicit CommandShell(core::Editor& editor, commands::RecoveryKeeper* keeper = nullptr)
      : editor_(editor), keeper_(keeper) {}

  // The main sequence up to the edit loop: clears the screen, remembers the
  // start attribute and cursor shape, builds the character sets, opens the
  // edit window (binding the keys) and the status line, sets the block
  // cursor, opens the start screen and shows the colour. Throws
  // platform::ProgramExit (15 or 16, after four beeps) when a window cannot
  // be created.
  void Startup();
  // The part of it that makes the edit area ready for a load: everything
  // but the user code file and the start screen (the converter's start).
  void OpenEditArea();
  // Runs commands until the exit flag is set. Returns normally only then.
  void EditLoop();
  // Takes the windows down and restores the start cursor shape and
  // attribute; the recovery file and its lock go (nothing is unsaved, or
  // the user chose to lose it). Returns the exit code (0).
  int Shutdown();

  // Performs one command code (the key word is used by command 1). A
  // command that changes the screen becomes a step of the history.
  void DispatchCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key);

 private:
  void BindKeys();
  void KeyWhileTooSmall(kit::KeyWord key);
  void PerformCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key);

  core::Editor& editor_;
  commands::RecoveryKeeper* keeper_;
};

}  // namespace canvaro::shell
