#pragma once
// Reading back what a menu showed while it waited for a key.

#include <string>
#include <string_view>

#include "support/editor_harness.h"

namespace canvaro::dialogs::test {

// The characters of screen row `row`, columns left..right, in the frame the
// kit presented last (before it waited for the next key).
inline std::string Presented(const canvaro::test::EditorHarness& h, int row, int left, int right) {
  std::string text;
  for (int col = left; col <= right; ++col)
    text.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
  return text;
}

// The text cut or padded with spaces to `width`, as a list item shows it.
inline std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

}  // namespace canvaro::dialogs::test
