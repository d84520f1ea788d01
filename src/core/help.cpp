#include "core/help.h"

#include <memory>

#include "core/colour_schemes.h"
#include "core/editor.h"
#include "kit/kit.h"
#include "kit/window.h"

namespace canvaro::core {

namespace {

// The interior is screen columns 2..79 and rows 2..24: the frame takes the
// screen's outer columns and rows.
constexpr int kHelpLeft = 2;
constexpr int kHelpTop = 2;
constexpr int kHelpRight = 79;
constexpr int kHelpBottom = 24;
static_assert(kHelpBottom - kHelpTop + 1 == kHelpRows, "one text row per interior row");

// No row fills the interior's width, so no row wraps.
constexpr bool RowsFit() {
  for (std::string_view row : kHelpText)
    if (static_cast<int>(row.size()) >= kHelpRight - kHelpLeft + 1) return false;
  return true;
}
static_assert(RowsFit());

constexpr kit::WindowOptions kHelpWindow{.framed = true, .clearWhenShown = true, .keepContents = true};

}  // namespace

void ShowHelp(Editor& editor) {
  kit::Kit& kit = editor.kit;
  editor.HideMouse();
  {
    std::unique_ptr<kit::Window> help =
        kit::Window::Create(kit, kHelpLeft, kHelpTop, kHelpRight, kHelpBottom, kDialogColours, kHelpWindow);
    if (help) {
      help->SetFrameChars(kit::kDoubleFrame);
      if (help->Show()) {
        help->SetCursorHidden(true);
        for (std::size_t row = 0; row < kHelpText.size(); ++row) {
          kit.Write(kHelpText[row]);
          // The last row has no line end, so that the window never scrolls.
          if (row + 1 < kHelpText.size()) kit.Write("\r\n");
        }
        // One key closes it; mouse clicks are skipped while waiting.
        kit.WaitKey(false);
        help->Erase();
      }
    }
  }
  kit.SetCursorShape(kit::CursorShape::Block);
  editor.SelectEditWindow();
  editor.ShowMouse();
}

}  // namespace canvaro::core
