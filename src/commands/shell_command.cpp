#include "commands/shell_command.h"

#include <memory>

#include "core/editor.h"
#include "environment/shell.h"
#include "kit/kit.h"

namespace canvaro::commands {

void ShellCommand(core::Editor& editor) {
  kit::Kit& kit = editor.kit;
  const std::unique_ptr<kit::ScreenBuffer> saved = kit.SaveRect(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  if (!saved) return;

  editor.HideMouse();
  kit.SetOutputWindow(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  kit.ClrScr();
  kit.SetCursorShape(editor.StartCursor());
  kit.RemoveMouseHandler();

  // The terminal goes to its normal mode only once the interpreter exists,
  // so that a Ctrl-C typed at any moment after that is the interpreter's.
  const std::uint16_t result =
      editor.Swap() != nullptr
          ? environment::SwapExec(*editor.Swap(), "", true, {}, kShellSwapFile, [&kit] { kit.backend().Suspend(); })
          : environment::kNoSwapStore;

  kit.backend().Resume();
  if (result != 0) kit.Beep();
  kit.SetCursorShape(kit::CursorShape::Block);
  kit.InstallMouseHandler();
  kit.RestoreRect(*saved);
  editor.ShowMouse();
}

}  // namespace canvaro::commands
