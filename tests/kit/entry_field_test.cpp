// The one-line entry field: editing keys, the upper-case option, sideways
// scrolling, the maximum length and how the field ends.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/entry_field.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "support/test_support.h"
#include "widget_test.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowAttrs;
using test::ScreenRowText;
using widget_test::kWidgetColours;

// "Name: " at row 3, column 5; the field is columns 11..20.
EntryFieldConfig NameConfig() {
  // The prompt's six characters take columns 5 to 10, which puts the field's start at 11. The text
  // may grow to 20 in a field 10 wide, so width and maximum length are separate limits.
  EntryFieldConfig config;
  config.row = 3;
  config.col = 5;
  config.prompt = "Name: ";
  config.fieldWidth = 10;
  config.maxLength = 20;
  config.colours = &kWidgetColours;
  return config;
}

struct EntryFieldFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};

  std::unique_ptr<EntryField> Make(const EntryFieldConfig& config) {
    auto field = EntryField::Create(kit, config);
    EXPECT_NE(field, nullptr);
    return field;
  }
  // Runs the field until the keys run out, and leaves the screen (and the
  // frame last presented) as the field showed it while editing.
  void RunOut(EntryField& field, std::string& text) {
    // With no Enter or Esc among the keys, Run asks for one more after the last and the backend
    // throws. Ending the field normally would redraw it from the start in another colour pair and
    // hide what these tests look at.
    EXPECT_THROW(field.Run(text), HeadlessInputExhausted);
  }
};

struct EditCase {
  const char* name;
  std::string initial;
  int maxLength;
  bool upperCase;
  std::vector<KeyWord> keys;  // the last one ends the field
  std::string result;
  std::uint8_t code;
  int beeps;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name << " (initial \"" << c.initial << "\")"; }

class EntryFieldEditing : public EntryFieldFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EntryFieldEditing, KeysEditTheText) {
  const EditCase& c = GetParam();
  // Each row changes only the maximum length and the upper-case option; the field's width stays at
  // 10.
  EntryFieldConfig config = NameConfig();
  config.maxLength = c.maxLength;
  config.upperCase = c.upperCase;
  auto field = Make(config);
  for (KeyWord k : c.keys) backend.PushKey(k);
  // Run edits this string in place: it passes in the initial text and holds the result afterwards.
  std::string text = c.initial;
  EXPECT_EQ(field->Run(text), c.code);
  EXPECT_EQ(text, c.result);
  EXPECT_EQ(backend.Beeps(), c.beeps);
  // An empty queue shows that the last key ended the field and not an earlier one, which would
  // have left keys behind.
  EXPECT_EQ(backend.Pending(), 0u);
}

// Y is the 25th letter, so its control character is 0x19. It is below the space, yet it works as
// an editing key.
constexpr KeyWord kCtrlY = 0x19;

// Traced for "hello": Home and Right put the cursor after h, X gives "hXello", two Lefts return to
// the start and Y gives "YhXello". The maximum limits only growth, so a longer initial text is
// kept and may shrink, and overwriting in a full field is allowed. A character refused for length
// beeps, while keys with nothing to do stay silent. Upper case applies to typed ASCII letters, not
// to the initial text or high bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryFieldEditing,
    ::testing::Values(
        EditCase{"enter keeps the initial text", "hello", 20, false, {key::kEnter}, "hello", cmd::kSelect, 0},
        EditCase{"typing appends at the end", "ab", 20, false, {'c', 'd', key::kEnter}, "abcd", cmd::kSelect, 0},
        EditCase{"typing into an empty field", "", 20, false, {'x', ' ', 'y', key::kEnter}, "x y", cmd::kSelect, 0},
        EditCase{"backspace deletes before the cursor", "hello", 20, false, {key::kBackspace, key::kEnter},
                 "hell", cmd::kSelect, 0},
        EditCase{"backspace at the start does nothing", "hi", 20, false, {key::kHome, key::kBackspace, key::kEnter},
                 "hi", cmd::kSelect, 0},
        EditCase{"del deletes under the cursor", "hello", 20, false, {key::kHome, key::kDel, key::kEnter}, "ello",
                 cmd::kSelect, 0},
        EditCase{"del at the end does nothing", "hello", 20, false, {key::kDel, key::kEnter}, "hello",
                 cmd::kSelect, 0},
        EditCase{"left and right move, insert in the middle", "hello", 20, false,
                 {key::kHome, key::kRight, 'X', key::kLeft, key::kLeft, 'Y', key::kEnter}, "YhXello", cmd::kSelect, 0},
        EditCase{"left stops at the start", "ab", 20, false, {key::kLeft, key::kLeft, key::kLeft, 'z', key::kEnter},
                 "zab", cmd::kSelect, 0},
        EditCase{"right stops at the end", "ab", 20, false, {key::kRight, 'z', key::kEnter}, "abz", cmd::kSelect, 0},
        EditCase{"end after home", "ab", 20, false, {key::kHome, key::kEnd, 'z', key::kEnter}, "abz", cmd::kSelect, 0},
        EditCase{"ins switches to overwrite", "hello", 20, false, {key::kIns, key::kHome, 'J', key::kEnter}, "Jello",
                 cmd::kSelect, 0},
        EditCase{"overwrite at the end appends", "hi", 20, false, {key::kIns, '!', key::kEnter}, "hi!", cmd::kSelect,
                 0},
        EditCase{"ins twice is insert again", "hello", 20, false,
                 {key::kIns, key::kIns, key::kHome, 'J', key::kEnter}, "Jhello", cmd::kSelect, 0},
        EditCase{"ctrl-y clears", "old text", 20, false, {kCtrlY, 'n', 'e', 'w', key::kEnter}, "new", cmd::kSelect, 0},
        EditCase{"at most the maximum is typed", "", 3, false, {'a', 'b', 'c', 'd', key::kEnter}, "abc", cmd::kSelect,
                 1},
        EditCase{"a full field still overwrites", "abc", 3, false, {key::kIns, key::kHome, 'X', key::kEnter}, "Xbc",
                 cmd::kSelect, 0},
        EditCase{"a long initial text is kept whole", "0123456789", 5, false, {key::kEnter}, "0123456789",
                 cmd::kSelect, 0},
        EditCase{"a long initial text takes no more", "0123456789", 5, false, {'x', key::kEnter}, "0123456789",
                 cmd::kSelect, 1},
        EditCase{"a long initial text can shrink", "0123456789", 5, false, {key::kBackspace, key::kEnter},
                 "012345678", cmd::kSelect, 0},
        EditCase{"del char 127 is not typed but rubs out", "ab", 20, false, {0x7F, key::kEnter}, "a", cmd::kSelect, 0},
        EditCase{"control characters are not typed", "ab", 20, false, {0x01, 0x0C, key::kTab, key::kEnter}, "ab",
                 cmd::kSelect, 0},
        EditCase{"characters 128 to 255 are typed", "", 20, false, {0xE9, 0xFF, 0x80, key::kEnter}, "\xE9\xFF\x80",
                 cmd::kSelect, 0},
        EditCase{"upper case turns letters into capitals", "", 20, true, {'a', 'b', 'c', '1', 'Z', key::kEnter},
                 "ABC1Z", cmd::kSelect, 0},
        EditCase{"upper case leaves other bytes", "", 20, true, {0xE9, '.', '*', key::kEnter}, "\xE9.*",
                 cmd::kSelect, 0},
        EditCase{"upper case keeps the initial text", "c:/x", 20, true, {'y', key::kEnter}, "c:/xY", cmd::kSelect, 0},
        EditCase{"esc quits with the edited text", "ab", 20, false, {'c', key::kEsc}, "abc", cmd::kQuit, 0},
        EditCase{"unbound extended keys do nothing", "ab", 20, false, {key::kUp, key::kF11, key::kEnter}, "ab",
                 cmd::kSelect, 0}),
    widget_test::CaseName());

TEST_F(EntryFieldFixture, PromptAndFieldInTheirPairs) {
  auto field = Make(NameConfig());
  // Typed after the initial "xy", since the cursor starts at the end; the text is then four long
  // and the cursor stands at 11 + 4 = 15.
  backend.PushText("ab");
  std::string text = "xy";
  RunOut(*field, text);
  EXPECT_EQ(ScreenRowText(kit, 3, 5, 20), "Name: xyab      ");
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 5, 10), std::string(6, '\x1A'));
  // The pair 0x31 is used only while the field is being edited; an ended field has 0x1B instead.
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 11, 20), std::string(10, '\x31'));  // being edited
  EXPECT_EQ(kit.ScreenCell(21, 3), (Cell{' ', 0x07}));                  // nothing beyond the field
  // The cursor waits after the text.
  EXPECT_EQ(backend.LastFrame().cursorCol, 15);
  EXPECT_EQ(backend.LastFrame().cursorRow, 3);
  EXPECT_EQ(backend.LastFrame().cursorShape, CursorShape::Normal);
}

TEST_F(EntryFieldFixture, OverwriteShowsTheBlockCursor) {
  auto field = Make(NameConfig());
  // Home follows Ins to show that moving the cursor does not change the mode back.
  backend.PushKeys({key::kIns, key::kHome});
  std::string text = "abc";
  RunOut(*field, text);
  EXPECT_EQ(backend.LastFrame().cursorCol, 11);
  EXPECT_EQ(backend.LastFrame().cursorShape, CursorShape::Block);
}

TEST_F(EntryFieldFixture, EndedFieldShowsTheTextFromTheStartInTheFieldPair) {
  EntryFieldConfig config = NameConfig();
  // Narrower than the eight characters, so the view has scrolled to the end while editing. Enter
  // must bring it back to the start, or "efgh " would remain.
  config.fieldWidth = 5;
  auto field = Make(config);
  backend.PushKey(key::kEnter);
  std::string text = "abcdefgh";
  EXPECT_EQ(field->Run(text), cmd::kSelect);
  EXPECT_EQ(ScreenRowText(kit, 3, 11, 15), "abcde");
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 11, 15), std::string(5, '\x1B'));
}

TEST_F(EntryFieldFixture, TextScrollsSidewaysToKeepTheCursorInTheField) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<KeyWord> keys;
    std::string shown;  // field columns 11..15
    int cursorCol;
  };
  // The cursor needs a cell of its own, even after the last character. With eight characters it is
  // at offset 8, so the view starts at offset 4 and shows "efgh " with the cursor at 11 + 4 = 15.
  // From Home, four Rights reach that edge and the fifth moves the view by one. Three Backspaces
  // leave "abcde", and the view moves back to offset 1 so that as much text as possible stays
  // visible.
  const Case cases[] = {
      {"fits", "abc", {}, "abc  ", 14},
      {"cursor after five characters", "abcde", {}, "bcde ", 15},
      {"long text shows its end", "abcdefgh", {}, "efgh ", 15},
      {"home shows the start", "abcdefgh", {key::kHome}, "abcde", 11},
      {"right to the edge does not scroll", "abcdefgh", {key::kHome, key::kRight, key::kRight, key::kRight,
                                                         key::kRight}, "abcde", 15},
      {"one more right scrolls by one", "abcdefgh", {key::kHome, key::kRight, key::kRight, key::kRight,
                                                     key::kRight, key::kRight}, "bcdef", 15},
      {"left back to the start", "abcdefgh", {key::kLeft, key::kLeft, key::kLeft, key::kLeft, key::kLeft,
                                              key::kLeft, key::kLeft, key::kLeft}, "abcde", 11},
      {"clearing scrolls back", "abcdefgh", {kCtrlY}, "     ", 11},
      {"deleting pulls the text back in", "abcdefgh", {key::kBackspace, key::kBackspace, key::kBackspace}, "bcde ",
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryFieldConfig config = NameConfig();
    config.fieldWidth = 5;
    auto field = Make(config);
    for (KeyWord k : c.keys) backend.PushKey(k);
    std::string text = c.initial;
    // Stops in the middle of editing, as an Enter would rewind the view.
    RunOut(*field, text);
    EXPECT_EQ(ScreenRowText(kit, 3, 11, 15), c.shown);
    EXPECT_EQ(backend.LastFrame().cursorCol, c.cursorCol);
  }
}

TEST_F(EntryFieldFixture, ConsoleIsAsBeforeAfterTheField) {
  // A window of one row for the field to be drawn into; it becomes the kit's output window when
  // shown.
  auto window = Window::Create(kit, 1, 1, 80, 1, kWidgetColours, WindowOptions{false, true, true});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Show());
  // Position and shape are set to values the field itself would change, so the checks after Run
  // can tell restored state from leftover state.
  kit.GotoXY(7, 1);
  kit.SetCursorShape(CursorShape::Hidden);
  EntryFieldConfig config = NameConfig();
  config.row = 1;
  config.col = 1;
  auto field = Make(config);
  backend.PushKeys({'a', key::kEsc});
  std::string text;
  EXPECT_EQ(field->Run(text), cmd::kQuit);
  EXPECT_EQ(kit.OutputWindow(), window.get());
  EXPECT_EQ(kit.WhereX(), 7);
  EXPECT_EQ(kit.WhereY(), 1);
  // The window's own text attribute, not one of the pairs the field draws with.
  EXPECT_EQ(kit.TextAttr(), 0x1E);
  EXPECT_EQ(kit.GetCursorShape(), CursorShape::Hidden);
  // The field was drawn into the window, and goes with it.
  EXPECT_EQ(ScreenRowText(kit, 1, 1, 7), "Name: a");
  // Erasing the window takes the field's cells with it, which shows that they belonged to the
  // window.
  window->Erase();
  EXPECT_EQ(ScreenRowText(kit, 1, 1, 7), "       ");
}

TEST_F(EntryFieldFixture, FieldIsKeptOnTheScreenRow) {
  EntryFieldConfig config = NameConfig();
  // From column 75 the six-character prompt alone would reach column 80 and leave no room for
  // input.
  config.col = 75;
  config.fieldWidth = 60;
  auto field = Make(config);
  backend.PushText("abcdefgh");
  backend.PushKey(key::kEnter);
  std::string text;
  EXPECT_EQ(field->Run(text), cmd::kSelect);
  // The width affects only what is shown: the text is complete although a single cell was visible.
  EXPECT_EQ(text, "abcdefgh");
  // The prompt gives way to one field column at the edge of the screen.
  EXPECT_EQ(ScreenRowText(kit, 3, 75, 80), "Name:a");
}

TEST_F(EntryFieldFixture, CreationFailsWhenTheKitRefuses) {
  // Zero means that the very next creation is refused. The second call succeeds because a refusal
  // is spent once it has happened.
  kit.FailCreationAfter(0);
  EXPECT_EQ(EntryField::Create(kit, NameConfig()), nullptr);
  EXPECT_NE(EntryField::Create(kit, NameConfig()), nullptr);
}

}  // namespace
}  // namespace canvaro::kit
