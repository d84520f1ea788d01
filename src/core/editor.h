#pragma once
// The editor: the state every command works on, owned by the application,
// and the core services the other subsystems call (putting text at the
// cursor, the status line refreshes, the current attribute).
//
// The picture lives in the edit window's content: 80 columns by 23 to 999
// rows, of which the edit window shows 23; no copy is kept here.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/char_sets.h"
#include "kit/cell.h"
#include "kit/command_processor.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/sauce.h"

namespace canvaro::platform {
class Dos;
class Clock;
class Speaker;
}  // namespace canvaro::platform

namespace canvaro::screenfiles {
class Interpreter;
}
namespace canvaro::environment {
class SwapStores;
}

namespace canvaro::core {

class History;

// The edit area: the 80 x 23 interior of the edit window on screen rows
// 3..25, a view of the picture. The picture has 80 columns and from 23 to
// 999 rows (999 fits the status row's three digits); a new picture, and
// any that fits, has 23. Edit positions are picture positions: column
// 1..80, row 1..the picture's rows.
inline constexpr int kEditCols = 80;
inline constexpr int kEditRows = 23;
inline constexpr int kEditTopRow = 3;  // screen row of the view's first row
inline constexpr int kMinPictureRows = kEditRows;
inline constexpr int kMaxPictureRows = 999;
static_assert(kMinPictureRows == screenfiles::kLeastPictureRows, "the interpreter's least picture is a screen's");

// A rectangle of the picture, left <= right and top <= bottom.
struct Area {
  int left = 1, top = 1, right = 1, bottom = 1;
  friend bool operator==(const Area&, const Area&) = default;
};

// A cell of the picture by column and row; it may lie outside it.
struct EditCell {
  int col = 1, row = 1;
  friend bool operator==(const EditCell&, const EditCell&) = default;
};

enum class TypingMode { Overwrite, Insert };

// The cursor moves of the edit area (Enter, Home, End, the arrows, PgUp and
// PgDn, Ctrl-PgUp and Ctrl-PgDn, Tab and Shift-Tab).
enum class CursorMove {
  NextRow,
  RowStart,
  RowEnd,
  Left,
  Right,
  Up,
  Down,
  PageUp,
  PageDown,
  FirstRow,
  LastRow,
  NextTab,
  PreviousTab
};

// Line styles 1..4 draw; 5 is drawing off.
inline constexpr int kDrawingOff = 5;

// One entry of the user code table loaded from Codes.NBX.
struct UserCode {
  std::string name;  // at most 30 characters
  std::string code;  // at most 25 bytes, stored exactly as read
};

// The last part of a path: the file's own name.
std::string LastPathPart(std::string_view path);

class Editor {
 public:
  // The picture's cells come from `memory` (the program's image, so that a
  // shell swaps them out with the rest).
  Editor(kit::Kit& kit, platform::Dos& dos, platform::Clock& clock, platform::Speaker& speaker,
         std::pmr::memory_resource* memory = std::pmr::get_default_resource());
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // ---- Services the editor works with (owned by the application) ----
  kit::Kit& kit;
  platform::Dos& dos;
  platform::Clock& clock;
  platform::Speaker& speaker;

  // ---- The edit area ----
  // Makes the screen ready for the edit area: clears it in the output
  // attribute, remembers that attribute and the cursor shape to give back
  // at exit, builds the character sets and resets the editor-wide state.
  void PrepareScreen();
  // Opens the edit window over a blank picture of 23 rows. Throws
  // platform::ProgramExit (15, after four beeps) when it cannot be created.
  void OpenEditWindow();
  // A fresh command processor for the edit window's keys, typing control
  // characters; the command shell binds its keys.
  kit::CommandProcessor& NewCommands();
  // Opens the status line (exit code 16 when it cannot be created).
  void OpenStatusLine();
  // Takes the windows down and restores the start cursor shape and
  // attribute.
  void CloseEditArea();

  // ---- Commands as steps of the history ----
  // A command is under way (one chosen in the fast menu is part of it).
  bool InCommand() const;
  // Before a command: the screen as it stands begins a step.
  void BeginCommand();
  // After a command: the step ends with the screen as it stands; a typed
  // character joins the typing step before it.
  void EndCommand(bool typedChar);
  // The command under way loaded a file over the picture.
  bool CommandLoadedFile() const { return loadedFile_; }
  // The load under way replaces the picture: the file counts as saved from
  // the end of the command, and the title row names it then.
  void MarkLoading();
  // After a command cut short by an exception: the step ends as after any
  // command, and the picture from before the command is kept as the
  // finished picture.
  void EndCutShortCommand();

  // ---- Undo and redo ----
  History& Steps() { return *history_; }
  const History& Steps() const { return *history_; }

  // ---- Windows ----
  kit::Window& EditWindow() { return *editWindow_; }
  const kit::Window& EditWindow() const { return *editWindow_; }
  kit::Window& StatusLine() { return *statusLine_; }
  kit::CommandProcessor& Commands() { return *commands_; }
  void SelectEditWindow();

  // ---- Cell editing ----
  // Puts text at the cursor: inserted in insert mode, written through the
  // console in overwrite mode (0x07, 0x08, 0x0A, 0x0D act, not stored).
  void PutText(std::string_view text);
  void InsertText(std::string_view text);
  // Puts characters that came as text (typed or pasted as UTF-8) at the
  // cursor as PutText does, except that every byte is stored in its cell,
  // a control key's byte too (the glyph ♪ is the byte 0x0D, never a CR).
  void PutCharacters(std::string_view text);
  void DeleteChar();
  void InsertLine();
  void DeleteLine();
  // Erases to the left of the cursor (the Backspace key) in the typing mode.
  void Backspace();
  // Moves the edit cursor; Left and Right wrap within the row, the others
  // stop at the picture's edges. PgUp and PgDn go to the view's first and
  // last row, and from there one view further; the view follows the cursor.
  void MoveCursor(CursorMove move);
  // The mouse wheel: the view moves `rows` rows (up when negative) while the
  // picture has rows beyond it; the cursor stays in its row while that is in
  // view, else on the view's nearest row.
  void ScrollView(int rows);

  // ---- The picture ----
  // Its rows (23..999), and the rows the edit window shows from.
  int PictureRows() const;
  int ViewTop() const;
  // The whole picture as an area.
  Area WholePicture() const { return Area{1, 1, kEditCols, PictureRows()}; }
  // Changes the number of rows: rows added at the bottom are blank, as a
  // new picture is (spaces in attribute 0x03); rows cut are gone.
  void SetPictureRows(int rows);
  // Insert or overwrite, shown on the status row.
  void SwitchTypingMode();

  // ---- Status line and current attribute ----
  void RefreshPosition();
  void RefreshColour();
  void RefreshTypingMode();
  void RefreshLineStyle();
  void RefreshCharSet();
  // Writes the title row's normal content again (after marking prompts).
  void RestoreTitleRow();
  // Writes a prompt from column 1 of the title row in the status line's own
  // attribute (the marking prompts).
  void WriteTitlePrompt(std::string_view text);
  // Shows a message ("Saved WELCOME.ANS") in columns 44..78 of the title
  // row (after a blank when it is shorter than that) until the next key,
  // which brings the normal title row back.
  void ShowTitleMessage(std::string_view text);
  static constexpr int kTitleMessageWidth = 35;  // columns 44..78
  bool TitleMessageShown() const { return titleMessageShown_; }

  // ---- The screen's other state ----
  // iCE colours: bit 7 of every cell is a bright background, not blinking;
  // the status row says "iCE" in columns 78..80 while it is on.
  bool IceColours() const { return iceColours_; }
  void SetIceColours(bool on);
  // Whether the picture differs from what was last loaded or saved
  // (undoing back to that state counts as unchanged).
  bool HasUnsavedChanges() const;
  // A load or a save: the picture now matches the file.
  void MarkSaved();
  // The "*" of unsaved changes on the title row and the terminal's own
  // title ("NAME - Canvaro", "NAME * - Canvaro").
  void RefreshTitles();
  // Another title was put on the terminal meanwhile: the next RefreshTitles
  // sends the editor's again.
  void ForgetTerminalTitle() { terminalTitle_.clear(); }
  // The picture's cells, row by row, every row.
  std::vector<kit::Cell> PictureCells() const;
  // The same as they were before the command under way (only inside one).
  std::vector<kit::Cell> PictureCellsBeforeCommand() const;
  // The picture as it stands, kept so that a load that cannot finish puts
  // it back: every cell of the picture, row by row, whatever their number,
  // the view, the edit cursor and the current attribute.
  struct KeptPicture {
    int rows = 0;
    std::vector<kit::Cell> cells;
    int viewTop = 1;
    EditCell cursor;
    std::uint8_t attr = 0;
  };
  KeptPicture KeepPicture() const;
  void PutBackPicture(const KeptPicture& kept);
  // The picture as the last finished command left it when a command was
  // cut short (by a signal): what that command had not changed yet. Empty
  // otherwise, when the picture as it stands is the finished one.
  const std::vector<kit::Cell>& FinishedPicture() const { return finishedPicture_; }
  // Whether the picture as the last finished command left it differs from
  // what was last loaded or saved: after a command cut short, whether the
  // picture had unsaved changes when the command began and still has them
  // (what the command had shown of itself, a marking's highlight or a
  // dragged area, is no change; a save or load inside it is); else
  // HasUnsavedChanges.
  bool FinishedPictureUnsaved() const;
  std::uint8_t CurrentAttribute() const;
  void SetCurrentAttribute(std::uint8_t attr);
  // The attribute of the cell under the cursor becomes the current one.
  void TakeAttributeUnderCursor();

  // ---- Mouse ----
  // The picture cell under the mouse pointer (the edit area starts on
  // screen row 3 with the view's first row): row 0, outside the picture,
  // for a click on the title or status row.
  EditCell MouseCell() const;
  void HideMouse();
  // Shows the pointer again when a mouse is present.
  void ShowMouse();

  // ---- Editor-wide state ----
  TypingMode Typing() const { return typingMode_; }
  void SetTyping(TypingMode mode) { typingMode_ = mode; }
  // The current character set, 1..15.
  int CharSet() const { return charSet_; }
  void SetCharSet(int set) { charSet_ = set; }
  // The line style 1..4; kDrawingOff when drawing is off.
  int LineStyle() const { return lineStyle_; }
  void SetLineStyle(int style) { lineStyle_ = style; }
  // The area last marked, offered by the next marking.
  const Area& LastArea() const { return lastArea_; }
  void SetLastArea(const Area& area) { lastArea_ = area; }
  // The current file's full name, up to 255 characters.
  const std::string& CurrentFileName() const { return currentFileName_; }
  void SetCurrentFileName(std::string name) { currentFileName_ = std::move(name); }
  // The line speed a screen is played at (Alt-K): the one chosen last.
  screenfiles::LineSpeed PlaySpeed() const { return playSpeed_; }
  void SetPlaySpeed(screenfiles::LineSpeed speed) { playSpeed_ = speed; }
  // The cursor shape to give back at exit (and to a shell).
  kit::CursorShape StartCursor() const { return startCursor_; }
  const CharSets& CharSetTable() const { return charSets_; }
  // The user codes of Codes.NBX, at most 200.
  const std::vector<UserCode>& UserCodes() const { return userCodes_; }
  void SetUserCodes(std::vector<UserCode> codes) { userCodes_ = std::move(codes); }
  // The SAUCE record of the screen (from its file, or added by the user);
  // written back after a saved picture.
  const std::optional<screenfiles::SauceRecord>& Sauce() const { return sauce_; }
  void SetSauce(std::optional<screenfiles::SauceRecord> record) { sauce_ = std::move(record); }

  // The screen interpreter's record, reset once at program start and
  // carried from one load to the next.
  screenfiles::Interpreter* ScreenInterpreter() const { return interpreter_.get(); }
  void SetScreenInterpreter(std::unique_ptr<screenfiles::Interpreter> interpreter);
  // The swap stores (set by the application before start-up); the shell
  // command uses them.
  environment::SwapStores* Swap() const { return swap_; }
  void SetSwap(environment::SwapStores* swap) { swap_ = swap; }

 private:
  // How text at the cursor treats the bytes the console acts on.
  enum class ControlBytes { Act, Store };
  void PutTextAs(std::string_view text, ControlBytes controls);
  void InsertTextAs(std::string_view text, ControlBytes controls);
  void WriteAtCursor(std::string_view text, ControlBytes controls);
  // Four beeps, then the program ends with the exit code (a window the
  // editor cannot work without was not created).
  [[noreturn]] void FailToOpen(int exitCode);

  std::unique_ptr<kit::Window> editWindow_;
  std::unique_ptr<kit::Window> statusLine_;
  std::unique_ptr<kit::CommandProcessor> commands_;
  bool titleMessageShown_ = false;
  bool iceColours_ = false;
  std::unique_ptr<History> history_;
  std::string terminalTitle_;  // as last set
  bool loadedFile_ = false;    // the command under way loads a file
  // A character was just stored at the edit area's last cell, where the
  // cursor stays: a Backspace right after it erases that cell.
  bool lastCellStored_ = false;
  bool eraseLastCell_ = false;
  std::vector<kit::Cell> finishedPicture_;
  bool unsavedBeforeCommand_ = false;  // unsaved changes when the command began
  std::optional<bool> cutShortUnsaved_;  // the same, for a command cut short
  std::pmr::memory_resource* memory_;

  TypingMode typingMode_ = TypingMode::Overwrite;
  int charSet_ = 1;
  int lineStyle_ = kDrawingOff;
  Area lastArea_{1, 1, 1, 1};
  std::string currentFileName_;
  screenfiles::LineSpeed playSpeed_ = screenfiles::kDefaultLineSpeed;
  std::uint8_t startAttr_ = 0x07;
  kit::CursorShape startCursor_ = kit::CursorShape::Normal;
  CharSets charSets_;
  std::vector<UserCode> userCodes_;
  std::optional<screenfiles::SauceRecord> sauce_;
  std::unique_ptr<screenfiles::Interpreter> interpreter_;
  environment::SwapStores* swap_ = nullptr;
};

}  // namespace canvaro::core
