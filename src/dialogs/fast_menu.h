#pragma once
// The fast menu, the editor's menu of everything, and the two sub-menus
// that choose the current character set and the drawing-mode line style.

#include <cstdint>

#include "core/char_sets.h"

namespace canvaro::kit {
class Kit;
}

namespace canvaro::dialogs {

inline constexpr int kFastMenuItemCount = 21;

// Opens on its first item and returns the command code of the chosen item,
// which the dispatcher performs exactly as the key that carries it; 0 when
// the menu was left without a choice.
std::uint8_t FastMenu(kit::Kit& kit);

// Lists the fifteen character sets by their look, opening on `charSet`;
// a chosen set becomes `charSet`, otherwise it stays.
void CharSetMenu(kit::Kit& kit, const core::CharSets& sets, int& charSet);

// Lists the four line styles by the look of their character sets and
// "Normal" (drawing off), opening on `lineStyle`; a chosen item (1..5)
// becomes `lineStyle`, otherwise it stays.
void DrawingModeMenu(kit::Kit& kit, const core::CharSets& sets, int& lineStyle);

}  // namespace canvaro::dialogs
