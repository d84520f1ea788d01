#include "screenfiles/text_writer.h"

#include <string>

namespace canvaro::screenfiles {

void EncodeTextScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out) {
  // Plain text knows only one way to start over: a form feed.
  if (start != StartAction::None) out(std::string{0x0C});
  for (const CellRow& row : rows) {
    const std::size_t length = TextTrimmedLength(row);
    std::string line;
    line.reserve(length + 2);
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>(row[i].ch);
    line += LineEnd(row.size(), length);
    out(line);
  }
}

}  // namespace canvaro::screenfiles
