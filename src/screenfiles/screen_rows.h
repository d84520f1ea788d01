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

// The length of the row once trailing spaces on a black background are
// dropped (their foreground, intensity and blink do not show).
std::size_t TrimmedLength(std::span<const kit::Cell> row);

inline constexpr std::uint8_t kBackgroundBits = 0x70;

// Whether a cell needs an attribute change in front of it: its attribute
// differs from the remembered one and either the background differs or the
// cell is not a space (a space only shows its background).
constexpr bool NeedsAttrChange(std::uint8_t remembered, kit::Cell cell) {
  return cell.attr != remembered &&
         ((cell.attr & kBackgroundBits) != (remembered & kBackgroundBits) || cell.ch != ' ');
}

}  // namespace canvaro::screenfiles
