/*
 * Builds an editor around a headless backend, a fake clock and a recording speaker, and drives it
 * from queued input. The constructor only wires the parts together; Start then runs the start-up,
 * and Run works through the queue until it is empty or the editor leaves. Both turn the exceptions
 * that end a program into return values, so a test can go on and look at the state left behind.
 * The edit area is read through the editor's window, the whole screen through the kit.
 */
#include "support/editor_harness.h"

#include "shell/application.h"
#include "support/test_support.h"

namespace canvaro::test {

namespace {

// Moves the DOS out of the options, leaving them without one. The parameters are set before the
// editor is built on it.
std::unique_ptr<platform::Dos> OwnDos(EditorHarnessOptions& options, const std::string& dir) {
  std::unique_ptr<platform::Dos> dos = std::move(options.dos);
  if (!dos) dos = std::make_unique<platform::Dos>();
  dos->SetArgs(options.args ? *options.args : std::vector<std::string>{dir + "/untitled.ans"});
  return dos;
}

}  // namespace

// Members are built in the order the class declares them: the directory before the DOS whose
// default parameter names it, the editor before the keeper and the shell that refer to it.
// Destruction runs backwards, so the keeper goes while its recoveryDos and the editor still exist.
EditorHarness::EditorHarness(EditorHarnessOptions options)
    : dir(temp.path()),
      backend(options.colour, options.mouse),
      kit(backend, clock),
      ownedDos(OwnDos(options, dir)),
      dos(*ownedDos),
      editor(kit, dos, clock, speaker),
      recoveryDos(options.recoveryDos ? std::move(options.recoveryDos) : std::make_unique<platform::Dos>()),
      keeper(options.recovery ? std::make_unique<commands::RecoveryKeeper>(editor, *recoveryDos) : nullptr),
      shell(editor, keeper.get()) {}

EditorHarness::~EditorHarness() = default;

void EditorHarness::StartUnits() {
  shell::StartUnits(editor);
  unitsStarted_ = true;
}

std::optional<int> EditorHarness::Start() {
  try {
    // A test may have called StartUnits itself to change something before the main sequence; the
    // units are then not started again.
    if (!unitsStarted_) StartUnits();
    shell.Startup();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
  return std::nullopt;
}

RunResult EditorHarness::Run() {
  try {
    shell.EditLoop();
  } catch (const kit::HeadlessInputExhausted&) {
    // The edit loop may have been left in the middle of a command: put the
    // edit window back as the current window, as the loop would.
    editor.SelectEditWindow();
    return RunResult{RunEnd::InputExhausted, 0};
  } catch (const platform::ProgramExit& exit) {
    return RunResult{RunEnd::ProgramExit, exit.code};
  }
  return RunResult{RunEnd::Exited, 0};
}

int EditorHarness::Shutdown() { return shell.Shutdown(); }

RunResult EditorHarness::Press(std::initializer_list<kit::KeyWord> keys) {
  Keys(keys);
  return Run();
}

RunResult EditorHarness::TypeAndRun(std::string_view text) {
  Type(text);
  return Run();
}

kit::Cell EditorHarness::EditCell(int col, int row) const { return editor.EditWindow().CellAt(col, row); }

// Both ends are included, so columns 1 to 80 read 80 characters.
std::string EditorHarness::EditRowText(int row, int left, int right) const {
  return editor.EditWindow().ReadChars(left, row, right - left + 1);
}

std::string EditorHarness::EditRowAttrs(int row, int left, int right) const {
  return editor.EditWindow().ReadAttrs(left, row, right - left + 1);
}

void EditorHarness::SetEditCell(int col, int row, kit::Cell cell) { editor.EditWindow().SetCellAt(col, row, cell); }

// Cell (1, 1) is 'A' + 4 = 'E' in attribute 0x11. Letters repeat after 26 columns and the low
// attribute digit after 16, so together only after 208, and no two cells of an 80-column row are
// equal. row % 8 keeps bit 7 clear.
kit::Cell EditorHarness::PatternCell(int col, int row) {
  return kit::Cell{static_cast<std::uint8_t>('A' + (col + 3 * row) % 26),
                   static_cast<std::uint8_t>((row % 8) << 4 | col % 16)};
}

void EditorHarness::FillPattern() {
  for (int row = 1; row <= editor.PictureRows(); ++row)
    for (int col = 1; col <= core::kEditCols; ++col) SetEditCell(col, row, PatternCell(col, row));
}

std::string EditorHarness::ScreenRowText(int row, int left, int right) const {
  return test::ScreenRowText(kit, row, left, right);
}

std::string EditorHarness::ScreenRowAttrs(int row, int left, int right) const {
  return test::ScreenRowAttrs(kit, row, left, right);
}

// The cell at (col, row) has index (row - 1) * kScreenWidth + col - 1.
std::vector<kit::Cell> EditorHarness::ScreenCells() const {
  std::vector<kit::Cell> cells;
  for (int row = 1; row <= kit::kScreenHeight; ++row)
    for (int col = 1; col <= kit::kScreenWidth; ++col) cells.push_back(kit.ScreenCell(col, row));
  return cells;
}

std::string EditorHarness::ScreenSnapshot() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 1; row <= kit::kScreenHeight; ++row) {
    // Numbers below 10 get a leading space, so every row's characters start in the fourth place,
    // in line with the attributes below.
    out += (row < 10 ? " " : "") + std::to_string(row) + " ";
    std::string attrs;
    for (int col = 1; col <= kit::kScreenWidth; ++col) {
      const kit::Cell cell = kit.ScreenCell(col, row);
      out.push_back(cell.ch >= 0x20 && cell.ch < 0x7F ? static_cast<char>(cell.ch) : '.');
      attrs.push_back(kHex[cell.attr >> 4]);
      attrs.push_back(kHex[cell.attr & 0x0F]);
    }
    out += "\n   " + attrs + "\n";
  }
  return out;
}

void EditorHarness::SetCursor(int col, int row) {
  // GotoXY works in the current window, so the edit window is selected first.
  editor.SelectEditWindow();
  kit.GotoXY(col, row);
}

}  // namespace canvaro::test
