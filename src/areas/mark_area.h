#pragma once
// Marking a rectangle of the picture: the user drives the edit cursor to
// the upper-left corner and accepts it, then to the lower-right corner
// while the rectangle is shown in reverse video, and accepts again (the
// view follows the cursor over the whole picture); or takes the last area
// with L, or the whole picture with A. On return every cell is as it was.

#include <optional>

#include "core/editor.h"

namespace canvaro::areas {

// Command codes that exist only while an area is being marked.
inline constexpr std::uint8_t kWholePictureCommand = 236;  // A, a at the first corner

// Lets the user mark an area; nothing when it was cancelled (Esc or the
// right button at either corner). The area always has left <= right and
// top <= bottom: at the second corner the cursor is kept at or right of
// the first corner's column and at or below its row, mouse clicks
// included. An accepted second corner becomes the editor's last area.
std::optional<core::Area> MarkArea(core::Editor& editor);

// Swaps the foreground and background-and-blink nibbles of every attribute
// in the rectangle (characters stay). Applying it twice gives back what
// was there. Cells past column 80 do not exist; nothing when bottom < top.
void ToggleHighlight(core::Editor& editor, const core::Area& area);

}  // namespace canvaro::areas
