#include "shell/application.h"

#include <memory>
#include <optional>

#include "commands/recovery_file.h"
#include "core/editor.h"
#include "environment/board_config.h"
#include "environment/environment.h"
#include "environment/swap_stores.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/signal_exit.h"
#include "screenfiles/interpreter.h"
#include "shell/command_shell.h"

namespace canvaro::shell {

using core::Editor;

void StartUnits(Editor& editor) {
  // The screen interpreter's record is reset here, once for the run.
  editor.SetScreenInterpreter(std::make_unique<screenfiles::Interpreter>(editor.kit, editor.speaker));
  // The swap stores find the extended-memory driver here and are handed
  // to the editor for the shell command.
  if (editor.Swap() != nullptr) {
    editor.Swap()->FindExtendedDriver();
    editor.Swap()->InitSwap();
  }
}

int RunCanvaro(kit::Backend& backend, platform::Dos& dos, platform::Clock& clock, platform::Speaker& speaker) {
  environment::Environment units(dos);
  // The kit (whose screen cells are the picture) and the editor's state are
  // allocated in the program's image, so that a shell swaps them out with
  // the rest of the image and the picture comes back from the store.
  const auto kit = units.image.New<kit::Kit>(backend, clock);
  const auto editorInImage = units.image.New<Editor>(*kit, dos, clock, speaker, &units.image);
  Editor& editor = *editorInImage;
  editor.SetSwap(&units.swap);
  // The recovery file's keeper and its worker live outside the image: the
  // worker may wait while the image is swapped out.
  platform::Dos workerDos;
  commands::RecoveryKeeper keeper(editor, workerDos);
  try {
    StartUnits(editor);
    // The bulletin-board configuration check runs here, last of the units'
    // start-up, and may end the program with its console message.
    units.board.emplace(environment::LoadBoardConfig(dos, *kit, clock, &units.image));
    CommandShell shell(editor, &keeper);
    shell.Startup();
    shell.EditLoop();
    return shell.Shutdown();
  } catch (const platform::ProgramExit& exit) {
    // An end the user did not ask for (a box the kit could not create)
    // keeps the unsaved picture in the recovery file.
    keeper.EndWithoutAsking();
    return exit.code;
  } catch (const platform::TerminationRequest& request) {
    // A termination or hang-up does not ask: an unsaved picture is written
    // to the recovery file, and the caller ends the program by the signal.
    if (const std::optional<commands::RecoveryResult> kept = keeper.EndWithoutAsking())
      throw platform::TerminationRequest{request.signal, commands::RecoveryNote(*kept)};
    throw;
  }
}

}  // namespace canvaro::shell
