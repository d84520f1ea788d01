#pragma once
// Loading a screen: the file is read in 512-byte blocks and every byte is
// executed by the screen interpreter into the cleared edit window. The
// format is not detected: ANSI, Avatar and plain text are one byte stream.
// The load command (Alt-L) asks for a name or a mask and offers the
// directory pick list for masks; start-up opens the screen named on the
// command line the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace canvaro::core {
class Editor;
}
namespace canvaro::kit {
class Kit;
}

namespace canvaro::screenfiles {

class Interpreter;

// A screen file is read in blocks of this many bytes.
inline constexpr std::size_t kLoadBlockSize = 512;

// True when the name contains "*" or "?" anywhere.
bool HasWildcard(std::string_view name);

// The load command's default mask: the directory part of the current file
// name, with a separator after it when it is not empty, then "*.A??".
std::string DefaultLoadMask(const std::string& currentFileName);

// Hands bytes of a loaded file to the interpreter the way the loader does:
// outside the argument bytes of a repeat or Avatar code, an LF with the
// cursor on the window's last row is dropped and a backquote is read as
// ESC. Argument bytes go to the interpreter unchanged (an attribute 0x0A is
// bright green on black, a repeat count of ten is 0x0A, attribute 0x60 is
// black on brown).
void InterpretLoadedBytes(Interpreter& interpreter, kit::Kit& kit, const std::uint8_t* bytes, std::size_t count);

// Clears the edit window and interprets the file into it; the attribute the
// file leaves in force becomes the current attribute. An empty name, a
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
