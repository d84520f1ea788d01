#pragma once
// The rows of a marked rectangle as the screen-file writers see them: cells
// read back out of the edit window, one vector per row, and the rules all
// writers share for what a row needs written.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cell.h"

namespace canvaro::kit {
class Window;
}

namespace canvaro::screenfiles {

using CellRow = std::vector<kit::Cell>;
using CellRows = std::vector<CellRow>;

// Where an encoder hands its bytes, piece by piece, in file order.
using ByteSink = std::function<void(std::string_view bytes)>;

// What a saved screen begins with, as the action menu numbers it.
enum class StartAction : int { None = 1, Home = 2, ClearScreen = 3 };

// The cells of columns left..right of rows top..bottom of a window's
// interior (window-relative from 1); cells past the interior do not exist
// and are left out. No rows when bottom < top.
CellRows ReadAreaRows(const kit::Window& window, int left, int top, int right, int bottom);

// How the writers treat bit 7 of an attribute. Without iCE colours it is
// blink, which a space does not show; with them it is a bright background,
// which a space shows like the rest of its background.
struct EncodeOptions {
  bool iceColours = false;
};

inline constexpr std::size_t kScreenColumns = 80;
inline constexpr std::uint8_t kBackgroundBits = 0x70;
inline constexpr std::uint8_t kIceBackgroundBits = 0xF0;

// The attribute bits a space shows.
constexpr std::uint8_t SpaceShownBits(const EncodeOptions& options) {
  return options.iceColours ? kIceBackgroundBits : kBackgroundBits;
}

// The length of the row once trailing spaces on a black background are
// dropped (their foreground, intensity and blink do not show; under iCE
// colours a space with bit 7 shows a bright background and stays).
std::size_t TrimmedLength(std::span<const kit::Cell> row, const EncodeOptions& options = {});

// The length of the row once trailing spaces are dropped, whatever their
// colour (plain text writes no colours).
std::size_t TextTrimmedLength(std::span<const kit::Cell> row);

// Whether a written line of `written` cells of a row `rowSize` cells long
// ends in the last screen column: the area starts at column 1 and the row
// reaches column 80. A terminal has then already moved to the next row, so
// the line gets no CR LF.
constexpr bool ReachesLastColumn(std::size_t rowSize, std::size_t written) {
  return rowSize == kScreenColumns && written == kScreenColumns;
}

// The line end after a written row: CR LF, or nothing after a line that
// reaches the last column.
constexpr std::string_view LineEnd(std::size_t rowSize, std::size_t written) {
  return ReachesLastColumn(rowSize, written) ? std::string_view{} : std::string_view{"\r\n"};
}

// Whether a cell needs an attribute change in front of it: its attribute
// differs from the remembered one and either the background differs or the
// cell is not a space (a space only shows its background).
// `spaceShows` holds the attribute bits a space shows.
constexpr bool NeedsAttrChange(std::uint8_t remembered, kit::Cell cell, std::uint8_t spaceShows) {
  return cell.attr != remembered && ((cell.attr & spaceShows) != (remembered & spaceShows) || cell.ch != ' ');
}
constexpr bool NeedsAttrChange(std::uint8_t remembered, kit::Cell cell, const EncodeOptions& options = {}) {
  return NeedsAttrChange(remembered, cell, SpaceShownBits(options));
}

}  // namespace canvaro::screenfiles
