#include "screenfiles/source_writer.h"

#include <cstdint>
#include <string>

#include "screenfiles/ansi_writer.h"

namespace canvaro::screenfiles {
namespace {

// A literal is cut after the cell that makes it longer than this, so no
// line of the file passes 126 bytes.
constexpr std::size_t kSourceFlushAbove = 100;

std::string Line(const std::string& text) { return text + "\r\n"; }
std::string AvStrLine(const std::string& literal) { return Line("  AvStr('" + literal + "');"); }

}  // namespace

void EncodeSourceScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out) {
  out(Line("Procedure DoBanner;"));
  out(Line("  Begin"));
  switch (start) {
    case StartAction::None:
      break;
    case StartAction::Home:
      out(AvStrLine("\x1b[H"));
      break;
    case StartAction::ClearScreen:
      out(AvStrLine(AnsiAttrFull(kAnsiStartAttr, 0) + "\x1b[2J"));
      break;
  }

  std::uint8_t remembered = kAnsiStartAttr;
  std::string pending;
  const auto flush = [&out](const std::string& literal) { out(AvStrLine(literal)); };
  for (const CellRow& row : rows) {
    const std::span<const kit::Cell> cells = std::span<const kit::Cell>(row).first(TrimmedLength(row));
    pending.clear();
    EncodeAnsiCells(cells, remembered, kSourceFlushAbove, true, pending, flush);
    out(Line("  AvStrLn('" + pending + "');"));
  }
  out(Line("  End;"));
}

}  // namespace canvaro::screenfiles
