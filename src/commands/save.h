#pragma once
// The save command (Alt-S): asks for a file name, takes the screen-file
// format from its extension, guards against overwriting, lets the user
// mark the area and choose the start action, then writes the file, or the
// plain-text, ANSI and Avatar files at once for a name without extension.
// The title row then says what was written, or why it was not.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screenfiles/screen_file.h"

namespace canvaro::core {
class Editor;
}
namespace canvaro::platform {
class Dos;
}

namespace canvaro::commands {

using screenfiles::ScreenFileResult;
using screenfiles::ScreenFormat;

// A full name split into its directory (up to and including the last "/"),
// its name, and its extension: what follows the last "." of the last path
// part, the dot included (empty when that part has no "."). Nothing is cut.
// The editor and the converter take a name's extension from here.
struct NameParts {
  std::string directory;
  std::string name;
  std::string extension;
};
NameParts SplitName(const std::string& fullName);

// Whether an extension is the given one, ignoring case (".Ans" is ".ANS").
bool IsExtension(std::string_view extension, std::string_view wanted);

// The writer an extension selects, ignoring case: .AVT Avatar, .ANS ANSI,
// .INC and .PAS program source, .UTF8ANS the ANSI form in UTF-8, any other
// (also none) plain text.
ScreenFormat FormatForExtension(const std::string& extension);

// One file the save command writes.
struct SaveTarget {
  std::string file;
  ScreenFormat format;
  friend bool operator==(const SaveTarget&, const SaveTarget&) = default;
};

// The files a typed save name stands for, in the order they are written:
// for a last path part without any ".", name.ASC, name.ANS and name.AVT
// (in small letters, .asc, .ans and .avt, when that part has a small
// letter); otherwise the name as typed with the writer of its extension.
std::vector<SaveTarget> SaveTargets(const std::string& saveName);

// The text the save prompt offers: the current file name's directory and
// name, without its extension.
std::string OfferedSaveName(const std::string& currentFileName);

// The title row's message after a save of `files` (the names written, as
// they are on disk) with their results: "Saved PIC.ANS" or "Saved PIC.ASC,
// PIC.ANS, PIC.AVT", or the first failure's file and reason ("PIC.AVT not
// saved: the disk is full"; "Not saved: no permission" when every file
// failed). Always fits the message's 35 columns: a long name loses its
// middle ("Saved a-long-pict...name.ANS"), the three forms of one long name
// are told once ("Saved WELCOME1.ASC, .ANS, .AVT"). When cells act as codes
// in the files written, the message says how many (the most in any one
// file): "Saved PIC.ANS; 3 cells act as codes", "Saved 3 files; 1 cell acts
// as code".
std::string SaveMessage(const std::vector<std::string>& files, const std::vector<ScreenFileResult>& results);

// The title row's message for a file a command could not handle: "NAME
// what: reason" ("PIC.AVT not saved: the disk is full"), the name (as it
// shows on the screen) losing its middle to fit the message's 35 columns;
// "What: reason" alone when fewer than five of its characters would fit.
std::string FailureMessage(const std::string& shownName, std::string_view what, const std::string& reason);
// The name (as it shows) and `tail` in the message's 35 columns, the name
// losing its middle; nothing when fewer than five of its characters would
// fit.
std::optional<std::string> NameMessage(const std::string& shownName, std::string_view tail);

// A name that no file may be written to, and why ("is a directory", "is
// not a regular file").
struct OutputRefusal {
  std::string name;
  std::string reason;
};
// The first of an output name and the files it stands for (SaveTargets)
// that is an existing directory or an entry that is not a regular file:
// the save command and the converter write nothing then, not even beside
// it (a directory named without extension does not make its three forms).
std::optional<OutputRefusal> RefuseOutput(platform::Dos& dos, const std::string& output,
                                          const std::vector<std::string>& files);

// Command 113.
void SaveScreen(core::Editor& editor);

}  // namespace canvaro::commands
