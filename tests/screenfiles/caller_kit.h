#pragma once
// A kit on the headless backend whose whole 80 x 25 screen is the output
// window: the caller's screen of a play. And the fixture screens made for
// playing.

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/speaker.h"

namespace canvaro::test {

struct CallerKit {
  CallerKit() { kit.SetOutputWindow(1, 1, kit::kScreenWidth, kit::kScreenHeight); }

  // Row 1..25 as text, trailing spaces removed.
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= kit::kScreenWidth; ++col)
      text.push_back(static_cast<char>(kit.ScreenCell(col, row).ch));
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  std::vector<kit::Cell> Cells() const {
    std::vector<kit::Cell> cells;
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col) cells.push_back(kit.ScreenCell(col, row));
    return cells;
  }

  kit::HeadlessBackend backend{true, false};
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::RecordingSpeaker speaker;
};

// Bytes of a string, for the players.
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A fixture of tests/fixtures.
inline std::vector<std::uint8_t> FixtureBytes(std::string_view name) {
  std::ifstream in(std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/" + std::string(name),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace canvaro::test
