// Fuzz target for the screen interpreter and the loader's byte rules. The
// kit with the edit window (80 x 23 on screen rows 3..25) under a
// status-line window is built once per process; before each input the
// edit window is cleared in attribute 3 with the cursor at (1, 1) and a
// fresh interpreter record starts. The first byte chooses how the rest is
// fed (the interpreter in one run, byte by byte, or in the loader's blocks
// with its LF, backquote and SAUCE rules), whether it is read as an
// Avatar file or as any other, and whether the window shows a picture of
// 999 rows behind it, as the editor loads into. After every input the
// cursor must lie inside the window or the picture (on its last cell while
// a wrap is pending), a picture's rows stored and its bottom so far within
// it, and no cell outside the window may have changed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "core/colour_schemes.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/load.h"

namespace {

using namespace canvaro;

constexpr int kTop = 3;  // the edit window's first screen row

void Check(bool ok) {
  if (!ok) std::abort();
}

// The kit and its two windows, for the whole process.
class Screen {
 public:
  Screen() {
    const kit::WindowOptions plain{.framed = false, .clearWhenShown = true, .keepContents = true};
    status = kit::Window::Create(kit, 1, 1, 80, 2, core::kDialogColours, plain);
    edit = kit::Window::Create(kit, 1, kTop, 80, 25, core::kDialogColours, plain);
    picture = kit::Window::Create(kit, 1, kTop, 80, 25, core::kDialogColours, plain);
    picture->EnableContent(kPictureRows);
    picture->SetRows(kPictureRows, kit::Cell{' ', 0x03});
    status->Show();
    status->WriteString(1, 1, "status line", 0x1F);
    edit->Show();
    for (int row = 1; row < kTop; ++row)
      for (int col = 1; col <= 80; ++col) outside[row - 1][col - 1] = kit.ScreenCell(col, row);
  }

  // The edit window selected and cleared in attribute 3, the cursor at
  // (1, 1), the kit's other settings as after a start. The rows above the
  // window need no reset: an input that changes them stops the run.
  void Reset(bool tall) {
    if (tall) {
      edit->Erase();
      picture->Show();
    } else {
      picture->Erase();
      edit->Show();
    }
    Window().Select();
    kit.SetTextAttr(0x03);
    kit.ClrScr();
    kit.SetIceColours(false);
    kit.SetCursorShape(kit::CursorShape::Normal);
    backend.ResetBeeps();
  }

  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::SilentSpeaker speaker;
  kit::Window& Window() const { return picture->IsShown() ? *picture : *edit; }

  static constexpr int kPictureRows = 999;
  std::unique_ptr<kit::Window> status, edit, picture;
  kit::Cell outside[kTop - 1][80];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static Screen screen;
  // The first byte's last bit: a picture of 999 rows.
  const bool tall = (data[0] & 0x80) != 0;
  screen.Reset(tall);
  kit::Kit& kit = screen.kit;
  screenfiles::Interpreter interpreter(kit, screen.speaker);

  const std::uint8_t mode = (data[0] & 0x7F) % 3;
  // Then whether the bytes are read as an Avatar file or as any other.
  const auto reading =
      ((data[0] & 0x7F) / 3) % 2 == 0 ? screenfiles::ScreenReading::Avatar : screenfiles::ScreenReading::Ansi;
  interpreter.BeginLoad();
  interpreter.SetReading(reading);
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;
  // The binary screen reader on the same bytes: whatever they are, a screen
  // read is whole rows of 80 cells, at most 999 of them, and a file it
  // calls whole is one it reads.
  const std::span<const std::uint8_t> file(bytes, count);
  for (const bool byName : {false, true}) {
    const std::optional<screenfiles::BinaryScreen> read = screenfiles::ReadBinaryScreen(file, byName);
    if (read) Check(read->cells.size() % screenfiles::kBinaryColumns == 0 && read->Rows() <= screenfiles::kMaxBinaryRows);
  }
  if (screenfiles::BinaryScreenFileIntact(file)) Check(screenfiles::ReadBinaryScreen(file, false).has_value());
  switch (mode) {
    case 0:
      interpreter.Interpret(bytes, count);
      break;
    case 1:
      for (std::size_t i = 0; i < count; ++i) interpreter.InterpretByte(bytes[i]);
      break;
    default:
      screenfiles::LoadScreenBytes(interpreter, {bytes, count}, reading);
      break;
  }

  const int rows = tall ? Screen::kPictureRows : 23;
  Check(kit.WhereX() >= 1 && kit.WhereX() <= 80);
  Check(kit.WhereY() >= 1 && kit.WhereY() <= rows);
  // A pending wrap waits on the window's last cell only.
  Check(!interpreter.WrapPending() || (kit.WhereX() == 80 && kit.WhereY() == rows));
  Check(kit.OutputWindow() == &screen.Window());
  Check(interpreter.TallWindow() == tall);
  Check(interpreter.LowestStoredRow() >= 0 && interpreter.LowestStoredRow() <= rows);
  Check(interpreter.PictureBottomSoFar() >= 23 && interpreter.PictureBottomSoFar() <= rows);
  for (int row = 1; row < kTop; ++row)
    for (int col = 1; col <= 80; ++col) Check(kit.ScreenCell(col, row) == screen.outside[row - 1][col - 1]);
  return 0;
}
