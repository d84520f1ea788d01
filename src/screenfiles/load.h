#pragma once
// The loader's byte path: a screen file is read in 512-byte blocks and
// every byte is executed by the screen interpreter. The format is not
// detected from the bytes: ANSI and plain text are one byte stream, and
// Avatar codes act only in a file read as Avatar, which its name tells
// (ReadingForName) unless the caller says otherwise.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "screenfiles/interpreter.h"
#include "screenfiles/sauce.h"

namespace canvaro::screenfiles {

// A screen file is read in blocks of this many bytes.
inline constexpr std::size_t kLoadBlockSize = 512;

// True when the name contains "*" or "?" anywhere.
bool HasWildcard(std::string_view name);

// How a file of this name is read: as Avatar when its extension (what
// follows the last "." of the name's last "/"-part) is AVT in any case;
// every other file (.ANS, .ASC, no extension, anything else) as ANSI, where
// 0x16 and 0x19 are characters.
ScreenReading ReadingForName(std::string_view name);

// Reads a file's bytes into the picture as the loader does, in the order
// they arrive: the interpreter executes them in the file's reading under
// the loader's rules (Interpreter::InterpretLoaded), and the SAUCE metadata
// at the end of the file (see FindSauce: the record, its comment block and
// the 0x1A before them, or a lone last 0x1A) is kept out of the picture. To
// tell the metadata apart while reading every byte once, the last
// kSauceTailMax bytes are held back until the end of the file is known.
class ScreenLoader {
 public:
  // The file is read as `reading` says (Interpreter::SetReading).
  ScreenLoader(Interpreter& interpreter, ScreenReading reading);

  // The next bytes of the file.
  void Feed(const std::uint8_t* bytes, std::size_t count);
  // The end of the file: the held bytes that are picture are interpreted;
  // returns what the end of the file held.
  SauceTail Finish();

 private:
  void InterpretHeld(std::size_t count);

  Interpreter& interpreter_;
  LoadedLineEnds lineEnds_;
  std::vector<std::uint8_t> held_;
  std::size_t start_ = 0;  // the first held byte not yet interpreted
  std::uint64_t fileSize_ = 0;
};

// A whole file's bytes through a ScreenLoader in the loader's blocks.
SauceTail LoadScreenBytes(Interpreter& interpreter, std::span<const std::uint8_t> bytes, ScreenReading reading);

}  // namespace canvaro::screenfiles
