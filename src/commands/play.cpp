#include "commands/play.h"

#include <algorithm>
#include <memory>

#include "commands/area_file.h"
#include "core/colour_schemes.h"
#include "core/editor.h"
#include "environment/file_helpers.h"
#include "kit/keys.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/caller_screen.h"
#include "screenfiles/load.h"
#include "screenfiles/playback.h"

namespace canvaro::commands {

using screenfiles::LineSpeed;
using screenfiles::LineTime;

namespace {

namespace key = kit::key;

constexpr char kNothingToPlay[] = "Nothing to play";
constexpr char kTooLargeToPlay[] = "Too large to play";

// The caller's screen: the whole screen, no frame; what it covers comes
// back when it goes.
constexpr kit::WindowOptions kCallerWindow{.framed = false, .clearWhenShown = true, .keepContents = false};

// While the line runs, keys are looked at this often at least.
constexpr unsigned kKeyCheckMs = 1000 / screenfiles::kFramesPerSecond;

// A cell that shows nothing: a blank glyph on black.
bool ShowsNothing(kit::Cell cell, bool ice) {
  const bool blank = cell.ch == 0x00 || cell.ch == ' ' || cell.ch == 0xFF;
  const bool brightBackground = ice && (cell.attr & 0x80) != 0;
  return blank && (cell.attr & 0x70) == 0 && !brightBackground;
}

// The name the terminal's title gives what plays.
std::string PlayName(const std::string& fileName) {
  std::string name = screenfiles::HasWildcard(fileName) ? std::string() : core::LastPathPart(fileName);
  return name.empty() ? "untitled" : name;
}

// Reads the file on disk into `bytes` when the picture is what it holds;
// false when there is none to read (or it cannot be read).
bool ReadFileOnDisk(core::Editor& editor, std::vector<std::uint8_t>& bytes) {
  const std::string& name = editor.CurrentFileName();
  if (editor.HasUnsavedChanges() || name.empty() || screenfiles::HasWildcard(name) ||
      environment::IsDevice(editor.dos, name) || !environment::FileExists(editor.dos, name))
    return false;
  environment::TextFile file;
  environment::PrepareFile(file, name);
  return environment::ReadWholeFile(editor.dos, file, bytes, screenfiles::kPlayableBytesMax);
}

// A tune during a play shows the screen first; a key pressed meanwhile
// silences the rest of the play's music, and is kept for the play to act
// on.
class PlayMusicBreak final : public screenfiles::MusicBreak {
 public:
  explicit PlayMusicBreak(kit::Kit& kit) : kit_(kit) {}
  void ShowPicture() override { kit_.Present(); }
  bool KeyPressed() override {
    if (const std::optional<kit::KeyWord> key = kit_.PollKey()) {
      kept_ = *key;
      silenced_ = true;
      return true;
    }
    return false;
  }
  bool Silenced() const { return silenced_; }
  // The key pressed during a tune, once.
  std::optional<kit::KeyWord> TakeKept() { return std::exchange(kept_, std::nullopt); }

 private:
  kit::Kit& kit_;
  bool silenced_ = false;
  std::optional<kit::KeyWord> kept_;
};

// What a play changes of the kit beyond the cells its window covers, put
// back however the play ends (a key, or a signal on the way out).
class KitAsItWas {
 public:
  explicit KitAsItWas(core::Editor& editor)
      : editor_(editor),
        ice_(editor.kit.IceColours()),
        cursor_(editor.kit.GetCursorShape()),
        plainTopRow_(editor.kit.PlainTopRowOwner()) {}
  ~KitAsItWas() {
    kit::Kit& kit = editor_.kit;
    editor_.speaker.ToneOff();
    kit.SetIceColours(ice_);
    kit.SetCursorShape(cursor_);
    kit.SetPlainTopRow(plainTopRow_);
    editor_.ForgetTerminalTitle();
    editor_.SelectEditWindow();
    editor_.ShowMouse();
  }
  KitAsItWas(const KitAsItWas&) = delete;
  KitAsItWas& operator=(const KitAsItWas&) = delete;

 private:
  core::Editor& editor_;
  bool ice_;
  kit::CursorShape cursor_;
  const kit::Window* plainTopRow_;
};

// A play under way: the caller's screen, its line and the keys.
class Play {
 public:
  Play(core::Editor& editor, PlayedFile file)
      : editor_(editor),
        name_(std::move(file.name)),
        screen_(editor.kit, editor.speaker, std::move(file.bytes), file.reading),
        musicBreak_(editor.kit),
        playback_(screen_, editor.PlaySpeed(), [&clock = editor.clock] { return clock.NowMs() * 1000; }) {
    screen_.SetMusicBreak(&musicBreak_);
  }

  // Runs until Esc or Alt-K.
  void Run() {
    Restart();
    for (;;) {
      playback_.Advance();
      editor_.kit.Present();
      if (!TakeKeys()) return;
      ShowTitle();
      const std::optional<LineTime> next = playback_.NextFrame();
      if (!next) {
        // Paused or at the end: nothing changes until a key.
        if (!Act(editor_.kit.WaitKey())) return;
        continue;
      }
      const std::uint64_t nowMs = editor_.clock.NowMs();
      const std::uint64_t dueMs = (*next + 999) / 1000;
      if (dueMs > nowMs)
        editor_.clock.SleepMs(static_cast<unsigned>(std::min<std::uint64_t>(dueMs - nowMs, kKeyCheckMs)));
    }
  }

 private:
  void Restart() {
    // Once silenced, the play's music stays silent when it starts again.
    if (musicBreak_.Silenced()) screen_.SetSpeaker(silent_);
    playback_.Start();
  }

  // Acts on the keys waiting (and one kept from a tune); false when one
  // ends the play.
  bool TakeKeys() {
    if (const std::optional<kit::KeyWord> kept = musicBreak_.TakeKept()) {
      if (!Act(*kept)) return false;
    }
    while (const std::optional<kit::KeyWord> key = editor_.kit.PollKey()) {
      if (!Act(*key)) return false;
    }
    return true;
  }

  // One key of the play; false when it ends the play.
  bool Act(kit::KeyWord key) {
    switch (key) {
      case key::kEsc:
      case key::Alt('K'):
        return false;
      case key::kUp:
        ChangeSpeed(screenfiles::FasterLineSpeed(playback_.Speed()));
        break;
      case key::kDown:
        ChangeSpeed(screenfiles::SlowerLineSpeed(playback_.Speed()));
        break;
      case key::kSpace:
        if (playback_.Paused())
          playback_.Resume();
        else if (!playback_.Finished())
          playback_.Pause();
        break;
      case key::kHome:
        Restart();
        break;
      default:
        break;  // any other key does nothing
    }
    return true;
  }

  void ChangeSpeed(LineSpeed speed) {
    playback_.SetSpeed(speed);
    editor_.SetPlaySpeed(speed);
  }

  // "Playing NAME at 9600 bps - Canvaro", with "paused" or "done" after the
  // speed when so; sent only when it changes.
  void ShowTitle() {
    std::string title = "Playing " + name_ + " at " + screenfiles::LineSpeedText(playback_.Speed());
    if (playback_.Finished())
      title += " done";
    else if (playback_.Paused())
      title += " paused";
    title += " - Canvaro";
    if (title == title_) return;
    editor_.kit.SetTerminalTitle(title);
    title_ = std::move(title);
  }

  core::Editor& editor_;
  std::string name_;
  screenfiles::CallerScreen screen_;
  PlayMusicBreak musicBreak_;
  platform::SilentSpeaker silent_;
  screenfiles::Playback playback_;
  std::string title_;
};

}  // namespace

PlayedFile FileToPlay(core::Editor& editor) {
  PlayedFile played;
  played.name = PlayName(editor.CurrentFileName());
  if (ReadFileOnDisk(editor, played.bytes)) {
    played.reading = screenfiles::ReadingForName(editor.CurrentFileName());
    if (played.bytes.size() > screenfiles::kPlayableBytesMax)
      played.refused = kTooLargeToPlay;
    else if (screenfiles::FindFileSauce(played.bytes).dataSize == 0)
      played.refused = kNothingToPlay;
    if (!played.refused.empty()) played.bytes.clear();
    return played;
  }
  played.bytes.clear();
  const screenfiles::CellRows rows =
      ReadWindowArea(editor.EditWindow(), editor.WholePicture());
  const bool ice = editor.IceColours();
  const bool blank = std::all_of(rows.begin(), rows.end(), [ice](const screenfiles::CellRow& row) {
    return std::all_of(row.begin(), row.end(), [ice](kit::Cell cell) { return ShowsNothing(cell, ice); });
  });
  if (blank) {
    played.refused = kNothingToPlay;
    return played;
  }
  const std::string encoded = screenfiles::EncodeScreenFile(
      ScreenFormat::Ansi, rows, StartAction::ClearScreen, EditorScreenExtras(editor));
  played.bytes.assign(encoded.begin(), encoded.end());
  return played;
}

void PlayScreen(core::Editor& editor) {
  PlayedFile file = FileToPlay(editor);
  if (!file.refused.empty()) {
    editor.ShowTitleMessage(file.refused);
    return;
  }
  kit::Kit& kit = editor.kit;
  editor.HideMouse();
  const KitAsItWas restore(editor);
  std::unique_ptr<kit::Window> window = kit::Window::Create(kit, 1, 1, kit.ScreenWidth(), kit.ScreenHeight(),
                                                            core::kDialogColours, kCallerWindow);
  if (!window || !window->Show()) {
    kit.Beep();
    return;
  }
  // On a terminal one row short the caller's first row is out of sight.
  kit.SetPlainTopRow(window.get());
  kit.SetCursorShape(kit::CursorShape::Normal);
  Play play(editor, std::move(file));
  play.Run();
}

}  // namespace canvaro::commands
