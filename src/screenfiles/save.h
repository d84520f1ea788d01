#pragma once
// The save command (Alt-S): asks for a file name, takes the screen-file
// format from its extension, guards against overwriting, lets the user
// mark the area and choose the start action, then writes the file, or the
// plain-text, ANSI and Avatar files at once for a name without extension.

#include <string>
#include <vector>

#include "screenfiles/screen_file.h"

namespace canvaro::core {
class Editor;
}

namespace canvaro::screenfiles {

// A full name split into its directory (up to and including the last "/"),
// its name, and its extension (from the first "." after the directory to
// the end, the dot included; empty when there is none). Nothing is cut.
struct NameParts {
  std::string directory;
  std::string name;
  std::string extension;
};
NameParts SplitName(const std::string& fullName);

// The writer an extension selects (compared exactly: the prompt gives
// capitals): .AVT Avatar, .ANS ANSI, .INC and .PAS program source,
// .UTF8ANS (in any case) the ANSI form in UTF-8, any other (also none)
// plain text.
ScreenFormat FormatForExtension(const std::string& extension);

// One file the save command writes.
struct SaveTarget {
  std::string file;
  ScreenFormat format;
  friend bool operator==(const SaveTarget&, const SaveTarget&) = default;
};

// The files a typed save name stands for, in the order they are written:
// without any "." in the text, name.ASC, name.ANS and name.AVT; otherwise
// the name as typed with the writer of its extension.
std::vector<SaveTarget> SaveTargets(const std::string& saveName);

// The text the save prompt offers: the current file name's directory and
// name, without its extension.
std::string OfferedSaveName(const std::string& currentFileName);

// Command 113.
void SaveScreen(core::Editor& editor);

}  // namespace canvaro::screenfiles
