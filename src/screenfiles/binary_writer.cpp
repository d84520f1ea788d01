/*
 * Passes each row to the sink as one untrimmed string of character and attribute pairs.
 */
#include "screenfiles/binary_writer.h"

#include <string>

namespace canvaro::screenfiles {

void EncodeBinaryScreen(std::span<const CellRow> rows, const ByteSink& out) {
  for (const CellRow& row : rows) {
    std::string bytes;
    // Two bytes per cell, so 80 cells take 160.
    bytes.reserve(row.size() * 2);
    for (const kit::Cell cell : row) bytes += {static_cast<char>(cell.ch), static_cast<char>(cell.attr)};
    out(bytes);
  }
}

}  // namespace canvaro::screenfiles
