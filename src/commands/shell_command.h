#pragma once
// The editor's shell command (Alt-J): the screen is saved and the terminal
// handed to the command interpreter in its normal mode, with the program's
// image swapped out; afterwards the editor's screen, cursor and mouse come
// back exactly as they were.

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

// The swap file the shell uses, in the current directory.
inline constexpr char kShellSwapFile[] = "Canvaro.$$$";

// Runs the shell; one beep when the interpreter could not be run (or no
// store took the image). Nothing happens when the screen cannot be saved.
void ShellCommand(core::Editor& editor);

}  // namespace canvaro::commands
