// kit-demo: a small program on the text-window kit and the terminal
// backend. It shows a framed window with a header and a shadow, code page
// 437 glyphs and the PC colours, and echoes every key word and mouse click
// it reads on the bottom row. The end-to-end tests use it to check the
// terminal backend without the editor.
//
// Keys: Ctrl-Q quits (exit code 0); Ctrl-G beeps; Ctrl-B steps the cursor
// shape (normal, fat, block, hidden); Ctrl-R switches mouse reporting off
// and on; Ctrl-T changes one cell and nothing else; F2 runs a shell command
// that reads one line; Ctrl-E quits with exit code 3; Ctrl-A aborts (a
// fatal error, after which the terminal must still be restored); Ctrl-W
// sets the terminal's title to a text holding controls and a byte that is
// not UTF-8; Ctrl-O switches iCE colours (bit 7 a bright background).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "kit/cell.h"
#include "kit/kit.h"
#include "kit/terminal_backend.h"
#include "kit/window.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/signal_exit.h"

namespace {

using canvaro::kit::CursorShape;
using canvaro::kit::KeyWord;
namespace key = canvaro::kit::key;

constexpr canvaro::kit::ColourSet DemoColours() {
  canvaro::kit::ColourSet set{};
  for (auto& pair : set) pair = {0x1F, 0x07};
  set[canvaro::kit::kFrameColour] = {0x1B, 0x0F};
  set[canvaro::kit::kHeaderColour] = {0x1E, 0x70};
  set[canvaro::kit::kShadowColour] = {0x08, 0x07};
  return set;
}

const char* ShapeName(CursorShape shape) {
  switch (shape) {
    case CursorShape::Normal: return "normal";
    case CursorShape::Fat: return "fat";
    case CursorShape::Block: return "block";
    case CursorShape::Hidden: return "hidden";
    default: return "other";
  }
}

CursorShape NextShape(CursorShape shape) {
  switch (shape) {
    case CursorShape::Normal: return CursorShape::Fat;
    case CursorShape::Fat: return CursorShape::Block;
    case CursorShape::Block: return CursorShape::Hidden;
    default: return CursorShape::Normal;
  }
}

class Demo {
 public:
  explicit Demo(canvaro::kit::Kit& kit) : kit_(kit) {}

  bool Build();
  int Run();

 private:
  void ShowStatus(const std::string& text);
  void ShowModes();

  canvaro::kit::Kit& kit_;
  std::unique_ptr<canvaro::kit::Window> desk_, main_, status_;
  int events_ = 0;
  bool toggled_ = false;
};

bool Demo::Build() {
  const canvaro::kit::ColourSet colours = DemoColours();
  desk_ = canvaro::kit::Window::Create(kit_, 1, 1, 80, 24, colours, {});
  main_ = canvaro::kit::Window::Create(kit_, 11, 5, 70, 16, colours, {.framed = true});
  status_ = canvaro::kit::Window::Create(kit_, 1, 25, 80, 25, colours, {});
  if (!desk_ || !main_ || !status_) return false;

  desk_->SetTextAttr(0x17, 0x07);
  if (!desk_->Show()) return false;
  for (int row = 1; row <= 24; ++row) desk_->WriteString(1, row, std::string(80, '\xB0'), 0x17);

  main_->SetFrameChars(canvaro::kit::kDoubleFrame);
  main_->SetHeader(" Kit demo ", 0x1E, 0x70);
  main_->EnableShadow(true);
  main_->SetTextAttr(0x1F, 0x07);
  if (!main_->Show()) return false;

  std::string glyphs = "Glyphs ";
  for (int b = 0x01; b <= 0x1F; ++b) glyphs += static_cast<char>(b);
  glyphs += '\x7F';
  main_->WriteString(2, 1, glyphs, 0x1F);
  main_->WriteString(2, 2, "Boxes  \xC9\xCD\xBB\xBA\xC8\xBC \xB0\xB1\xB2\xDB \x82\x9B\xE1", 0x1F);
  main_->WriteString(2, 3, "Colour ", 0x1F);
  for (int c = 0; c < 16; ++c)
    main_->WriteString(9 + c, 3, std::string(1, "0123456789ABCDEF"[c]), static_cast<std::uint8_t>(c));
  main_->WriteString(2, 4, "Back   ", 0x1F);
  for (int c = 0; c < 8; ++c)
    main_->WriteString(9 + c, 4, std::string(1, static_cast<char>('0' + c)), static_cast<std::uint8_t>(c << 4 | 0x0F));
  main_->WriteString(2, 5, "Blink  ", 0x1F);
  main_->WriteString(9, 5, "blinking", 0x8E);
  main_->WriteString(2, 7, "Ctrl-Q quits. Keys and clicks show on the bottom row.", 0x1F);
  main_->WriteString(2, 8, "+", 0x1E);

  status_->SetTextAttr(0x70, 0x70);
  if (!status_->Show()) return false;
  main_->Select();
  kit_.GotoXY(2, 10);
  ShowStatus("Ready");
  ShowModes();
  kit_.ShowMouse();
  return true;
}

void Demo::ShowStatus(const std::string& text) {
  std::string row = text;
  row.resize(50, ' ');
  status_->WriteString(1, 1, row, 0x70);
}

void Demo::ShowModes() {
  std::string modes = std::string("Cursor ") + ShapeName(kit_.GetCursorShape()) +
                      (kit_.MouseHandlerInstalled() ? " mouse on " : " mouse off");
  modes.resize(30, ' ');
  status_->WriteString(51, 1, modes, 0x70);
}

int Demo::Run() {
  for (;;) {
    const KeyWord k = kit_.WaitKey(true);
    ++events_;
    char text[64];
    if (k == key::kMouseLeft || k == key::kMouseRight || k == key::kMouseWheelUp || k == key::kMouseWheelDown)
      std::snprintf(text, sizeof text, "Event %d: click %04X at %d,%d", events_, k, kit_.MouseX(), kit_.MouseY());
    else
      std::snprintf(text, sizeof text, "Event %d: key %04X", events_, k);

    switch (k) {
      case key::Ctrl('Q'): return 0;
      case key::Ctrl('E'): return 3;
      case key::Ctrl('A'): std::abort();
      case key::Ctrl('T'):
        // One cell changes, nothing else (not even the status row).
        toggled_ = !toggled_;
        main_->WriteString(2, 8, toggled_ ? "x" : "+", 0x1E);
        continue;
      case key::Ctrl('G'): kit_.Beep(); break;
      case key::Ctrl('W'): kit_.SetTerminalTitle("Kit demo \xE2\x96\x91 \x1b]2;x\x07\xC2\x9C\xFF end"); break;
      case key::Ctrl('O'): kit_.SetIceColours(!kit_.IceColours()); break;
      case key::Ctrl('B'): kit_.SetCursorShape(NextShape(kit_.GetCursorShape())); break;
      case key::Ctrl('R'):
        if (kit_.MouseHandlerInstalled())
          kit_.RemoveMouseHandler();
        else
          kit_.InstallMouseHandler();
        break;
      case key::F(2):
        // The terminal is handed over once the child exists.
        canvaro::platform::RunChild("/bin/sh", {"-c", "read line; echo \"child read $line\""},
                                    [this] { kit_.backend().Suspend(); });
        kit_.backend().Resume();
        break;
      default: break;
    }
    ShowStatus(text);
    ShowModes();
  }
}

}  // namespace

int main() {
  canvaro::platform::SignalExit signals;
  try {
    canvaro::kit::TerminalBackend backend(signals);
    canvaro::platform::RealClock clock;
    canvaro::kit::Kit kit(backend, clock);
    Demo demo(kit);
    if (!demo.Build()) {
      backend.Restore();
      std::fprintf(stderr, "kit-demo: cannot create the windows\n");
      return 1;
    }
    return demo.Run();
  } catch (const canvaro::platform::TerminationRequest& request) {
    // The terminal went away: the backend has given it back on the way here.
    signals.EndBySignal(request.signal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit-demo: %s\n", e.what());
    return 1;
  }
}
