#pragma once
// Loading a screen into the edit window: the load command (Alt-L) asks for
// a name or a mask and offers the directory pick list for masks; start-up
// opens the screen named on the command line the same way. The bytes go
// through the screen-file library's loader.

#include <optional>
#include <string>

#include "platform/dos.h"
#include "screenfiles/interpreter.h"

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

class RecoveryKeeper;

// The load command's default mask: the directory part of the current file
// name, with a separator after it when it is not empty, then "*.A??".
std::string DefaultLoadMask(const std::string& currentFileName);

// How a load ended.
enum class LoadOutcome {
  Loaded,   // the file is the picture now
  NoFile,   // an empty name, a device or a missing file: three beeps
  NotRead,  // the file could not be opened or read: three beeps and a message
};
struct LoadResult {
  LoadOutcome outcome = LoadOutcome::Loaded;
  platform::Failure failure;  // why the file was not read
};

// Clears the edit window and interprets the file into it; the attribute the
// file leaves in force becomes the current attribute, its SAUCE record the
// screen's record, and its iCE flag (the record's, then any ESC [?33h or
// ESC [?33l in the file; off with neither) the editor's. Tunes in the file
// play with the picture drawn so far on the terminal; a key press during
// them ends every tune of the load. An empty name, a device or a missing
// file gives three beeps and changes nothing. A file that cannot be opened
// or read changes nothing either (a read that fails on the way puts the
// picture of before back): three beeps, and the title row says why ("PIC.ANS
// not loaded: no permission"). A close that fails after the whole file was
// read beeps once. The current file name and the unsaved state are the
// caller's to set. The file is read as `reading` says; without one, as its
// name says (screenfiles::ReadingForName: Avatar codes act only in a .AVT
// file). A binary screen (a .BIN name, any case, or a record saying binary
// text of 80 columns, with whole 160-byte rows) is read straight into the
// cells instead, with its record's iCE flag.
LoadResult LoadScreenFile(core::Editor& editor, const std::string& name,
                          std::optional<screenfiles::ScreenReading> reading = std::nullopt);

// The directory pick list for a mask, behind the "[ Please Wait ]" box while
// the directory is read. Returns the full name of the chosen file, or an
// empty name (Esc, or three beeps when the list cannot be created).
std::string FindScreenFile(core::Editor& editor, const std::string& mask);

// Command 204: asks for a name or mask and loads the chosen file. With a
// keeper of the recovery file, recovery files of the chosen file are
// offered first.
void LoadScreenCommand(core::Editor& editor, RecoveryKeeper* keeper = nullptr);

// The start-up step: the first command-line parameter (or a mask of the
// current directory) becomes the current file name; a mask offers the
// finder, an existing file is loaded, anything else leaves the edit area
// blank (a file that cannot be read with its message on the title row).
// With a keeper, recovery files of the name are offered first (a Quit there
// ends the program with exit code 0).
void OpenStartScreen(core::Editor& editor, RecoveryKeeper* keeper = nullptr);

}  // namespace canvaro::commands
