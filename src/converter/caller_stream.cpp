#include "converter/caller_stream.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/screen_frames.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/caller_screen.h"

namespace canvaro::converter {

CallerStreamPlayer RealTimePlayer(platform::Clock& clock) {
  CallerStreamPlayer player;
  player.now = [&clock] { return clock.NowMs() * 1000; };
  player.waitUntil = [&clock](LineTime until) {
    for (std::uint64_t nowMs = clock.NowMs(); nowMs * 1000 < until; nowMs = clock.NowMs())
      clock.SleepMs(static_cast<unsigned>((until - nowMs * 1000 + 999) / 1000));
  };
  return player;
}

std::uint64_t PlayCallerStream(std::vector<std::uint8_t> file, screenfiles::ScreenReading reading, LineSpeed speed,
                               const CallerStreamPlayer& player) {
  // The caller's screen is a kit of its own, the whole of its screen the
  // output window. The kit's clock only times window effects, which a
  // caller's screen has none of.
  kit::HeadlessBackend backend(/*colour=*/true, /*mouse=*/false);
  platform::RealClock effects;
  kit::Kit kit(backend, effects);
  kit.SetOutputWindow(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  platform::SilentSpeaker speaker;
  screenfiles::CallerScreen screen(kit, speaker, std::move(file), reading);
  screenfiles::Playback playback(screen, speed, player.now);
  // Unlimited asks for the screen at once: the stream's own speeds too are
  // passed over.
  playback.FollowStreamSpeeds(speed != screenfiles::kUnlimited);
  kit::ScreenFrames frames(player.rows);
  int endRow = frames.EndRow();  // the row of the end told last
  const auto tellEnding = [&](int row) {
    if (!player.ending || row == endRow) return;
    endRow = row;
    player.ending(frames.EndOn(row));
  };

  const auto frame = [&](LineTime time) {
    std::string text = frames.Next(kit);
    const int rowAfter = frames.EndRow();
    // While the frame is on its way the terminal shows some of either
    // screen: a stream stopped then ends below both.
    tellEnding(std::max(endRow, rowAfter));
    const bool last = !playback.NextFrame();
    if (last && player.endStream) text += frames.End();
    if (!text.empty() || last) player.frame(time, text);
    tellEnding(rowAfter);
  };
  playback.Start();
  const LineTime start = player.now();
  playback.Advance();
  frame(0);
  while (const std::optional<LineTime> next = playback.NextFrame()) {
    player.waitUntil(*next);
    playback.Advance();
    frame(*next - start);
  }
  return screen.Played();
}

}  // namespace canvaro::converter
