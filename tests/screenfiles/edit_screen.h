#pragma once
// A kit on the headless backend with an 80 x 23 window on screen rows 3..25
// (like the edit window), cleared in attribute 3, and an interpreter with a
// recording speaker writing into it.

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "core/colour_schemes.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/interpreter.h"

namespace canvaro::test {

class EditScreen {
 public:
  static constexpr int kTop = 3;  // screen row of window row 1

  EditScreen() {
    window = kit::Window::Create(kit, 1, kTop, 80, 25, core::kDialogColours,
                                 kit::WindowOptions{.framed = false, .clearWhenShown = true, .keepContents = true});
    window->Show();
    kit.SetTextAttr(0x03);
    kit.ClrScr();
  }

  void Feed(std::string_view bytes) {
    interpreter.Interpret(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  void FeedByteByByte(std::string_view bytes) {
    for (char c : bytes) interpreter.InterpretByte(static_cast<std::uint8_t>(c));
  }

  // Window row 1..23 as text, trailing spaces removed.
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= 80; ++col) text.push_back(static_cast<char>(window->CellAt(col, row).ch));
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  kit::Cell At(int col, int row) const { return window->CellAt(col, row); }
  int Col() const { return kit.WhereX(); }
  int Line() const { return kit.WhereY(); }

  // True when the two screen rows above the window are as the kit started
  // them: nothing was written outside the window.
  bool OutsideUntouched() const {
    for (int row = 1; row < kTop; ++row)
      for (int col = 1; col <= 80; ++col)
        if (kit.ScreenCell(col, row) != kit::Cell{' ', 0x07}) return false;
    return true;
  }

  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::RecordingSpeaker speaker;
  screenfiles::Interpreter interpreter{kit, speaker};
  std::unique_ptr<kit::Window> window;
};

// A test name made of a case's description: letters and digits kept, the
// rest "_", and the case's index for uniqueness.
inline std::string CaseTestName(std::string_view description, std::size_t index) {
  std::string name;
  for (char c : description) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name + "_" + std::to_string(index);
}

// Bytes shown with C escapes, for failure messages.
inline std::string Visible(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

}  // namespace canvaro::test
