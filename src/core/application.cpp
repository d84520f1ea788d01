#include "core/application.h"

#include <memory>

#include "core/editor.h"
#include "environment/board_config.h"
#include "environment/environment.h"
#include "environment/swap_stores.h"
#include "platform/dos.h"
#include "screenfiles/interpreter.h"

namespace canvaro::core {

void StartUnits(Editor& editor) {
  // The screen interpreter's record is reset here, once for the run.
  editor.interpreter = std::make_unique<screenfiles::Interpreter>(editor.kit, editor.speaker);
  // The swap stores find the extended-memory driver here and are handed
  // to the editor for the shell command.
  if (editor.swap != nullptr) {
    editor.swap->FindExtendedDriver();
    editor.swap->InitSwap();
  }
}

int RunCanvaro(kit::Kit& kit, platform::Dos& dos, platform::Clock& clock, platform::Speaker& speaker) {
  Editor editor(kit, dos, clock, speaker);
  environment::Environment units(dos);
  editor.swap = &units.swap;
  try {
    StartUnits(editor);
    // The bulletin-board configuration check runs here, last of the units'
    // start-up, and may end the program with its console message.
    units.board.emplace(environment::LoadBoardConfig(dos, kit, clock, &units.image));
    editor.Startup();
    editor.EditLoop();
    return editor.Shutdown();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace canvaro::core
