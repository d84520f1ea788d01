#include "screenfiles/load.h"

#include <array>
#include <cassert>

#include "core/colour_schemes.h"
#include "core/editor.h"
#include "dialogs/boxes.h"
#include "environment/file_helpers.h"
#include "kit/dir_list.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "screenfiles/interpreter.h"

namespace canvaro::screenfiles {

namespace {

constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kBackquote = 0x60;
constexpr std::uint8_t kEsc = 0x1B;

// The edit window is cleared in this attribute before a file is read.
constexpr std::uint8_t kLoadClearAttr = 0x03;

constexpr char kLoadPrompt[] = "FileName: ";
constexpr int kLoadNameLength = 55;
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

constexpr char kCannotOpen[] = "Cannot Open TxtFile ";
constexpr char kReadError[] = "Error reading File";
constexpr char kCloseError[] = "Error closing TxtFile";

void ThreeBeeps(kit::Kit& kit) { kit.Write("\a\a\a"); }

void WriteLine(kit::Kit& kit, std::string_view text) {
  kit.Write(text);
  kit.Write("\r\n");
}

}  // namespace

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string DefaultLoadMask(const std::string& currentFileName) {
  const std::size_t slash = currentFileName.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : currentFileName.substr(0, slash + 1);
  environment::AddBackslash(directory);
  return directory + kLoadMaskTail;
}

void InterpretLoadedBytes(Interpreter& interpreter, kit::Kit& kit, const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* const end = bytes + count;
  while (p != end) {
    // Runs without LF and backquote go to the interpreter whole.
    const std::uint8_t* q = p;
    while (q != end && *q != kLf && *q != kBackquote) ++q;
    if (q != p) interpreter.Interpret(p, static_cast<std::size_t>(q - p));
    if (q == end) return;
    std::uint8_t byte = *q;
    p = q + 1;
    if (!interpreter.CollectingArguments()) {
      if (byte == kLf && kit.WhereY() == kit.OutHeight()) continue;  // LF on the last row
      if (byte == kBackquote) byte = kEsc;
    }
    interpreter.InterpretByte(byte);
  }
}

void LoadScreenFile(core::Editor& editor, const std::string& name) {
  assert(editor.interpreter && "the interpreter is created at program start");
  kit::Kit& kit = editor.kit;
  platform::Dos& dos = editor.dos;
  editor.HideMouse();
  if (name.empty() || environment::IsDevice(dos, name) || !environment::FileExists(dos, name)) {
    ThreeBeeps(kit);
    editor.ShowMouse();
    return;
  }
  editor.SelectEditWindow();
  kit.SetTextAttr(kLoadClearAttr);
  kit.ClrScr();
  kit.SetCursorShape(kit::CursorShape::Block);

  environment::TextFile file;
  environment::PrepareFile(file, name);
  if (!environment::OpenRetry(dos, file, 1)) {
    kit.Write(kCannotOpen);
    WriteLine(kit, name);
  } else {
    kit.GotoXY(1, 1);
    std::array<std::uint8_t, kLoadBlockSize> block;
    for (;;) {
      std::size_t got = 0;
      const bool ok = environment::ReadRetry(dos, file, block.data(), block.size(), got);
      if (!ok) WriteLine(kit, kReadError);
      InterpretLoadedBytes(*editor.interpreter, kit, block.data(), got);
      // A read error ends the load after the bytes that did arrive.
      if (!ok || got == 0) break;
    }
    if (dos.Close(file.handle) != platform::dos_error::kOk) WriteLine(kit, kCloseError);
    file.handle = platform::kNoHandle;
  }

  // The attribute in force now is the file's last; it becomes the edit
  // window's own, that is the current attribute.
  const std::uint8_t left = kit.TextAttr();
  editor.SetCurrentAttribute(left);
  editor.SelectEditWindow();
  kit.GotoXY(1, 1);
  editor.RefreshPosition();
  editor.SelectEditWindow();
  editor.ShowMouse();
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

void LoadScreenCommand(core::Editor& editor) {
  std::string text = DefaultLoadMask(editor.currentFileName);
  if (!dialogs::PromptLine(editor.kit, kLoadPrompt, true, kLoadNameLength, text)) return;
  if (HasWildcard(text)) text = FindScreenFile(editor, text);
  if (text.empty() || !environment::FileExists(editor.dos, text)) return;
  if (!editor.ConfirmLoadOver()) return;
  editor.currentFileName = text;
  LoadScreenFile(editor, text);
}

void OpenStartScreen(core::Editor& editor) {
  platform::Dos& dos = editor.dos;
  if (dos.Args().empty())
    editor.currentFileName = environment::WithBackslash(dos.CurrentDirectory()) + kStartMaskTail;
  else
    editor.currentFileName = dos.FullPath(dos.Args().front());
  if (HasWildcard(editor.currentFileName)) editor.currentFileName = FindScreenFile(editor, editor.currentFileName);
  if (environment::FileExists(dos, editor.currentFileName)) LoadScreenFile(editor, editor.currentFileName);
}

}  // namespace canvaro::screenfiles
