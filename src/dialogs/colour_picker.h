#pragma once
// The colour picker: a grid of " * " samples for every background and
// foreground colour, a small frame around the current choice, and the
// chosen attribute as its result.

#include <cstdint>
#include <string_view>

namespace canvaro::kit {
class Kit;
}

namespace canvaro::dialogs {

// Shows the picker with its upper-left interior cell at screen column x,
// row y, starting from `start`. Returns 16 * background + foreground of the
// final choice when accepted (Enter or a click on the chosen sample), and
// `start` unchanged (blink bit included) when left with Esc or the right
// button.
std::uint8_t PickColour(kit::Kit& kit, int x, int y, std::uint8_t start, std::string_view header);

}  // namespace canvaro::dialogs
