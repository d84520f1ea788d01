// canvaro: the screen editor in the terminal. It takes the terminal over
// (alternate screen, raw keys, mouse reporting), runs the editor, and gives
// the terminal back as it was on every way out before the exit code or a
// fatal-error report. "--help" and "--version" as the first argument are
// answered without the terminal or the board; every other first argument
// is the screen file or mask to open.

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/terminal_backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/signal_exit.h"
#include "platform/speaker.h"
#include "shell/application.h"

namespace {

// The exit code of a fatal error when memory runs out.
constexpr int kOutOfMemory = 203;

void Report(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

constexpr char kUsage[] =
    "Usage: canvaro [FILE | MASK] [-NNODE]\n"
    "       canvaro --help | --version\n"
    "\n"
    "Edits the display screens of a Norbix bulletin board in this terminal\n"
    "(at least 80 columns and 24 rows). FILE is the screen file to open; a\n"
    "MASK holding * or ? offers the matching files in a pick list; without\n"
    "either, the screen files *.A* of the current directory are offered. A\n"
    "screen file really named --help is opened as ./--help.\n"
    "\n"
    "  -NNODE     the board node, written directly after -N (overrides TASK)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: NBX, the board's directory (default the current one), which\n"
    "must hold CONSTANT.NBX and a configuration file; TASK, the node; COMSPEC,\n"
    "else SHELL, else /bin/sh, the shell that Alt-J runs.\n"
    "\n"
    "In the editor Alt-H shows the keys, Esc opens the menu and Alt-X leaves.\n"
    "\n"
    "Exit status: 0 normal end; 1 the board check failed or the memory was not\n"
    "restored after a shell; 15 or 16 the edit window or status line could not\n"
    "be opened; any other number a fatal error, reported on standard error.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace canvaro;

  const std::string_view first = argc > 1 ? argv[1] : "";
  // A failed write of the answer (a full disk, a closed pipe) is a failure.
  if (first == "--help") return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  if (first == "--version")
    return std::puts("canvaro " CANVARO_VERSION) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;

  platform::Dos dos;
  dos.SetArgs(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  platform::RealClock clock;
  std::unique_ptr<platform::Speaker> speaker = platform::MakeAlsaSpeaker(clock);

  // Termination and hang-up are deferred: the edit loop saves an unsaved
  // picture first, then the program ends by the signal.
  platform::SignalExit signals;
  signals.DeferTermination(true);
  std::unique_ptr<kit::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<kit::TerminalBackend>(signals);
  } catch (const std::exception& error) {
    Report(std::string("canvaro: ") + error.what());
    return 1;
  }

  // Every report goes out after the terminal is back in its normal state.
  try {
    return shell::RunCanvaro(*terminal, dos, clock, *speaker);
  } catch (const platform::TerminationRequest& request) {
    terminal->Restore();
    if (!request.note.empty()) Report(request.note);
    signals.EndBySignal(request.signal);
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
