/*
 * Plays a screen file through an interpreter of its own and stops where the player must act.
 * Restart makes the interpreter, so it must come before PlayTo. Each PlayTo goes on from played_,
 * which counts the bytes already executed. TuneWatch stands between the interpreter and the
 * caller's music break to note that a tune played.
 */
#include "screenfiles/caller_screen.h"

#include <algorithm>
#include <cassert>

#include "kit/kit.h"

namespace canvaro::screenfiles {

namespace {

// The caller's screen is cleared in this attribute at the start, as a load
// clears the picture.
constexpr std::uint8_t kClearAttr = 0x03;

}  // namespace

// Tells that a tune played, and passes the break's questions on.
class CallerScreen::TuneWatch final : public MusicBreak {
 public:
  explicit TuneWatch(MusicBreak& outer) : outer_(outer) {}
  void ShowPicture() override {
    played_ = true;
    outer_.ShowPicture();
  }
  bool KeyPressed() override { return outer_.KeyPressed(); }
  // True once after a tune played.
  bool TakePlayed() { return std::exchange(played_, false); }

 private:
  MusicBreak& outer_;
  bool played_ = false;
};

CallerScreen::CallerScreen(kit::Kit& kit, platform::Speaker& speaker, std::vector<std::uint8_t> file,
                           ScreenReading reading)
    : kit_(kit), speaker_(&speaker), file_(std::move(file)), reading_(reading) {
  SauceTail found = FindFileSauce(file_);
  // A view into file_, whose bytes must therefore stay in place as long as this object lives.
  picture_ = std::span<const std::uint8_t>(file_).first(static_cast<std::size_t>(found.dataSize));
  record_ = std::move(found.record);
}

CallerScreen::~CallerScreen() = default;

void CallerScreen::Restart() {
  // The old interpreter goes first, as it was given a pointer to the watch replaced below.
  interpreter_.reset();
  kit_.SetTextAttr(kClearAttr);
  kit_.ClrScr();
  kit_.SetIceColours(record_ && record_->IceColours());
  interpreter_ = std::make_unique<Interpreter>(kit_, *speaker_);
  interpreter_->SetReading(reading_);
  interpreter_->BeginLoad();
  watch_ = outerBreak_ != nullptr ? std::make_unique<TuneWatch>(*outerBreak_) : nullptr;
  interpreter_->SetMusicBreak(watch_.get());
  lineEnds_ = LoadedLineEnds{};
  lineEnds_.lastRowLfScrolls = true;
  played_ = 0;
}

std::size_t CallerScreen::RunEnd(std::size_t end) const {
  // Looks one byte back, so a "*" played by an earlier call still pairs with an "r" at played_.
  for (std::size_t i = std::max<std::size_t>(played_, 1); i < end; ++i)
    if (picture_[i] == 'r' && picture_[i - 1] == '*') return i + 1;
  return end;
}

PlayStop CallerScreen::PlayTo(std::size_t end, bool watchTunes) {
  assert(interpreter_ && "Restart comes first");
  end = std::min(end, picture_.size());
  const bool byteByByte = watchTunes && watch_ != nullptr;
  while (played_ < end) {
    const std::size_t stop = byteByByte ? played_ + 1 : RunEnd(end);
    interpreter_->InterpretLoaded(picture_.data() + played_, stop - played_, lineEnds_);
    played_ = stop;
    if (const std::optional<LineSpeed> speed = interpreter_->TakeLineSpeed())
      return {PlayStop::Kind::Speed, *speed};
    // TakePlayed is asked before byteByByte, so the mark is cleared even when tunes are not
    // watched and cannot stop a later call.
    if (watch_ != nullptr && watch_->TakePlayed() && byteByByte) return {PlayStop::Kind::Tune, kUnlimited};
  }
  return {};
}

}  // namespace canvaro::screenfiles
