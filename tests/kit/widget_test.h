#pragma once
// What the widget tests share: the colour set they create pick lists and
// entry fields with (every pair the widgets use has its own attribute, so
// that a cell tells which pair painted it), and test names from the names
// of table cases.

#include <cctype>
#include <string>

#include "kit/cell.h"

namespace canvaro::kit::widget_test {

constexpr ColourSet MakeWidgetColours() {
  ColourSet set{};
  for (auto& pair : set) pair = ColourPair{0x17, 0x07};
  set[kTextColour] = {0x1E, 0x0F};
  set[kFrameColour] = {0x1F, 0x07};
  set[kShadowColour] = {0x08, 0x0F};
  set[kPromptColour] = {0x1A, 0x07};
  set[kFieldColour] = {0x1B, 0x07};
  set[kSelFieldColour] = {0x31, 0x70};
  set[kScrollBarColour] = {0x13, 0x07};
  set[kSliderColour] = {0x3B, 0x0F};
  set[kSelItemColour] = {0x3E, 0x70};
  return set;
}
inline constexpr ColourSet kWidgetColours = MakeWidgetColours();

// A test-name generator for cases with a `name`: letters and digits kept,
// everything else "_".
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

}  // namespace canvaro::kit::widget_test
