// The status line: the title row and the status row at the top of the
// screen, kept up to date by the refresh operations, and the current
// attribute, which is the edit window's text attribute.

#include <string>
#include <string_view>

#include "core/colour_schemes.h"
#include "core/editor.h"
#include "environment/file_helpers.h"

namespace canvaro::core {

namespace {

// The title: two spaces, the program and its version, and what it is; 43
// characters in all.
constexpr std::string_view kTitle = "  Canvaro v3.00 - BBS display screen editor";
static_assert(kTitle.size() == 43);

constexpr int kHelpHintCol = 59;
constexpr std::string_view kHelpHint = "Press Alt-H for Help";

constexpr std::string_view kStatusRow =
    "  (  1,  1) Colour  Ovr  Set  1    1=  2=  3=  4=  5=  6=  7=  8=  9=  10=  ";
static_assert(kStatusRow.size() == 76);

// Everything the status line shows is bright white on blue, except the
// colour sample; its own text attribute (the marking prompts) is yellow
// on blue.
constexpr std::uint8_t kStatusAttr = 0x1F;

constexpr int kTitleRow = 1;
constexpr int kStatusRowNumber = 2;
constexpr int kLineStyleCol = 46;   // six characters
constexpr int kPositionCol = 4;     // "ccc,rrr"
constexpr int kColourCol = 13;      // "Colour"
constexpr int kTypingModeCol = 21;  // "Ins" / "Ovr"
constexpr int kSetNumberCol = 30;   // two characters
constexpr int kLastSetCharCol = 75; // character 10 of the set
constexpr int kIceCol = 78;         // "iCE", three characters
constexpr int kMessageCol = 44;     // title-row messages, columns 44..78
constexpr int kMessageWidth = Editor::kTitleMessageWidth;
constexpr int kUnsavedCol = 45;     // "*" while there are unsaved changes
static_assert(kStatusRow.substr(kColourCol - 1, 6) == "Colour");
static_assert(kStatusRow.substr(kTypingModeCol - 1, 3) == "Ovr");
static_assert(kStatusRow.substr(kSetNumberCol - 1, 2) == " 1");
static_assert(kStatusRow.substr(kLastSetCharCol - 4, 3) == "10=");

// Column of character k (1..9) of the current set on the status row.
constexpr int SetCharCol(int k) { return 4 * k + 34; }
static_assert(kStatusRow.substr(SetCharCol(1) - 3, 2) == "1=");
static_assert(kStatusRow.substr(SetCharCol(9) - 3, 2) == "9=");

// The number right-aligned in `width` characters with spaces.
std::string RightAligned(int n, std::size_t width) {
  return environment::PadLeft(environment::NumberText(n), ' ', width);
}

constexpr kit::WindowOptions kPlainWindow{.framed = false, .clearWhenShown = true, .keepContents = true};
constexpr int kNoStatusLine = 16;

// Writes bytes on the status line as characters (whatever their value)
// from column col of a row, in the attribute. The status line is left
// current.
void WriteStatus(Editor& editor, int col, int row, std::string_view text, std::uint8_t attr) {
  kit::Kit& kit = editor.kit;
  editor.StatusLine().Select();
  kit.SetTextAttr(attr);
  kit.GotoXY(col, row);
  for (char c : text) kit.PutChar(static_cast<std::uint8_t>(c));
}

}  // namespace

void Editor::OpenStatusLine() {
  statusLine_ = kit::Window::Create(kit, 1, 1, kit.ScreenWidth(), 2, kDialogColours, kPlainWindow);
  if (!statusLine_ || !statusLine_->Show()) {
    statusLine_.reset();
    FailToOpen(kNoStatusLine);
  }
  kit.SetTextAttr(kStatusAttr);
  kit.ClrScr();
  kit.GotoXY(1, kTitleRow);
  kit.Write(kTitle);
  kit.GotoXY(kHelpHintCol, kTitleRow);
  kit.Write(kHelpHint);
  kit.Write("\r\n");
  kit.GotoXY(1, kStatusRowNumber);
  kit.Write(kStatusRow);
  RefreshCharSet();
  kit.SetPlainTopRow(statusLine_.get());
}

void Editor::RefreshPosition() {
  HideMouse();
  SelectEditWindow();
  const std::string text = RightAligned(kit.WhereX(), 3) + "," + RightAligned(kit.WhereY(), 3);
  WriteStatus(*this, kPositionCol, kStatusRowNumber, text, kStatusAttr);
  ShowMouse();
}

void Editor::RefreshColour() {
  HideMouse();
  const std::uint8_t attr = CurrentAttribute();
  WriteStatus(*this, kColourCol, kStatusRowNumber, "Colour", attr);
  ShowMouse();
}

void Editor::RefreshTypingMode() {
  HideMouse();
  WriteStatus(*this, kTypingModeCol, kStatusRowNumber, typingMode_ == TypingMode::Insert ? "Ins" : "Ovr",
              kStatusAttr);
  ShowMouse();
}

void Editor::RefreshLineStyle() {
  HideMouse();
  const std::string sample = lineStyle_ >= 1 && lineStyle_ <= 4
                                 ? charSets_[static_cast<std::size_t>(lineStyle_ - 1)].substr(0, 6)
                                 : std::string(6, ' ');
  WriteStatus(*this, kLineStyleCol, kTitleRow, sample, kStatusAttr);
  ShowMouse();
}

void Editor::RefreshCharSet() {
  HideMouse();
  WriteStatus(*this, kSetNumberCol, kStatusRowNumber, RightAligned(charSet_, 2), kStatusAttr);
  const std::string& set = charSets_[static_cast<std::size_t>(charSet_ - 1)];
  for (int k = 1; k <= 10; ++k) {
    const int col = k < 10 ? SetCharCol(k) : kLastSetCharCol;
    WriteStatus(*this, col, kStatusRowNumber, std::string_view(set).substr(static_cast<std::size_t>(k - 1), 1),
                kStatusAttr);
  }
  ShowMouse();
}

// The whole title row as the status line opened with it, the line-style
// sample included (a marking prompt covers all of it).
void Editor::RestoreTitleRow() {
  HideMouse();
  titleMessageShown_ = false;
  std::string row(static_cast<std::size_t>(kit.ScreenWidth()), ' ');
  row.replace(0, kTitle.size(), kTitle);
  row.replace(kHelpHintCol - 1, kHelpHint.size(), kHelpHint);
  if (HasUnsavedChanges()) row[kUnsavedCol - 1] = '*';
  WriteStatus(*this, 1, kTitleRow, row, kStatusAttr);
  RefreshLineStyle();
  kit.SetPlainTopRow(statusLine_.get());
  SelectEditWindow();
  ShowMouse();
}

void Editor::ShowTitleMessage(std::string_view text) {
  HideMouse();
  // A message shorter than the field keeps column 44 blank, so it does not
  // run into the title.
  std::string field(text.substr(0, kMessageWidth));
  if (field.size() < kMessageWidth) field.insert(field.begin(), ' ');
  field.resize(kMessageWidth, ' ');
  WriteStatus(*this, kMessageCol, kTitleRow, field, kStatusAttr);
  titleMessageShown_ = true;
  kit.SetPlainTopRow(nullptr);
  SelectEditWindow();
  ShowMouse();
}

std::string LastPathPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void Editor::RefreshTitles() {
  const bool changed = HasUnsavedChanges();
  if (!titleMessageShown_) {
    HideMouse();
    WriteStatus(*this, kUnsavedCol, kTitleRow, changed ? "*" : " ", kStatusAttr);
    SelectEditWindow();
    ShowMouse();
  }
  // The terminal's title names the file by the last part of its path; it
  // is sent only when it changes.
  std::string name = LastPathPart(currentFileName_);
  if (name.empty()) name = "untitled";
  std::string title = name + (changed ? " * - Canvaro" : " - Canvaro");
  if (title != terminalTitle_) {
    kit.SetTerminalTitle(title);
    terminalTitle_ = std::move(title);
  }
}

void Editor::SetIceColours(bool on) {
  iceColours_ = on;
  kit.SetIceColours(on);
  HideMouse();
  // Written as cells: through the console, the last cell of the status
  // line would wrap and scroll it.
  statusLine_->WriteString(kIceCol, kStatusRowNumber, on ? "iCE" : "   ", kStatusAttr);
  SelectEditWindow();
  ShowMouse();
}

void Editor::WriteTitlePrompt(std::string_view text) {
  HideMouse();
  WriteStatus(*this, 1, kTitleRow, text, statusLine_->TextAttr());
  kit.SetPlainTopRow(nullptr);
  SelectEditWindow();
  ShowMouse();
}

std::uint8_t Editor::CurrentAttribute() const { return editWindow_->TextAttr(); }

void Editor::SetCurrentAttribute(std::uint8_t attr) {
  kit.SetTextAttr(attr);
  editWindow_->SetTextAttr(attr, attr);
  RefreshColour();
}

void Editor::TakeAttributeUnderCursor() {
  HideMouse();
  SelectEditWindow();
  const std::uint8_t attr = kit.AttrUnderCursor();
  ShowMouse();
  SetCurrentAttribute(attr);
}

}  // namespace canvaro::core
