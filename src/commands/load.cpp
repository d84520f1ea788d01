#include "commands/load.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <span>
#include <string_view>

#include "commands/recovery_offer.h"
#include "commands/save.h"
#include "core/colour_schemes.h"
#include "core/editor.h"
#include "dialogs/boxes.h"
#include "environment/file_helpers.h"
#include "kit/cp437.h"
#include "kit/dir_list.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/error_text.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/load.h"
#include "screenfiles/music.h"

namespace canvaro::commands {

using screenfiles::BinaryScreen;
using screenfiles::HasWildcard;
using screenfiles::Interpreter;
using screenfiles::kLoadBlockSize;
using screenfiles::MusicBreak;
using screenfiles::SauceRecord;
using screenfiles::ScreenLoader;

namespace {

// The edit window is cleared in this attribute before a file is read.
constexpr std::uint8_t kLoadClearAttr = 0x03;

constexpr char kLoadPrompt[] = "FileName: ";
// Names as long as the platform allows; the field scrolls sideways.
constexpr int kLoadNameLength = static_cast<int>(environment::kMaxText);
constexpr char kLoadMaskTail[] = "*.A??";
constexpr char kStartMaskTail[] = "*.A*";

// The finder's list: a framed window whose interior covers screen columns
// 3..77 and rows 6..23; entries of every attribute.
constexpr int kFinderLeft = 3;
constexpr int kFinderTop = 6;
constexpr int kFinderRight = 77;
constexpr int kFinderBottom = 23;
constexpr int kFinderItemWidth = 25;
constexpr std::uint8_t kFinderAttrMask = 0x3F;
constexpr std::uint8_t kScrollSlider = 0xB2;
constexpr std::uint8_t kScrollTrack = 0xB0;
constexpr char kFinderMessage[] = "Finding Screen Files";
constexpr char kFinderHeader[] = "[ Please Wait ]";

constexpr char kOnlyTheFirstRows[] = "Only the first 999 rows loaded";
static_assert(core::kMaxPictureRows == 999, "the message names the tallest picture");

void ThreeBeeps(kit::Kit& kit) { kit.Write("\a\a\a"); }

}  // namespace

std::string DefaultLoadMask(const std::string& currentFileName) {
  std::string directory = SplitName(currentFileName).directory;
  environment::AddBackslash(directory);
  return directory + kLoadMaskTail;
}

namespace {

// During a load the terminal shows the picture drawn so far before each
// piece of a tune, and a key press ends the tunes.
class LoadMusicBreak final : public MusicBreak {
 public:
  explicit LoadMusicBreak(kit::Kit& kit) : kit_(kit) {}
  void ShowPicture() override { kit_.Present(); }
  bool KeyPressed() override { return kit_.TakeKey(); }

 private:
  kit::Kit& kit_;
};

// Reads the open file in blocks into the picture. The SAUCE metadata found
// at its end; nothing, with the failure, when a read fails.
std::optional<SauceRecord> ReadIntoPicture(platform::Dos& dos, environment::TextFile& file, Interpreter& interpreter,
                                           screenfiles::ScreenReading reading, platform::Failure& failure) {
  ScreenLoader loader(interpreter, reading);
  std::array<std::uint8_t, kLoadBlockSize> block;
  for (;;) {
    std::size_t got = 0;
    if (!environment::ReadRetry(dos, file, block.data(), block.size(), got)) {
      failure = dos.FailureFor(file.pendingError);
      return std::nullopt;
    }
    if (got == 0) return loader.Finish().record;
    loader.Feed(block.data(), got);
  }
}

// Whether the open file is a binary screen: its name ends in .BIN (any
// case), or its last 128 bytes are a record saying binary text of 80
// columns. Such a file is read whole and, when it is one, returned; the
// file is left at its start for the interpreter otherwise.
std::optional<BinaryScreen> ReadBinaryScreenFile(platform::Dos& dos, environment::TextFile& file,
                                                 const std::string& name) {
  std::int64_t size = 0;
  auto rewind = [&] {
    std::int64_t at = 0;
    dos.Seek(file.handle, 0, 0, at);
  };
  if (dos.Seek(file.handle, 0, 2, size) != platform::dos_error::kOk) return std::nullopt;
  const bool byName = IsExtension(SplitName(name).extension, ".BIN");
  if (size > static_cast<std::int64_t>(screenfiles::kMaxBinaryFileSize) ||
      (!byName && size < static_cast<std::int64_t>(screenfiles::kSauceRecordSize))) {
    rewind();
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  std::int64_t at = 0;
  if (!byName) {
    // The record alone first: most files are not binary screens.
    const std::int64_t recordAt = size - static_cast<std::int64_t>(screenfiles::kSauceRecordSize);
    std::array<std::uint8_t, screenfiles::kSauceRecordSize> record{};
    if (dos.Seek(file.handle, recordAt, 0, at) != platform::dos_error::kOk ||
        !environment::ReadRetry(dos, file, record.data(), record.size(), got) || got != record.size() ||
        std::string_view(reinterpret_cast<const char*>(record.data()), 7) != "SAUCE00" ||
        !screenfiles::IsBinaryScreenRecord(SauceRecord(record))) {
      rewind();
      return std::nullopt;
    }
  }
  rewind();
  if (!environment::ReadRetry(dos, file, bytes.data(), bytes.size(), got) || got != bytes.size()) {
    rewind();
    return std::nullopt;
  }
  std::optional<BinaryScreen> screen = screenfiles::ReadBinaryScreen(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), byName);
  if (!screen) rewind();
  return screen;
}

// A binary screen's cells into the picture, every row it holds (999 at
// most); the rows the picture then has.
int PutBinaryScreen(core::Editor& editor, const BinaryScreen& screen) {
  kit::Window& edit = editor.EditWindow();
  const int rows = std::min(static_cast<int>(screen.Rows()), core::kMaxPictureRows);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= core::kEditCols; ++col)
      edit.SetCellAt(col, row, screen.cells[static_cast<std::size_t>((row - 1) * core::kEditCols + (col - 1))]);
  return std::max(rows, core::kMinPictureRows);
}

// The rows of a loaded picture: the lowest row the file stored a character
// in, or the height its record gives character data, whichever is larger,
// and never fewer than a screen's.
int LoadedRows(const Interpreter& interpreter, const std::optional<SauceRecord>& record) {
  int rows = std::max(core::kMinPictureRows, interpreter.LowestStoredRow());
  if (record && record->DataType() == screenfiles::kSauceCharacterData) rows = std::max(rows, int{record->TInfo(2)});
  return std::min(rows, core::kMaxPictureRows);
}

// A load that could not open or read its file: three beeps, and the title
// row says why, in words.
LoadResult NotLoaded(core::Editor& editor, const std::string& name, const platform::Failure& failure) {
  ThreeBeeps(editor.kit);
  editor.ShowTitleMessage(
      FailureMessage(kit::NameGlyphs(core::LastPathPart(name)), "not loaded", platform::FailureText(failure)));
  editor.ShowMouse();
  return {LoadOutcome::NotRead, failure};
}

}  // namespace

LoadResult LoadScreenFile(core::Editor& editor, const std::string& name,
                          std::optional<screenfiles::ScreenReading> reading) {
  assert(editor.ScreenInterpreter() && "the interpreter is created at program start");
  kit::Kit& kit = editor.kit;
  platform::Dos& dos = editor.dos;
  editor.HideMouse();
  if (name.empty() || environment::IsDevice(dos, name) || !environment::FileExists(dos, name)) {
    ThreeBeeps(kit);
    editor.ShowMouse();
    return {LoadOutcome::NoFile, {}};
  }
  // The file is opened before anything of the screen changes: a file that
  // cannot be opened leaves everything as it was.
  environment::TextFile file;
  environment::PrepareFile(file, name);
  if (!environment::OpenRetry(dos, file, 1)) return NotLoaded(editor, name, dos.FailureFor(file.pendingError));

  // The picture of before comes back if a read fails on the way.
  const core::Editor::KeptPicture before = editor.KeepPicture();
  // While a file is read the picture is as tall as a picture can be; it
  // takes the rows the file stored in at the end.
  editor.EditWindow().SetRows(core::kMaxPictureRows, kit::Cell{' ', kLoadClearAttr});
  editor.SelectEditWindow();
  kit.SetTextAttr(kLoadClearAttr);
  kit.ClrScr();
  kit.SetCursorShape(kit::CursorShape::Block);
  Interpreter& interpreter = *editor.ScreenInterpreter();
  interpreter.BeginLoad();
  LoadMusicBreak musicBreak(kit);
  interpreter.SetMusicBreak(&musicBreak);
  kit.GotoXY(1, 1);
  platform::Failure readFailure;
  std::optional<SauceRecord> record;
  std::optional<bool> binaryIce;  // a binary screen's iCE flag
  int binaryRows = 0;
  if (std::optional<BinaryScreen> binary = ReadBinaryScreenFile(dos, file, name)) {
    binaryRows = PutBinaryScreen(editor, *binary);
    record = std::move(binary->sauce);
    binaryIce = binary->iceColours;
  } else {
    record = ReadIntoPicture(dos, file, interpreter, reading.value_or(screenfiles::ReadingForName(name)), readFailure);
  }
  interpreter.SetMusicBreak(nullptr);
  const int closeError = dos.Close(file.handle);
  file.handle = platform::kNoHandle;
  if (readFailure.dosError != platform::dos_error::kOk) {
    editor.PutBackPicture(before);
    {
      const kit::KeepCurrentWindow keep(kit);
      editor.RefreshPosition();
    }
    return NotLoaded(editor, name, readFailure);
  }
  // The whole file was read: a failing close only beeps.
  if (closeError != platform::dos_error::kOk) kit.Beep();
  editor.SetPictureRows(binaryIce ? binaryRows : LoadedRows(interpreter, record));

  // The attribute in force now is the file's last; it becomes the edit
  // window's own, that is the current attribute.
  const std::uint8_t left = kit.TextAttr();
  editor.SetCurrentAttribute(left);
  // The file's record, then its iCE sequences, decide the iCE flag.
  const bool recordIce = record && record->IceColours();
  editor.SetIceColours(binaryIce ? *binaryIce : interpreter.IceColoursSet().value_or(recordIce));
  editor.SetSauce(std::move(record));
  editor.SelectEditWindow();
  kit.GotoXY(1, 1);
  {
    const kit::KeepCurrentWindow keep(kit);
    editor.RefreshPosition();
  }
  if (interpreter.DroppedPastLastRow()) editor.ShowTitleMessage(kOnlyTheFirstRows);
  editor.ShowMouse();
  return {LoadOutcome::Loaded, {}};
}

std::string FindScreenFile(core::Editor& editor, const std::string& mask) {
  kit::Kit& kit = editor.kit;
  kit::PickListConfig config;
  config.left = kFinderLeft;
  config.top = kFinderTop;
  config.right = kFinderRight;
  config.bottom = kFinderBottom;
  config.colours = &core::kDialogColours;
  config.itemWidth = kFinderItemWidth;
  config.scrollBar = true;
  config.slider = kScrollSlider;
  config.track = kScrollTrack;
  config.mouse = true;
  std::unique_ptr<kit::DirList> list = kit::DirList::Create(kit, editor.dos, config);
  if (!list) {
    ThreeBeeps(kit);
    return "";
  }
  editor.ShowMouse();
  list->SetMask(mask, kFinderAttrMask);
  {
    dialogs::WaitBox wait(kit);
    wait.Open(kFinderMessage, kFinderHeader);
    list->Read();
    wait.Close();
  }
  return list->Run();
}

namespace {

// Before a load replaces the picture: with unsaved changes, asks whether to
// go on (only Y or y does). True when the load goes on.
bool ConfirmLoadOver(core::Editor& editor) {
  return !editor.HasUnsavedChanges() ||
         dialogs::AskUnsaved(editor.kit, "[ Load Screen ]", "Unsaved changes - load anyway? (Y/N)");
}

}  // namespace

void LoadScreenCommand(core::Editor& editor, RecoveryKeeper* keeper) {
  std::string text = DefaultLoadMask(editor.CurrentFileName());
  // The name is kept as typed; names are matched ignoring case.
  if (!dialogs::PromptFileName(editor.kit, kLoadPrompt, kLoadNameLength, text)) return;
  if (HasWildcard(text)) text = FindScreenFile(editor, text);
  if (text.empty() || !environment::FileExists(editor.dos, text)) return;
  // The recovery files are asked about before anything changes; what was
  // chosen is done only once the load goes on.
  const RecoveryOffer offer = OfferRecovery(editor, keeper, text);
  if (offer.decision == RecoveryOffer::Decision::Quit) return;
  if (!ConfirmLoadOver(editor)) return;
  OpenAsOffered(editor, keeper, text, offer, true);
}

void OpenStartScreen(core::Editor& editor, RecoveryKeeper* keeper) {
  platform::Dos& dos = editor.dos;
  if (dos.Args().empty())
    editor.SetCurrentFileName(environment::WithBackslash(dos.CurrentDirectory()) + kStartMaskTail);
  else
    editor.SetCurrentFileName(dos.FullPath(dos.Args().front()));
  if (HasWildcard(editor.CurrentFileName()))
    editor.SetCurrentFileName(FindScreenFile(editor, editor.CurrentFileName()));
  const RecoveryOffer offer = OfferRecovery(editor, keeper, editor.CurrentFileName());
  // Quitting here leaves everything as it was.
  if (offer.decision == RecoveryOffer::Decision::Quit) throw platform::ProgramExit{0};
  OpenAsOffered(editor, keeper, editor.CurrentFileName(), offer, false);
}

}  // namespace canvaro::commands
