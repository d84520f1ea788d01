#pragma once
// The recovery file: when a termination or hang-up ends the editor with
// unsaved changes, the picture (the whole edit area as the last finished
// command left it, as ANSI with start action None, with the screen's iCE colours and SAUCE record as a save
// writes them) is written beside the current file as NAME.save, or
// NAME.save.1, NAME.save.2 ... so that no file is ever overwritten, each created exclusively; in the current
// directory when the file's own directory takes no new file. A current name that is a mask (or none) gives
// "untitled".

#include <optional>
#include <string>

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

inline constexpr char kRecoverySuffix[] = ".save";
inline constexpr char kUntitled[] = "untitled";
// How many numbered names are tried in one directory.
inline constexpr int kRecoveryAttempts = 1000;

struct RecoveryResult {
  std::optional<std::string> file;  // where the picture went
  int dosError = 0;                 // why it could not be written
};

RecoveryResult WriteRecoveryFile(core::Editor& editor);

// The line standard error is given once the terminal is back.
std::string RecoveryNote(const RecoveryResult& result);

}  // namespace canvaro::commands
