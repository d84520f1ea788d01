#include "support/test_support.h"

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

std::string PresentedRowText(const kit::HeadlessBackend& backend, int row, int left, int right) {
  std::string text;
  for (int col = left; col <= right; ++col) text.push_back(static_cast<char>(backend.PresentedCell(col, row).ch));
  return text;
}

std::string TrimmedRight(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

}  // namespace canvaro::test
