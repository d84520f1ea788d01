#pragma once
// The program from start to end: the units' start-up, the editor's main
// sequence, the edit loop and shutdown.

namespace canvaro::kit {
class Backend;
}
namespace canvaro::platform {
class Dos;
class Clock;
class Speaker;
}  // namespace canvaro::platform

namespace canvaro::core {
class Editor;
}

namespace canvaro::shell {

// The units' own start-up steps that the editor relies on, before its main
// sequence: the screen interpreter's reset and the swap stores.
void StartUnits(core::Editor& editor);

// Runs Canvaro on the backend and returns the exit code: 0 after a
// confirmed exit, or the code of a platform::ProgramExit raised on the way
// (a failed start-up check, a window or box the kit could not create). A
// platform::RuntimeError goes on to the caller, which reports it.
int RunCanvaro(kit::Backend& backend, platform::Dos& dos, platform::Clock& clock, platform::Speaker& speaker);

}  // namespace canvaro::shell
