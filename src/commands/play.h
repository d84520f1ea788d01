#pragma once
// Playing the screen as a caller sees it (Alt-K): the current file runs on a
// caller's terminal of its own at a modem's line speed, over the whole
// screen, and the editor comes back exactly as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "screenfiles/interpreter.h"

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

// What a play runs: the bytes, how they are read, and the name the
// terminal's title gives it; or why nothing plays.
struct PlayedFile {
  std::vector<std::uint8_t> bytes;
  screenfiles::ScreenReading reading = screenfiles::ScreenReading::Ansi;
  std::string name;
  std::string refused;  // "Nothing to play", "Too large to play"; empty when it plays
};

// The current file as on disk when the picture has no unsaved changes
// (read as its name says: Avatar codes act in a .AVT file); otherwise, or
// with no file on disk (a new picture, a mask), the picture as a save as
// .ANS with the Clear Screen start writes it. Nothing plays
// when there is nothing to play (a blank picture, a file of nothing but its
// record) and when the file is larger than a caller's screen plays.
PlayedFile FileToPlay(core::Editor& editor);

// Command 254: plays FileToPlay on the caller's screen, which covers the
// whole terminal; why not on the title row when nothing plays.
// It starts at the speed used last; Up and Down step the speed, Space
// pauses and goes on, Home starts again, Esc or Alt-K ends. At the end of
// the stream the last frame stays until one of those. The terminal's title
// says what plays and how fast. Picture, cursor, view, title row and
// history are as before.
void PlayScreen(core::Editor& editor);

}  // namespace canvaro::commands
