// canvaro: the screen editor in the terminal. It takes the terminal over
// (alternate screen, raw keys, mouse reporting), runs the editor, and gives
// the terminal back as it was on every way out before the exit code or a
// fatal-error report.

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/application.h"
#include "kit/kit.h"
#include "kit/terminal_backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"

namespace {

// The exit code of a fatal error when memory runs out.
constexpr int kOutOfMemory = 203;

void Report(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  using namespace canvaro;

  platform::Dos dos;
  dos.SetArgs(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  platform::RealClock clock;
  std::unique_ptr<platform::Speaker> speaker = platform::MakeAlsaSpeaker(clock);

  std::unique_ptr<kit::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<kit::TerminalBackend>();
  } catch (const std::exception& error) {
    Report(std::string("canvaro: ") + error.what());
    return 1;
  }

  // Every report goes out after the terminal is back in its normal state.
  try {
    kit::Kit kit(*terminal, clock);
    return core::RunCanvaro(kit, dos, clock, *speaker);
  } catch (const platform::RuntimeError& error) {
    terminal->Restore();
    Report(platform::RuntimeErrorText(error));
    return error.number;
  } catch (const std::bad_alloc&) {
    terminal->Restore();
    Report(platform::RuntimeErrorText(platform::RuntimeError{kOutOfMemory, "memory allocation"}));
    return kOutOfMemory;
  } catch (const std::exception& error) {
    terminal->Restore();
    Report(std::string("canvaro: ") + error.what());
    return 1;
  }
}
