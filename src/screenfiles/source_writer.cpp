/*
 * Writes the screen as a Pascal procedure whose string literals hold ANSI text. The start action
 * comes first, then the iCE switch, then the rows. EncodeAnsiCells fills a pending literal and
 * hands over long ones through flush, and what remains closes the row.
 */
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

void EncodeSourceScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                        const EncodeOptions& options) {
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
  if (options.iceColours) out(AvStrLine(IceColoursOn()));

  // Declared outside the loop because the terminal keeps its colour from one row to the next.
  std::uint8_t remembered = kAnsiStartAttr;
  std::string pending;
  const AnsiCellForm form{options, AnsiText::PascalLiteral};
  const auto flush = [&out](const std::string& literal) { out(AvStrLine(literal)); };
  for (const CellRow& row : rows) {
    const std::span<const kit::Cell> cells = std::span<const kit::Cell>(row).first(TrimmedLength(row, options));
    pending.clear();
    EncodeAnsiCells(cells, form, remembered, kSourceFlushAbove, pending, flush);
    // A full 80-cell row may leave nothing pending after a flush, and an empty AvStr would do
    // nothing. A blank row still needs AvStrLn('') to move down.
    if (ReachesLastColumn(row.size(), cells.size())) {
      if (!pending.empty()) out(AvStrLine(pending));
    } else {
      out(Line("  AvStrLn('" + pending + "');"));
    }
  }
  out(Line("  End;"));
}

}  // namespace canvaro::screenfiles
