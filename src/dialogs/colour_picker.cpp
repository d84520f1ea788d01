/*
 * Lets the user choose a text attribute from a grid of eight backgrounds across and sixteen
 * foregrounds down. Two windows work together: the grid is drawn once, and a small framed marker
 * moves over it to show the current pair. A single loop turns keys and clicks into changes of that
 * pair, redraws the marker after each command, and ends by accepting the pair or falling back to
 * the starting attribute.
 */
#include "dialogs/colour_picker.h"

#include <memory>

#include "core/colour_schemes.h"
#include "kit/command_processor.h"
#include "kit/kit.h"
#include "kit/window.h"

namespace canvaro::dialogs {

namespace {

// Eight columns of four cells (a gap and a sample) plus a closing gap make 33; sixteen sample rows
// plus a blank row above and below make 18. These edge cells leave room for the marker's frame
// around the outermost samples.
constexpr int kInteriorWidth = 33;
constexpr int kInteriorHeight = 18;
constexpr unsigned kExplodeStepMs = 3;

// Double horizontal, single vertical lines.
constexpr kit::FrameChars kPickerFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3};

// The picker's own key bindings.
struct Binding {
  kit::KeyWord key;
  std::uint8_t code;
};
constexpr Binding kPickerKeys[] = {
    {kit::key::kEnter, kit::cmd::kSelect}, {kit::key::kEsc, kit::cmd::kQuit},
    {kit::key::kHome, kit::cmd::kHome},    {kit::key::kEnd, kit::cmd::kEnd},
    {kit::key::kLeft, kit::cmd::kLeft},    {kit::key::kRight, kit::cmd::kRight},
    {kit::key::kUp, kit::cmd::kUp},        {kit::key::kDown, kit::cmd::kDown},
};

constexpr std::string_view kSample = " * ";

// With b in 0..7 and f in 0..15 the result stays within 0..127, so the blink bit is never set.
std::uint8_t SampleAttr(int b, int f) { return static_cast<std::uint8_t>(16 * b + f); }

}  // namespace

std::uint8_t PickColour(kit::Kit& kit, int x, int y, std::uint8_t start, std::string_view header) {
  const kit::ColourSet& scheme = core::kPickerColours;
  auto picker = kit::Window::Create(kit, x, y, x + kInteriorWidth - 1, y + kInteriorHeight - 1, scheme,
                                    {.framed = true, .clearWhenShown = true, .keepContents = true});
  if (!picker) return start;
  picker->SetFrameChars(kPickerFrame);
  picker->SetHeader(header, scheme[kit::kHeaderColour].colour, scheme[kit::kHeaderColour].mono);
  picker->EnableExplode(true, kExplodeStepMs);
  picker->SetCursorHidden(true);

  // The modulo 8 drops the blink bit: start 158 gives b = 1 and f = 14, and accepting that pair
  // unmoved returns 30.
  int b = (start / 16) % 8;
  int f = start % 16;

  // The marker's interior is exactly the current sample's three cells.
  auto markerLeft = [&] { return x + 4 * b + 1; };
  auto markerRow = [&] { return y + f + 1; };
  auto marker = kit::Window::Create(kit, markerLeft(), markerRow(), markerLeft() + 2, markerRow(), scheme,
                                    {.framed = true, .clearWhenShown = true, .keepContents = false});
  if (!marker) return start;
  marker->SetFrameChars(kit::kSingleFrame);
  marker->SetCursorHidden(true);

  picker->Show();
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      picker->WriteString(4 * bg + 2, fg + 2, kSample, SampleAttr(bg, fg));
    }
  }
  auto showMarker = [&] {
    // The marker has to leave its old place before b and f give it a new one; the sample is then
    // written again inside it, because the marker covers the grid's own copy.
    if (marker->IsShown()) marker->Erase();
    marker->MoveTo(markerLeft(), markerRow());
    marker->Show();
    marker->WriteString(1, 1, kSample, SampleAttr(b, f));
  };
  showMarker();

  kit::CommandProcessor commands(kit);
  commands.SetControlCharsTyped(true);
  for (const Binding& binding : kPickerKeys) commands.Bind(binding.key, binding.code);
  const bool mouse = kit.MousePresent();
  if (mouse) {
    kit.SetMousePointer(core::kMousePointerChar, kit.PickAttr(scheme[kit::kMouseColour]));
    kit.ShowMouse();
    commands.SetMouseButtonsAreKeys(true);
    commands.Bind(kit::key::kMouseLeft, kit::cmd::kMouseSelect);
    commands.Bind(kit::key::kMouseRight, kit::cmd::kQuit);
  }

  bool cancelled = false;
  bool done = false;
  while (!done) {
    const kit::Command command = commands.GetNext();
    switch (command.code) {
      case kit::cmd::kSelect:
        done = true;
        break;
      case kit::cmd::kQuit:
        cancelled = true;
        done = true;
        break;
      case kit::cmd::kHome:
        b = 0;
        f = 0;
        break;
      case kit::cmd::kEnd:
        b = 7;
        f = 15;
        break;
      case kit::cmd::kLeft:
        // Adding 7 instead of subtracting 1 keeps the operand from going negative, so 0 wraps to
        // 7.
        b = (b + 7) % 8;
        break;
      case kit::cmd::kRight:
        b = (b + 1) % 8;
        break;
      case kit::cmd::kUp:
        f = (f + 15) % 16;
        break;
      case kit::cmd::kDown:
        f = (f + 1) % 16;
        break;
      case kit::cmd::kMouseSelect: {
        // A click on the marked sample accepts it, while one on another sample only moves the
        // marker. With x = 10, column 15 gives c = 1, and column 42 gives 8, which the range test
        // rejects. Columns left of x need their own test because -1 / 4 truncates to 0.
        const int mx = kit.MouseX();
        const int my = kit.MouseY();
        // The gap before a sample and its three cells all count as its column.
        const int c = mx < x ? -1 : (mx - x) / 4;
        const int r = my - y - 1;
        if (c == b && r == f) {
          done = true;
        } else if (r >= 0 && r <= 15 && c >= 0 && c <= 7) {
          b = c;
          f = r;
        }
        break;
      }
      default:
        kit.Beep();
        break;
    }
    showMarker();
  }

  const std::uint8_t result = cancelled ? start : SampleAttr(b, f);
  // The marker lies over the picker, so it is taken away first.
  marker->Erase();
  picker->Erase();
  return result;
}

}  // namespace canvaro::dialogs
