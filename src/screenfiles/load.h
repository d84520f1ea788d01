#pragma once
// Loading a screen: the file is read in 512-byte blocks and every byte is
// executed by the screen interpreter into the cleared edit window. The
// format is not detected: ANSI, Avatar and plain text are one byte stream.
// The load command (Alt-L) asks for a name or a mask and offers the
// directory pick list for masks; start-up opens the screen named on the
// command line the same way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screenfiles/interpreter.h"
#include "screenfiles/sauce.h"

namespace canvaro::core {
class Editor;
}
namespace canvaro::kit {
class Kit;
}

namespace canvaro::screenfiles {

// A screen file is read in blocks of this many bytes.
inline constexpr std::size_t kLoadBlockSize = 512;

// True when the name contains "*" or "?" anywhere.
bool HasWildcard(std::string_view name);

// The load command's default mask: the directory part of the current file
// name, with a separator after it when it is not empty, then "*.A??".
std::string DefaultLoadMask(const std::string& currentFileName);

// Reads a file's bytes into the picture as the loader does, in the order
// they arrive: the interpreter executes them under the loader's rules
// (Interpreter::InterpretLoaded), and the SAUCE metadata at the end of the
// file (the record, its comment block and the 0x1A before them, or a lone
// last 0x1A) is kept out of the picture. To tell the metadata apart while
// reading every byte once, the last kSauceTailMax bytes are held back until
// the end of the file is known.
class ScreenLoader {
 public:
  explicit ScreenLoader(Interpreter& interpreter) : interpreter_(interpreter) {}

  // The next bytes of the file.
  void Feed(const std::uint8_t* bytes, std::size_t count);
  // The end of the file: the held bytes that are picture are interpreted;
  // returns what the end of the file held.
  SauceTail Finish();
  // Every byte held back is interpreted as picture (the end of the file was
  // not reached).
  void Flush();

 private:
  void InterpretHeld(std::size_t count);

  Interpreter& interpreter_;
  LoadedLineEnds lineEnds_;
  std::vector<std::uint8_t> held_;
  std::size_t start_ = 0;  // the first held byte not yet interpreted
  std::uint64_t fileSize_ = 0;
};

// A whole file's bytes through a ScreenLoader in the loader's blocks.
SauceTail LoadScreenBytes(Interpreter& interpreter, std::span<const std::uint8_t> bytes);

// Clears the edit window and interprets the file into it; the attribute the
// file leaves in force becomes the current attribute, its SAUCE record the
// screen's record, and its iCE flag (the record's, then any ESC [?33h or
// ESC [?33l in the file; off with neither) the editor's. Tunes in the file
// play with the picture drawn so far on the terminal; a key press during
// them ends every tune of the load. An empty name, a
// device or a missing file gives three beeps and changes nothing. A file
// that cannot be opened, read or closed leaves its message in the picture.
void LoadScreenFile(core::Editor& editor, const std::string& name);

// The directory pick list for a mask, behind the "[ Please Wait ]" box while
// the directory is read. Returns the full name of the chosen file, or an
// empty name (Esc, or three beeps when the list cannot be created).
std::string FindScreenFile(core::Editor& editor, const std::string& mask);

// Command 204: asks for a name or mask and loads the chosen file.
void LoadScreenCommand(core::Editor& editor);

// The start-up step: the first command-line parameter (or a mask of the
// current directory) becomes the current file name; a mask offers the
// finder, an existing file is loaded, anything else leaves the edit area
// blank.
void OpenStartScreen(core::Editor& editor);

}  // namespace canvaro::screenfiles
