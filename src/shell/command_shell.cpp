#include "shell/command_shell.h"

#include "commands/load.h"
#include "commands/recovery_file.h"
#include "core/editor.h"
#include "dialogs/control_codes.h"
#include "kit/command_processor.h"
#include "kit/kit.h"
#include "platform/dos.h"

namespace canvaro::shell {

void CommandShell::OpenEditArea() {
  kit::Kit& kit = editor_.kit;
  editor_.PrepareScreen();
  editor_.OpenEditWindow();
  BindKeys();
  editor_.OpenStatusLine();
  kit.SetNoticeKeys([this](kit::KeyWord key) { KeyWhileTooSmall(key); });
  kit.SetCursorShape(kit::CursorShape::Block);
}

void CommandShell::Startup() {
  OpenEditArea();
  editor_.SetUserCodes(dialogs::LoadUserCodes(editor_.dos));
  // The start screen (the file or mask named on the command line) is
  // opened here, by the screen loader.
  commands::OpenStartScreen(editor_, keeper_);
  if (keeper_ != nullptr) keeper_->Update();
  editor_.RefreshColour();
  editor_.RefreshTitles();
}

void CommandShell::EditLoop() {
  // While it waits for a key the recovery file is written when due.
  struct IdleWhileEditing {
    kit::Kit& kit;
    ~IdleWhileEditing() { kit.SetIdleTask(nullptr); }
  } idle{editor_.kit};
  editor_.kit.SetIdleTask(keeper_);
  bool exitFlag = false;
  while (!exitFlag) {
    editor_.RefreshPosition();
    editor_.SelectEditWindow();
    const kit::Command next = editor_.Commands().GetNext();
    // A message on the title row lasts until the next key.
    if (editor_.TitleMessageShown()) editor_.RestoreTitleRow();
    DispatchCommand(next.code, exitFlag, next.key);
    if (keeper_ != nullptr) keeper_->Update();
    editor_.SelectEditWindow();
  }
}

int CommandShell::Shutdown() {
  if (keeper_ != nullptr) keeper_->EndCleanly();
  editor_.CloseEditArea();
  return 0;
}

// While the terminal is too small the picture is out of sight and keys do
// nothing, except that Alt-X leaves at once when nothing would be lost (with
// unsaved changes it beeps).
void CommandShell::KeyWhileTooSmall(kit::KeyWord key) {
  if (key != kit::key::Alt('X')) return;
  if (editor_.HasUnsavedChanges()) {
    editor_.kit.Beep();
    return;
  }
  throw platform::ProgramExit{0};
}

}  // namespace canvaro::shell
