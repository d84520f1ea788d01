#include "dialogs/screen_record.h"

#include <optional>
#include <string>
#include <vector>

#include "core/editor.h"
#include "dialogs/boxes.h"
#include "dialogs/menu.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "platform/clock.h"
#include "screenfiles/sauce.h"
#include "screenfiles/screen_rows.h"

namespace canvaro::dialogs {

namespace {

// The record's text fields and their lengths in the record.
constexpr int kTitleLength = 35;
constexpr int kNameLength = 20;  // author and group
constexpr int kCommentLength = 64;
constexpr int kMostComments = 255;

// The list: interior screen columns 2..79, rows 4..22; labels take 13
// columns, so a whole comment line fits after its label.
constexpr int kLabelWidth = 13;
constexpr int kItemWidth = 78;
// Holds with one column to spare: 13 + 64 = 77 of 78.
static_assert(kLabelWidth + kCommentLength <= kItemWidth);

// The items after the comment lines.
enum class Tail { AddComment, Ice, Rows, LeaveOut, Keep };

// What the dialog edits, as the user sees it.
struct Draft {
  std::string title, author, group;
  std::vector<std::string> comments;
  bool commentsEdited = false;
  bool ice = false;
  int rows = core::kMinPictureRows;  // the picture's height
  bool leaveOut = false;
};

// The picture's rows as typed: a number 23..999, or nothing.
std::optional<int> RowsTyped(const std::string& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int rows = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    rows = rows * 10 + (c - '0');
  }
  if (rows < core::kMinPictureRows || rows > core::kMaxPictureRows) return std::nullopt;
  return rows;
}

// Whether any cell of the picture's rows from..to shows something: only a
// space on a black background (one that a saved file leaves out) does not.
bool RowsHoldAnything(const core::Editor& editor, int from, int to) {
  const std::uint8_t shown = screenfiles::SpaceShownBits(screenfiles::EncodeOptions{editor.IceColours()});
  for (int row = from; row <= to; ++row)
    for (const kit::Cell& cell : editor.EditWindow().ContentRow(row))
      if (cell.ch != ' ' || (cell.attr & shown) != 0) return true;
  return false;
}

// A comment line as read is 64 bytes; it is shown and edited without its
// padding.
std::string Unpadded(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string Labelled(std::string label, const std::string& value) {
  // Pads a short label and would cut one longer than 13 characters; the longest numbered label, "
  // Comment 255", has 12.
  label.resize(kLabelWidth, ' ');
  return label + value;
}

class Dialog {
 public:
  explicit Dialog(core::Editor& editor) : editor_(editor) {
    if (editor.Sauce()) {
      draft_.title = editor.Sauce()->Title();
      draft_.author = editor.Sauce()->Author();
      draft_.group = editor.Sauce()->Group();
      for (const std::string& line : editor.Sauce()->comments) draft_.comments.push_back(Unpadded(line));
    }
    draft_.ice = editor.IceColours();
    draft_.rows = editor.PictureRows();
    draft_.leaveOut = !editor.Sauce();
    start_ = draft_;
  }

  void Run() {
    const std::unique_ptr<kit::PickList> list =
        OpenMenu(editor_.kit, MenuDefinition{.header = "[ Screen Title and Author ]",
                                             .left = 2,
                                             .top = 4,
                                             .right = 79,
                                             .bottom = 22,
                                             .itemWidth = kItemWidth,
                                             .itemCount = ItemCount(),
                                             .itemText = [this](int n) { return ItemText(n); },
                                             .initialItem = 1});
    for (;;) {
      if (list->Run() != kit::cmd::kSelect) return;  // Esc: nothing changes
      if (!Choose(list->Choice())) break;
      // Adding or removing a comment changes the count and moves the items behind it, so the list
      // is refreshed before it runs again.
      list->SetItems(ItemCount(), [this](int n) { return ItemText(n); });
    }
    Apply();
  }

 private:
  int CommentCount() const { return static_cast<int>(draft_.comments.size()); }
  int FirstTail() const { return 4 + CommentCount(); }
  int ItemCount() const { return FirstTail() + 4; }
  // The item after the fields: n from FirstTail().
  Tail TailOf(int n) const { return static_cast<Tail>(n - FirstTail()); }

  std::string ItemText(int n) const {
    switch (n) {
      case 1:
        return Labelled(" Title", draft_.title);
      case 2:
        return Labelled(" Author", draft_.author);
      case 3:
        return Labelled(" Group", draft_.group);
      default:
        break;
    }
    if (n < FirstTail()) {
      const int line = n - 3;
      return Labelled(" Comment " + std::to_string(line), draft_.comments[static_cast<std::size_t>(line - 1)]);
    }
    switch (TailOf(n)) {
      case Tail::AddComment:
        return CommentCount() < kMostComments ? " Add a comment line" : "";
      case Tail::Ice:
        return Labelled(" iCE colours", draft_.ice ? "On" : "Off");
      case Tail::Rows:
        return Labelled(" Rows", std::to_string(draft_.rows));
      case Tail::LeaveOut:
        return " Leave the record out of saved files: " + std::string(draft_.leaveOut ? "Yes" : "No");
      case Tail::Keep:
        return " Keep the changes";
    }
    return "";
  }

  // Edits a text on the top row; a text accepted gives the screen a record.
  void EditText(const char* prompt, int length, std::string& value) {
    std::string text = value;
    if (!PromptLine(editor_.kit, prompt, false, length, text)) return;
    value = text;
    // Only a non-empty text brings the record back; emptying a field leaves the flag as it is.
    if (!text.empty()) draft_.leaveOut = false;
  }

  // Acts on the chosen item; false when the dialog is done.
  bool Choose(int n) {
    switch (n) {
      case 1:
        EditText("Title: ", kTitleLength, draft_.title);
        return true;
      case 2:
        EditText("Author: ", kNameLength, draft_.author);
        return true;
      case 3:
        EditText("Group: ", kNameLength, draft_.group);
        return true;
      default:
        break;
    }
    if (n < FirstTail()) {
      const auto line = static_cast<std::size_t>(n - 4);
      const std::string prompt = "Comment " + std::to_string(line + 1) + ": ";
      std::string text = draft_.comments[line];
      if (PromptLine(editor_.kit, prompt, false, kCommentLength, text) && text != draft_.comments[line]) {
        if (text.empty())
          draft_.comments.erase(draft_.comments.begin() + static_cast<std::ptrdiff_t>(line));
        else
          draft_.comments[line] = text;
        draft_.commentsEdited = true;
      }
      return true;
    }
    switch (TailOf(n)) {
      case Tail::AddComment: {
        if (CommentCount() >= kMostComments) return true;
        std::string text;
        const std::string prompt = "Comment " + std::to_string(CommentCount() + 1) + ": ";
        if (PromptLine(editor_.kit, prompt, false, kCommentLength, text) && !text.empty()) {
          draft_.comments.push_back(text);
          draft_.commentsEdited = true;
          draft_.leaveOut = false;
        }
        return true;
      }
      case Tail::Ice:
        draft_.ice = !draft_.ice;
        return true;
      case Tail::Rows:
        EditRows();
        return true;
      case Tail::LeaveOut:
        draft_.leaveOut = !draft_.leaveOut;
        return true;
      case Tail::Keep:
        return false;
    }
    return true;
  }

  // The picture's height, 23..999; anything else typed beeps and changes
  // nothing. Cutting rows that show anything asks first.
  void EditRows() {
    std::string text = std::to_string(draft_.rows);
    if (!PromptLine(editor_.kit, "Rows (23..999): ", false, 3, text)) return;
    const std::optional<int> rows = RowsTyped(text);
    if (!rows) {
      editor_.kit.Beep();
      return;
    }
    const int now = editor_.PictureRows();
    if (*rows < now && *rows < draft_.rows && RowsHoldAnything(editor_, *rows + 1, now)) {
      const std::string question =
          "Cut rows " + std::to_string(*rows + 1) + " to " + std::to_string(now) + "? (Y/N)";
      if (!AskUnsaved(editor_.kit, "[ Rows ]", question)) return;
    }
    draft_.rows = *rows;
  }

  // Puts the draft on the screen: the picture's height, the record (kept
  // byte for byte where the user changed nothing) and the iCE flag.
  void Apply() {
    if (draft_.rows != editor_.PictureRows()) editor_.SetPictureRows(draft_.rows);
    std::optional<screenfiles::SauceRecord> record;
    if (!draft_.leaveOut) {
      const bool added = !editor_.Sauce();
      record = added ? screenfiles::NewSauceRecord(editor_.clock.Today()) : *editor_.Sauce();
      if (draft_.title != start_.title) record->SetTitle(draft_.title);
      if (draft_.author != start_.author) record->SetAuthor(draft_.author);
      if (draft_.group != start_.group) record->SetGroup(draft_.group);
      if (draft_.commentsEdited) record->comments = draft_.comments;
      if (added || draft_.ice != start_.ice) record->SetIceColours(draft_.ice);
    }
    editor_.SetSauce(std::move(record));
    if (draft_.ice != editor_.IceColours()) editor_.SetIceColours(draft_.ice);
  }

  core::Editor& editor_;
  Draft draft_;
  Draft start_;
};

}  // namespace

void ScreenRecordDialog(core::Editor& editor) {
  editor.HideMouse();
  Dialog(editor).Run();
  editor.SelectEditWindow();
  editor.ShowMouse();
}

}  // namespace canvaro::dialogs
