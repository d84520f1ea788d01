// The key table and the dispatcher: every key press and mouse click in the
// edit loop becomes a command code through the key table, and
// DispatchCommand performs the code.

#include <algorithm>
#include <string>
#include <utility>

#include "areas/area_commands.h"
#include "core/attributes.h"
#include "core/colour_schemes.h"
#include "core/command_codes.h"
#include "core/drawing.h"
#include "core/editor.h"
#include "core/help.h"
#include "core/history.h"
#include "dialogs/boxes.h"
#include "dialogs/colour_picker.h"
#include "dialogs/control_codes.h"
#include "dialogs/fast_menu.h"
#include "dialogs/screen_record.h"
#include "environment/shell_command.h"
#include "kit/key_bindings.h"
#include "screenfiles/load.h"
#include "screenfiles/save.h"

namespace canvaro::core {

namespace {

namespace key = kit::key;

// One key word to one code each. A key word with a character is matched by
// the character alone (Enter and Ctrl-M are one key); an extended key by its
// scan code.
constexpr kit::KeyBinding kKeyTable[] = {
    {key::kEnter, command::kEnter},
    {key::kEsc, command::kFastMenu},
    {key::kHome, command::kHome},
    {key::kEnd, command::kEnd},
    {key::kLeft, command::kLeft},
    {key::kRight, command::kRight},
    {key::kUp, command::kUp},
    {key::kDown, command::kDown},
    {key::kPgUp, command::kPgUp},
    {key::kPgDn, command::kPgDn},
    {key::kBackspace, command::kBackspace},
    {key::kDel, command::kDeleteChar},
    {key::kIns, command::kTypingMode},
    {0x2300, command::kHelp},  // Alt-H
    {key::kTab, command::kTab},
    {key::kShiftTab, command::kShiftTab},
    {0x2D00, command::kExit},              // Alt-X
    {0x1F00, command::kSave},              // Alt-S
    {0x1E00, command::kPickColour},        // Alt-A
    {0x1600, command::kColourUnderCursor}, // Alt-U
    {0x3000, command::kSwitchBlink},       // Alt-B
    {0x2600, command::kLoad},              // Alt-L
    {0x2C00, command::kClearArea},         // Alt-Z
    {0x2100, command::kFillArea},          // Alt-F
    {0x3200, command::kMoveArea},          // Alt-M
    {0x2E00, command::kCopyArea},          // Alt-C
    {0x1300, command::kReverse},           // Alt-R
    {0x2400, command::kShell},             // Alt-J
    {key::F(1), 211},
    {key::F(2), 212},
    {key::F(3), 213},
    {key::F(4), 214},
    {key::F(5), 215},
    {key::F(6), 216},
    {key::F(7), 217},
    {key::F(8), 218},
    {key::F(9), 219},
    {key::F(10), 220},
    {key::AltF(1), 221},
    {key::AltF(2), 222},
    {key::AltF(3), 223},
    {key::AltF(4), 224},
    {key::AltF(5), 225},
    {key::AltF(6), 226},
    {key::AltF(7), 227},
    {key::AltF(8), 228},
    {key::AltF(9), 229},
    {key::AltF(10), 230},
    {key::CtrlF(1), 231},
    {key::CtrlF(2), 232},
    {key::CtrlF(3), 233},
    {key::CtrlF(4), 234},
    {key::CtrlF(5), 235},
    {0x1900, command::kControlCode},       // Alt-P
    {0x1700, command::kSwitchIntensity},   // Alt-I
    {0x2200, command::kCharSetMenu},       // Alt-G
    {0x2F00, command::kInsertLine},        // Alt-V
    {0x1500, command::kDeleteLine},        // Alt-Y
    {0x2000, command::kDrawingMenu},       // Alt-D
    {0x1200, command::kFrameArea},         // Alt-E
    {0x1100, command::kDoubleImage},       // Alt-W
    // Alt-1..Alt-9 and Alt-0: characters 1..10 of the current set, as
    // F1..F10 enter them, for keyboards and terminals whose function keys
    // do not reach the editor.
    {key::AltDigit('1'), 211},
    {key::AltDigit('2'), 212},
    {key::AltDigit('3'), 213},
    {key::AltDigit('4'), 214},
    {key::AltDigit('5'), 215},
    {key::AltDigit('6'), 216},
    {key::AltDigit('7'), 217},
    {key::AltDigit('8'), 218},
    {key::AltDigit('9'), 219},
    {key::AltDigit('0'), 220},
    {key::kAltBackspace, command::kUndo},
    {key::kF11, command::kUndo},
    {key::kF12, command::kRedo},
    {0x1400, command::kScreenRecord},      // Alt-T
};

// No key word is bound twice.
constexpr bool KeysDistinct() {
  for (std::size_t i = 0; i < std::size(kKeyTable); ++i)
    for (std::size_t j = i + 1; j < std::size(kKeyTable); ++j)
      if (kKeyTable[i].key == kKeyTable[j].key) return false;
  return true;
}
static_assert(KeysDistinct(), "a key word is bound twice");
static_assert(key::F(1) == 0x3B00 && key::F(10) == 0x4400, "F1..F10");
static_assert(key::AltF(1) == 0x6800 && key::AltF(10) == 0x7100, "Alt-F1..Alt-F10");
static_assert(key::CtrlF(1) == 0x5E00 && key::CtrlF(5) == 0x6200, "Ctrl-F1..Ctrl-F5");

// Command 6: the cursor goes to the clicked cell. The edit area starts on
// screen row 3, so a click on the title or status row lies outside the edit
// window and the cursor stays.
void MoveToClick(Editor& editor) {
  editor.SelectEditWindow();
  editor.kit.GotoXY(editor.kit.MouseX(), editor.kit.MouseY() - (kEditTopRow - 1));
}

constexpr char kExitHeader[] = "[ Exit Canvaro ]";

// Command 47: exit when the answer is Yes. With unsaved changes the
// question says so, and only Y or y leaves.
void AskExit(Editor& editor, bool& exitFlag) {
  if (editor.HasUnsavedChanges())
    exitFlag = dialogs::AskUnsaved(editor.kit, kExitHeader, "Unsaved changes - exit anyway? (Y/N)");
  else
    exitFlag = dialogs::ConfirmBox(editor.kit, kExitHeader, true) == dialogs::kConfirmYes;
}

// A drawing step on the cell the cursor leaves, then the move.
void DrawAndMove(Editor& editor, Direction direction, CursorMove move) {
  editor.SelectEditWindow();
  DrawStep(editor, editor.kit.WhereX(), editor.kit.WhereY(), direction);
  editor.MoveCursor(move);
}

// F1..F10: character n (1..10) of the current character set.
void EnterSetChar(Editor& editor, int n) {
  const std::string& set = editor.charSets[static_cast<std::size_t>(editor.charSet - 1)];
  editor.PutText(std::string_view(set).substr(static_cast<std::size_t>(n - 1), 1));
}

void ChooseCharSet(Editor& editor, int set) {
  editor.charSet = set;
  editor.RefreshCharSet();
}

}  // namespace

void Editor::BindKeys() {
  commands_ = std::make_unique<kit::CommandProcessor>(kit);
  commands_->SetControlCharsTyped(true);
  if (kit.MousePresent()) {
    kit.SetMousePointer(kMousePointerChar, kit.PickAttr(kDialogColours[kit::kMouseColour]));
    ShowMouse();
    commands_->SetMouseButtonsAreKeys(true);
    commands_->Bind(key::kMouseRight, command::kFastMenu);
    commands_->Bind(key::kMouseLeft, command::kMouseClick);
  }
  kit::BindAll(*commands_, kKeyTable);
}

void Editor::DispatchCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key) {
  // A command chosen in the fast menu is part of the menu's command.
  if (history_->InCommand()) {
    PerformCommand(code, exitFlag, key);
    return;
  }
  eraseLastCell_ = std::exchange(lastCellStored_, false);
  loadedFile_ = false;
  history_->Begin(CaptureScreen(*this));
  try {
    PerformCommand(code, exitFlag, key);
  } catch (...) {
    history_->End(CaptureScreen(*this), false);
    throw;
  }
  history_->End(CaptureScreen(*this), code == command::kTypedChar);
  if (loadedFile_) ShowTitleMessage("Editing " + LastPathPart(currentFileName));
  RefreshTitles();
}

bool Editor::ConfirmLoadOver() {
  if (HasUnsavedChanges() &&
      !dialogs::AskUnsaved(kit, "[ Load Screen ]", "Unsaved changes - load anyway? (Y/N)"))
    return false;
  // The screen about to be read is what the file holds.
  MarkSaved();
  loadedFile_ = true;
  return true;
}

void Editor::PerformCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key) {
  switch (code) {
    case command::kTypedChar: {
      const char ch = static_cast<char>(kit::KeyChar(key));
      PutText(std::string_view(&ch, 1));
      break;
    }
    case command::kEnter:
      MoveCursor(CursorMove::NextRow);
      break;
    case command::kMouseClick:
      MoveToClick(*this);
      break;
    case command::kHome:
      MoveCursor(CursorMove::RowStart);
      break;
    case command::kEnd:
      MoveCursor(CursorMove::RowEnd);
      break;
    case command::kLeft:
      DrawAndMove(*this, Direction::Left, CursorMove::Left);
      break;
    case command::kRight:
      DrawAndMove(*this, Direction::Right, CursorMove::Right);
      break;
    case command::kUp:
      DrawAndMove(*this, Direction::Up, CursorMove::Up);
      break;
    case command::kDown:
      DrawAndMove(*this, Direction::Down, CursorMove::Down);
      break;
    case command::kPgUp:
      MoveCursor(CursorMove::Top);
      break;
    case command::kPgDn:
      MoveCursor(CursorMove::Bottom);
      break;
    case command::kBackspace:
      Backspace();
      break;
    case command::kDeleteChar:
      DeleteChar();
      break;
    case command::kTypingMode:
      SwitchTypingMode();
      break;
    case command::kHelp:
      ShowHelp(*this);
      break;
    case command::kTab:
      MoveCursor(CursorMove::NextTab);
      break;
    case command::kShiftTab:
      MoveCursor(CursorMove::PreviousTab);
      break;
    case command::kExit:
      AskExit(*this, exitFlag);
      break;
    case command::kColourUnderCursor:
      TakeAttributeUnderCursor();
      break;
    case command::kSwitchBlink:
      SetCurrentAttribute(SwitchBlink(CurrentAttribute()));
      break;
    case command::kReverse:
      SetCurrentAttribute(ReverseAttribute(CurrentAttribute()));
      break;
    case command::kSwitchIntensity:
      SetCurrentAttribute(SwitchIntensity(CurrentAttribute()));
      break;
    case command::kInsertLine:
      InsertLine();
      break;
    case command::kDeleteLine:
      DeleteLine();
      break;

    case command::kClearArea:
      areas::ClearArea(*this);
      break;
    case command::kFillArea:
      areas::FillArea(*this);
      break;
    case command::kMoveArea:
      areas::MoveArea(*this);
      break;
    case command::kCopyArea:
      areas::CopyArea(*this);
      break;
    case command::kFrameArea:
      areas::FrameArea(*this);
      break;
    case command::kDoubleImage:
      areas::DoubleImage(*this);
      break;
    case command::kFastMenu:
      if (const std::uint8_t chosen = dialogs::FastMenu(kit); chosen != command::kNone)
        DispatchCommand(chosen, exitFlag, key);
      break;
    case command::kUndo:
      if (!history_->Undo(*this)) kit.Beep();
      break;
    case command::kRedo:
      if (!history_->Redo(*this)) kit.Beep();
      break;
    case command::kScreenRecord:
      dialogs::ScreenRecordDialog(*this);
      break;
    case command::kPickColour:  // the picker opens at screen column 25, row 6
      SetCurrentAttribute(dialogs::PickColour(kit, 25, 6, CurrentAttribute(), "[ Pick Colour ]"));
      break;
    case command::kControlCode:
      if (const std::string picked = dialogs::PickControlCode(*this); !picked.empty()) PutText(picked);
      break;
    case command::kCharSetMenu:
      dialogs::CharSetMenu(kit, charSets, charSet);
      RefreshCharSet();
      break;
    case command::kDrawingMenu:
      dialogs::DrawingModeMenu(kit, charSets, lineStyle);
      RefreshLineStyle();
      break;

    case command::kShell:
      environment::ShellCommand(*this);
      break;

    case command::kSave:
      screenfiles::SaveScreen(*this);
      break;
    case command::kLoad:
      screenfiles::LoadScreenCommand(*this);
      break;

    default:
      if (code >= command::kSetCharFirst && code <= command::kSetCharLast)
        EnterSetChar(*this, code - command::kSetCharFirst + 1);
      else if (code >= command::kChooseSetFirst && code <= command::kChooseSetLast)
        ChooseCharSet(*this, code - command::kChooseSetFirst + 1);
      break;  // any other code does nothing
  }
}

}  // namespace canvaro::core
