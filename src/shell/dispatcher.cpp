// The key table and the dispatcher: every key press and mouse click in the
// edit loop becomes a command code through the key table, and
// DispatchCommand performs the code.

#include <string>

#include "areas/area_commands.h"
#include "commands/load.h"
#include "commands/play.h"
#include "commands/recovery_file.h"
#include "commands/save.h"
#include "commands/shell_command.h"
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
#include "kit/cp437.h"
#include "kit/key_bindings.h"
#include "shell/command_shell.h"

namespace canvaro::shell {

using core::CursorMove;
using core::Direction;
using core::DrawStep;
using core::Editor;
namespace command = core::command;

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
    {key::Alt('H'), command::kHelp},
    {key::kTab, command::kTab},
    {key::kShiftTab, command::kShiftTab},
    {key::Alt('X'), command::kExit},
    {key::Alt('S'), command::kSave},
    {key::Alt('A'), command::kPickColour},
    {key::Alt('U'), command::kColourUnderCursor},
    {key::Alt('B'), command::kSwitchBlink},
    {key::Alt('L'), command::kLoad},
    {key::Alt('Z'), command::kClearArea},
    {key::Alt('F'), command::kFillArea},
    {key::Alt('M'), command::kMoveArea},
    {key::Alt('C'), command::kCopyArea},
    {key::Alt('R'), command::kReverse},
    {key::Alt('J'), command::kShell},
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
    {key::Alt('P'), command::kControlCode},
    {key::Alt('I'), command::kSwitchIntensity},
    {key::Alt('G'), command::kCharSetMenu},
    {key::Alt('V'), command::kInsertLine},
    {key::Alt('Y'), command::kDeleteLine},
    {key::Alt('D'), command::kDrawingMenu},
    {key::Alt('E'), command::kFrameArea},
    {key::Alt('W'), command::kDoubleImage},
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
    {key::Alt('T'), command::kScreenRecord},
    // The picture's first and last row; Alt with PgUp and PgDn for the
    // terminals that keep Ctrl-PgUp and Ctrl-PgDn for their own tabs.
    {key::kCtrlPgUp, command::kFirstRow},
    {key::kAltPgUp, command::kFirstRow},
    {key::kCtrlPgDn, command::kLastRow},
    {key::kAltPgDn, command::kLastRow},
    {key::kMouseWheelUp, command::kWheelUp},
    {key::kMouseWheelDown, command::kWheelDown},
    {key::Alt('K'), command::kPlayScreen},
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
static_assert(key::Alt('K') == 0x2500, "Alt-K");

// Command 6: the cursor goes to the clicked cell. The edit area starts on
// screen row 3, so a click on the title or status row lies outside the edit
// window and the cursor stays.
void MoveToClick(Editor& editor) {
  editor.SelectEditWindow();
  const core::EditCell clicked = editor.MouseCell();
  editor.kit.GotoXY(clicked.col, clicked.row);
}

constexpr char kExitHeader[] = "[ Exit Canvaro ]";

// Command 47: exit when the answer is Yes. With unsaved changes the
// question says so, and only Y or y leaves.
void AskExit(Editor& editor, bool& exitFlag) {
  // Both branches assign the flag, so any answer but Yes leaves it false and the edit loop goes
  // on.
  if (editor.HasUnsavedChanges())
    exitFlag = dialogs::AskUnsaved(editor.kit, kExitHeader, "Unsaved changes - exit anyway? (Y/N)");
  else
    exitFlag = dialogs::ConfirmBox(editor.kit, kExitHeader, true) == dialogs::kConfirmYes;
}

// A drawing step on the cell the cursor leaves, then the move.
void DrawAndMove(Editor& editor, Direction direction, CursorMove move) {
  // The step needs the position before the move, so it is drawn first; the other order would draw
  // on the cell the cursor arrives at.
  editor.SelectEditWindow();
  DrawStep(editor, editor.kit.WhereX(), editor.kit.WhereY(), direction);
  editor.MoveCursor(move);
}

// F1..F10: character n (1..10) of the current character set.
void EnterSetChar(Editor& editor, int n) {
  // Sets and characters are numbered from 1 but stored from 0. With set 3 active, F4 gives n = 4
  // and reads index 2 of the table, then offset 3 of that string.
  const std::string& set = editor.CharSetTable()[static_cast<std::size_t>(editor.CharSet() - 1)];
  // substr needs n - 1 to be at most the length of the set and throws std::out_of_range beyond it.
  // With n = 10 a set must hold at least nine characters, and with exactly nine the text is empty.
  editor.PutText(std::string_view(set).substr(static_cast<std::size_t>(n - 1), 1));
}

void ChooseCharSet(Editor& editor, int set) {
  editor.SetCharSet(set);
  editor.RefreshCharSet();
}

}  // namespace

// NewCommands supplies the command processor that EditLoop later reads through Commands(), so this
// has to run before the loop. OpenEditArea calls it once the edit window is open.
void CommandShell::BindKeys() {
  kit::Kit& kit = editor_.kit;
  kit::CommandProcessor& commands = editor_.NewCommands();
  // Without a mouse neither the pointer nor the two buttons are set up; the keys are bound either
  // way.
  if (kit.MousePresent()) {
    kit.SetMousePointer(core::kMousePointerChar, kit.PickAttr(core::kDialogColours[kit::kMouseColour]));
    editor_.ShowMouse();
    commands.SetMouseButtonsAreKeys(true);
    commands.Bind(key::kMouseRight, command::kFastMenu);
    commands.Bind(key::kMouseLeft, command::kMouseClick);
  }
  kit::BindAll(commands, kKeyTable);
}

void CommandShell::DispatchCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key) {
  // A command chosen in the fast menu is part of the menu's command.
  if (editor_.InCommand()) {
    PerformCommand(code, exitFlag, key);
    return;
  }
  editor_.BeginCommand();
  try {
    PerformCommand(code, exitFlag, key);
  } catch (...) {
    editor_.EndCutShortCommand();
    throw;
  }
  editor_.EndCommand(code == command::kTypedChar);
  // A load names its file on the title row, unless it has told something
  // there itself (rows it could not keep).
  if (editor_.CommandLoadedFile() && !editor_.TitleMessageShown())
    editor_.ShowTitleMessage("Editing " + kit::NameGlyphs(core::LastPathPart(editor_.CurrentFileName())));
  editor_.RefreshTitles();
}

void CommandShell::PerformCommand(std::uint8_t code, bool& exitFlag, kit::KeyWord key) {
  switch (code) {
    case command::kTypedChar: {
      // A character that came as text is stored, whatever its byte; a typed
      // control key's byte (Ctrl-G) does what the console does with it.
      const char ch = static_cast<char>(kit::KeyChar(key));
      if (kit::IsMarkedText(key))
        editor_.PutCharacters(std::string_view(&ch, 1));
      else
        editor_.PutText(std::string_view(&ch, 1));
      break;
    }
    case command::kEnter:
      editor_.MoveCursor(CursorMove::NextRow);
      break;
    case command::kMouseClick:
      MoveToClick(editor_);
      break;
    case command::kHome:
      editor_.MoveCursor(CursorMove::RowStart);
      break;
    case command::kEnd:
      editor_.MoveCursor(CursorMove::RowEnd);
      break;
    case command::kLeft:
      DrawAndMove(editor_, Direction::Left, CursorMove::Left);
      break;
    case command::kRight:
      DrawAndMove(editor_, Direction::Right, CursorMove::Right);
      break;
    case command::kUp:
      DrawAndMove(editor_, Direction::Up, CursorMove::Up);
      break;
    case command::kDown:
      DrawAndMove(editor_, Direction::Down, CursorMove::Down);
      break;
    case command::kPgUp:
      editor_.MoveCursor(CursorMove::PageUp);
      break;
    case command::kPgDn:
      editor_.MoveCursor(CursorMove::PageDown);
      break;
    case command::kFirstRow:
      editor_.MoveCursor(CursorMove::FirstRow);
      break;
    case command::kLastRow:
      editor_.MoveCursor(CursorMove::LastRow);
      break;
    case command::kWheelUp:
      editor_.ScrollView(-command::kWheelRows);
      break;
    case command::kWheelDown:
      editor_.ScrollView(command::kWheelRows);
      break;
    case command::kBackspace:
      editor_.Backspace();
      break;
    case command::kDeleteChar:
      editor_.DeleteChar();
      break;
    case command::kTypingMode:
      editor_.SwitchTypingMode();
      break;
    case command::kHelp:
      core::ShowHelp(editor_);
      break;
    case command::kTab:
      editor_.MoveCursor(CursorMove::NextTab);
      break;
    case command::kShiftTab:
      editor_.MoveCursor(CursorMove::PreviousTab);
      break;
    case command::kExit:
      AskExit(editor_, exitFlag);
      break;
    case command::kColourUnderCursor:
      editor_.TakeAttributeUnderCursor();
      break;
    case command::kSwitchBlink:
      editor_.SetCurrentAttribute(core::SwitchBlink(editor_.CurrentAttribute()));
      break;
    case command::kReverse:
      editor_.SetCurrentAttribute(core::ReverseAttribute(editor_.CurrentAttribute()));
      break;
    case command::kSwitchIntensity:
      editor_.SetCurrentAttribute(core::SwitchIntensity(editor_.CurrentAttribute()));
      break;
    case command::kInsertLine:
      editor_.InsertLine();
      break;
    case command::kDeleteLine:
      editor_.DeleteLine();
      break;

    case command::kClearArea:
      areas::ClearArea(editor_);
      break;
    case command::kFillArea:
      areas::FillArea(editor_);
      break;
    case command::kMoveArea:
      areas::MoveArea(editor_);
      break;
    case command::kCopyArea:
      areas::CopyArea(editor_);
      break;
    case command::kFrameArea:
      areas::FrameArea(editor_);
      break;
    case command::kDoubleImage:
      areas::DoubleImage(editor_);
      break;
    case command::kFastMenu:
      if (const std::uint8_t chosen = dialogs::FastMenu(editor_.kit); chosen != command::kNone)
        DispatchCommand(chosen, exitFlag, key);
      break;
    case command::kUndo:
      if (!editor_.Steps().Undo(editor_)) editor_.kit.Beep();
      break;
    case command::kRedo:
      if (!editor_.Steps().Redo(editor_)) editor_.kit.Beep();
      break;
    case command::kScreenRecord:
      dialogs::ScreenRecordDialog(editor_);
      break;
    case command::kPickColour:  // the picker opens at screen column 25, row 6
      editor_.SetCurrentAttribute(dialogs::PickColour(editor_.kit, 25, 6, editor_.CurrentAttribute(), "[ Pick Colour ]"));
      break;
    case command::kControlCode:
      if (const std::string picked = dialogs::PickControlCode(editor_); !picked.empty()) editor_.PutText(picked);
      break;
    case command::kCharSetMenu: {
      int set = editor_.CharSet();
      dialogs::CharSetMenu(editor_.kit, editor_.CharSetTable(), set);
      editor_.SetCharSet(set);
      editor_.RefreshCharSet();
      break;
    }
    case command::kDrawingMenu: {
      int style = editor_.LineStyle();
      dialogs::DrawingModeMenu(editor_.kit, editor_.CharSetTable(), style);
      editor_.SetLineStyle(style);
      editor_.RefreshLineStyle();
      break;
    }

    case command::kShell:
      // The work is on disk before the terminal goes to the shell.
      if (keeper_ != nullptr) keeper_->WriteNow();
      commands::ShellCommand(editor_);
      break;

    case command::kSave:
      commands::SaveScreen(editor_);
      break;
    case command::kLoad:
      commands::LoadScreenCommand(editor_, keeper_);
      break;
    case command::kPlayScreen:
      commands::PlayScreen(editor_);
      break;

    default:
      if (code >= command::kSetCharFirst && code <= command::kSetCharLast)
        EnterSetChar(editor_, code - command::kSetCharFirst + 1);
      else if (code >= command::kChooseSetFirst && code <= command::kChooseSetLast)
        ChooseCharSet(editor_, code - command::kChooseSetFirst + 1);
      break;  // any other code does nothing
  }
}

}  // namespace canvaro::shell
