#pragma once
// The real screen files of the corpus and the project's own screens.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "screenfiles/binary_screen.h"
#include "support/corpus.h"
#include "support/temp_dir.h"

namespace canvaro::test {

// Whether the editor reads a screen file straight into cells, as a binary
// screen (its name ends in .BIN, or its record says binary text, and it
// holds whole rows), rather than through the interpreter.
inline bool ReadAsBinaryScreen(const std::string& path) {
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
  const std::string bytes = ReadWholeFile(path);
  return screenfiles::ReadBinaryScreen(
             std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), ext == ".BIN")
      .has_value();
}

}  // namespace canvaro::test
