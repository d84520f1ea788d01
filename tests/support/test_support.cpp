/*
 * Rows of cells become strings with one raw byte per cell, either the CP437 code or the attribute,
 * with no conversion to UTF-8, so string positions match columns. The recovery file reader parses
 * the whole file as a binary screen before turning its cells into lines.
 */
#include "support/test_support.h"

#include "screenfiles/binary_screen.h"
#include "support/temp_dir.h"

namespace canvaro::test {

std::string ScreenRowText(const kit::Kit& kit, int row, int left, int right) {
  std::string text;
  for (int col = left; col <= right; ++col) text.push_back(static_cast<char>(kit.ScreenCell(col, row).ch));
  return text;
}

std::string ScreenRowAttrs(const kit::Kit& kit, int row, int left, int right) {
  std::string attrs;
  for (int col = left; col <= right; ++col) attrs.push_back(static_cast<char>(kit.ScreenCell(col, row).attr));
  return attrs;
}

std::optional<std::string> RecoveryFileText(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  const std::optional<screenfiles::BinaryScreen> screen = screenfiles::ReadBinaryScreen(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), false);
  // ReadWholeFile returns an empty string for a file it cannot open, so the check for no bytes
  // makes a missing file yield nothing.
  if (!screen || bytes.empty()) return std::nullopt;
  std::string text;
  for (std::size_t row = 0; row < screen->Rows(); ++row) {
    std::string line;
    for (std::size_t col = 0; col < screenfiles::kBinaryColumns; ++col)
      line += static_cast<char>(screen->cells[row * screenfiles::kBinaryColumns + col].ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string PresentedRowText(const kit::HeadlessBackend& backend, int row, int left, int right) {
  std::string text;
  for (int col = left; col <= right; ++col) text.push_back(static_cast<char>(backend.PresentedCell(col, row).ch));
  return text;
}

// For an empty or all-space text the search returns npos, and adding 1 wraps it to 0, so
// everything is erased.
std::string TrimmedRight(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

}  // namespace canvaro::test
