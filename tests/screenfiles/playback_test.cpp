// Playing a caller's screen at a line speed: which bytes are played by
// when, the frames, speed changes by key and by DECSCS, pauses and tunes.
// The time is the test's own.

#include "screenfiles/playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_kit.h"

namespace canvaro::screenfiles {
namespace {

using test::Bytes;
using test::CallerKit;
using test::FixtureBytes;

constexpr LineTime kSecond = kMicroseconds;

// A playback on the test's time.
struct Played {
  explicit Played(std::vector<std::uint8_t> file, LineSpeed speed)
      : screen(k.kit, k.speaker, file, ScreenReading::Ansi), playback(screen, speed, [this] { return now; }) {}

  // Plays frame after frame to the end, as a recording does; the time and
  // the bytes played of each frame.
  std::vector<std::pair<LineTime, std::size_t>> Frames() {
    std::vector<std::pair<LineTime, std::size_t>> frames;
    playback.Advance();
    frames.emplace_back(now, screen.Played());
    while (const std::optional<LineTime> next = playback.NextFrame()) {
      EXPECT_GE(*next, now);
      now = *next;
      playback.Advance();
      frames.emplace_back(now, screen.Played());
    }
    return frames;
  }

  CallerKit k;
  LineTime now = 0;
  CallerScreen screen;
  Playback playback;
};

TEST(Playback, FramesCarryTheBytesDueAtMostEverySixtiethOfASecond) {
  struct Case {
    LineSpeed bps;
    std::size_t size;
  };
  for (const Case c : {Case{9600, 1000}, Case{115200, 5000}, Case{300, 40}, Case{2400, 7}}) {
    SCOPED_TRACE(c.bps);
    Played p(Bytes(std::string(c.size, 'x')), c.bps);
    p.playback.Start();
    const auto frames = p.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front(), (std::pair<LineTime, std::size_t>{0, 0}));
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const auto [time, played] = frames[i];
      // What is due then, and never a frame without a new byte.
      EXPECT_EQ(played, std::min<std::uint64_t>(c.size, time * c.bps / (10 * kSecond))) << "frame " << i;
      EXPECT_GT(played, frames[i - 1].second) << "frame " << i;
      // Frames on the ticks of 1/60 s, but the last when its byte came.
      if (i + 1 < frames.size()) {
        const LineTime tick = time * 60 / kSecond;
        EXPECT_EQ(time, (tick * kSecond + 59) / 60) << "frame " << i;
      }
    }
    // The last byte comes through at size x 10 / bps seconds.
    EXPECT_EQ(frames.back().first, (c.size * 10 * kSecond + c.bps - 1) / c.bps);
    EXPECT_EQ(frames.back().second, c.size);
    if (c.bps >= 600) {
      for (std::size_t i = 2; i < frames.size(); ++i) {
        EXPECT_LE(frames[i].first - frames[i - 1].first, kSecond / 60 + 1);
      }
    }
  }
}

TEST(Playback, AnUnlimitedLinePlaysEverythingAtOnce) {
  Played p(FixtureBytes("play_animation.ans"), kUnlimited);
  p.playback.Start();
  const auto frames = p.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].second, p.screen.Size());
  EXPECT_EQ(p.k.Row(10), "Done");
}

// ESC[0;3*r in the middle: 1200 bps from the moment its last byte came.
TEST(Playback, ASpeedSequenceChangesTheSpeedWhereItStands) {
  const std::vector<std::uint8_t> file = FixtureBytes("play_speed_change.ans");
  const std::string text(file.begin(), file.end());
  const std::size_t before = text.find("*r") + 2;
  const std::size_t after = file.size() - before;
  Played p(file, 9600);
  p.playback.Start();
  const auto frames = p.Frames();
  EXPECT_EQ(p.playback.Speed(), 1200u);
  const LineTime switched = (before * 10 * kSecond + 9599) / 9600;
  EXPECT_EQ(frames.back().first, switched + (after * 10 * kSecond + 1199) / 1200);
  for (const auto& [time, played] : frames) {
    if (time <= switched)
      EXPECT_EQ(played, time * 9600 / (10 * kSecond));
    else
      EXPECT_EQ(played, before + (time - switched) * 1200 / (10 * kSecond));
  }
}

TEST(Playback, KeysChangeTheSpeedFromNowAndPauseTheLine) {
  Played p(Bytes(std::string(2000, 'x')), 2400);
  p.playback.Start();
  p.now = kSecond;
  p.playback.Advance();
  EXPECT_EQ(p.screen.Played(), 240u);
  p.playback.SetSpeed(9600);
  p.now = 2 * kSecond;
  p.playback.Advance();
  EXPECT_EQ(p.screen.Played(), 240u + 960u);
  p.playback.Pause();
  EXPECT_FALSE(p.playback.NextFrame());
  p.now = 10 * kSecond;
  p.playback.Advance();
  EXPECT_EQ(p.screen.Played(), 1200u);
  p.playback.Resume();
  p.now = 10 * kSecond + kSecond / 2;
  p.playback.Advance();
  EXPECT_EQ(p.screen.Played(), 1200u + 480u);
  // Started again: from the first byte, now.
  p.playback.Start();
  EXPECT_EQ(p.screen.Played(), 0u);
  p.now += kSecond / 10;
  p.playback.Advance();
  EXPECT_EQ(p.screen.Played(), 96u);
  // The stream's speeds can be passed over.
  Played q(FixtureBytes("play_speed_change.ans"), kUnlimited);
  q.playback.FollowStreamSpeeds(false);
  q.playback.Start();
  q.playback.Advance();
  EXPECT_TRUE(q.playback.Finished());
}

// A speaker whose waits take the test's time, and a break that takes no key.
struct TimedSpeaker final : platform::Speaker {
  explicit TimedSpeaker(LineTime& clock) : now(clock) {}
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned ms) override { now += ms * LineTime{1000}; }
  LineTime& now;
};
struct QuietBreak final : MusicBreak {
  void ShowPicture() override {}
  bool KeyPressed() override { return false; }
};

// The tune's time is not the line's: the bytes after it come as if the
// line had stood still meanwhile.
TEST(Playback, TheLineGoesOnFromTheEndOfATune) {
  const std::vector<std::uint8_t> file = FixtureBytes("play_music.ans");
  const std::string text(file.begin(), file.end());
  const std::size_t tuneEnd = text.find('\x0e') + 1;
  Played p(file, 2400);
  TimedSpeaker speaker(p.now);
  QuietBreak quiet;
  p.screen.SetSpeaker(speaker);
  p.screen.SetMusicBreak(&quiet);
  p.playback.Start();
  const auto frames = p.Frames();
  // Three eighth notes at tempo 120: 750 ms.
  const LineTime tune = 750 * LineTime{1000};
  const LineTime tuneStart = (tuneEnd * 10 * kSecond + 2399) / 2400;
  const std::size_t rest = file.size() - tuneEnd;
  EXPECT_EQ(frames.back().first, tuneStart + tune + (rest * 10 * kSecond + 2399) / 2400);
  EXPECT_EQ(p.k.Row(1), "Before the tune  after the tune");
}

}  // namespace
}  // namespace canvaro::screenfiles
