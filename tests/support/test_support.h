#pragma once
// Small helpers shared by the tests: screen rows read back as strings.

#include <string>

#include "kit/kit.h"

namespace canvaro::test {

// The characters of screen row `row` from column `left` to `right` (from 1).
std::string ScreenRowText(const kit::Kit& kit, int row, int left = 1, int right = kit::kScreenWidth);
// The attributes of the same cells, one byte each.
std::string ScreenRowAttrs(const kit::Kit& kit, int row, int left = 1, int right = kit::kScreenWidth);

}  // namespace canvaro::test
