#pragma once
// Small helpers shared by the tests: screen rows read back as strings.

#include <optional>
#include <string>

#include "kit/headless_backend.h"
#include "kit/kit.h"

namespace canvaro::test {

// The characters of screen row `row` from column `left` to `right` (from 1).
std::string ScreenRowText(const kit::Kit& kit, int row, int left = 1, int right = kit::kScreenWidth);
// The attributes of the same cells, one byte each.
std::string ScreenRowAttrs(const kit::Kit& kit, int row, int left = 1, int right = kit::kScreenWidth);
// The characters of a screen row as the headless backend last showed it
// (before the key queue ran out inside a dialog, which then closed).
std::string PresentedRowText(const kit::HeadlessBackend& backend, int row, int left = 1,
                             int right = kit::kScreenWidth);
// The text without the spaces at its end.
std::string TrimmedRight(std::string text);

// The rows of a recovery file (a binary screen) as text, each row's
// characters without its trailing spaces and ending in '\n'; nothing when
// the file cannot be read or is no binary screen.
std::optional<std::string> RecoveryFileText(const std::string& path);

}  // namespace canvaro::test
