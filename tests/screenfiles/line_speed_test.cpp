// A caller's line speed: the speeds a play steps through, the speed a
// DECSCS sequence asks for, and the pacing of the bytes on the line.

#include "screenfiles/line_speed.h"

#include <gtest/gtest.h>

#include <string>

#include "edit_screen.h"

namespace canvaro::screenfiles {
namespace {

constexpr LineTime kMs = 1000;

// The bytes due at a time after the start, as terminals for callers pace
// them: bps / 10 bytes a second, rounded down once, from the start.
TEST(LinePacer, BytesDueAfterATime) {
  struct Case {
    LineSpeed bps;
    LineTime elapsedMs;
    std::uint64_t due;
  };
  const Case cases[] = {
      {300, 0, 0},
      {300, 33, 0},
      {300, 34, 1},
      {300, 1000, 30},
      {2400, 16, 3},
      {2400, 1000, 240},
      {9600, 17, 16},
      {9600, 1000, 960},
      {14400, 17, 24},
      {19200, 1, 1},
      {57600, 1000, 5760},
      {115200, 1, 11},
      {115200, 60000, 691200},
      {28800, 3600000, 10368000},
  };
  for (const Case& c : cases) {
    LinePacer pacer;
    pacer.Start(c.bps, 5 * kMs, 0);
    EXPECT_EQ(pacer.Due(5 * kMs + c.elapsedMs * kMs), c.due)
        << c.bps << " bps after " << c.elapsedMs << " ms";
  }
}

// Asked every frame (17 ms) for a second, the line has carried what a
// second carries: nothing is lost to rounding on the way.
TEST(LinePacer, NoTimeIsLostFromFrameToFrame) {
  LinePacer pacer;
  pacer.Start(14400, 0, 0);
  std::uint64_t last = 0;
  for (LineTime t = 0; t <= 59 * 17 * kMs; t += 17 * kMs) {
    const std::uint64_t due = pacer.Due(t);
    EXPECT_GE(due, last);
    last = due;
  }
  // 1003 ms at 1440 bytes a second; 59 frames of floor(24.48) would give 1416.
  EXPECT_EQ(last, 1444u);
}

TEST(LinePacer, StartsAgainAfterTheBytesPlayed) {
  LinePacer pacer;
  pacer.Start(2400, 10 * kMs, 500);
  EXPECT_EQ(pacer.Due(0), 500u);
  EXPECT_EQ(pacer.Due(10 * kMs), 500u);
  EXPECT_EQ(pacer.Due(1010 * kMs), 740u);
  EXPECT_EQ(pacer.TimeOf(400), 10 * kMs);
  EXPECT_EQ(pacer.TimeOf(740), 1010 * kMs);
}

// The moment a byte comes through is the first at which it is due.
TEST(LinePacer, TimeOfIsTheFirstMomentABytesIsDue) {
  for (const LineSpeed bps : {300u, 2400u, 9600u, 14400u, 76800u, 115200u, 7u}) {
    LinePacer pacer;
    pacer.Start(bps, 123, 7);
    for (const std::uint64_t count : {8u, 9u, 100u, 12345u}) {
      const LineTime at = pacer.TimeOf(count);
      EXPECT_GE(pacer.Due(at), count) << bps << " bps, byte " << count;
      EXPECT_LT(pacer.Due(at - 1), count) << bps << " bps, byte " << count;
    }
  }
}

TEST(LinePacer, AnUnlimitedLineHasEverythingAtOnce) {
  LinePacer pacer;
  pacer.Start(kUnlimited, 50, 3);
  EXPECT_GT(pacer.Due(50), std::uint64_t{1} << 62);
  EXPECT_EQ(pacer.TimeOf(1000000), 50u);
}

TEST(LineSpeeds, StepUpAndDownTheList) {
  struct Case {
    LineSpeed from, faster, slower;
  };
  const Case cases[] = {
      {300, 600, 300},
      {9600, 14400, 4800},
      {14400, 19200, 9600},
      {115200, kUnlimited, 76800},
      {kUnlimited, kUnlimited, 115200},
      {1000, 1200, 600},
      {200000, kUnlimited, 115200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FasterLineSpeed(c.from), c.faster) << c.from;
    EXPECT_EQ(SlowerLineSpeed(c.from), c.slower) << c.from;
  }
  EXPECT_EQ(LineSpeedText(9600), "9600 bps");
  EXPECT_EQ(LineSpeedText(kUnlimited), "unlimited speed");
}

TEST(DecscsLineSpeed, TheTableTerminalsForCallersRead) {
  struct Case {
    int ps1, ps2;
    std::optional<LineSpeed> speed;
  };
  const Case cases[] = {
      {0, 0, kUnlimited}, {0, 1, 300},     {0, 2, 600},           {0, 3, 1200},         {1, 4, 2400},
      {0, 5, 4800},       {0, 6, 9600},    {0, 7, 19200},         {0, 8, 38400},        {0, 9, 57600},
      {0, 10, 76800},     {0, 11, 115200}, {0, 12, std::nullopt}, {2, 3, std::nullopt}, {1, 0, kUnlimited},
  };
  for (const Case& c : cases) EXPECT_EQ(DecscsLineSpeed(c.ps1, c.ps2), c.speed) << c.ps1 << ";" << c.ps2;
}

// The interpreter consumes a DECSCS sequence (nothing is drawn) and tells
// the speed it asks for, once.
TEST(DecscsLineSpeed, TheInterpreterTellsTheSpeedOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<LineSpeed> speed;
  };
  const Case cases[] = {
      {"Ps1 0, Ps2 3", "\x1b[0;3*r", 1200},
      {"Ps1 empty", "\x1b[;6*r", 9600},
      {"no parameters: unlimited", "\x1b[*r", kUnlimited},
      {"Ps2 empty: unlimited", "\x1b[1*r", kUnlimited},
      {"Ps2 above 11", "\x1b[0;12*r", std::nullopt},
      {"Ps1 2", "\x1b[2;3*r", std::nullopt},
      {"a private marker", "\x1b[?0;3*r", std::nullopt},
      {"another intermediate", "\x1b[0;3+r", std::nullopt},
      {"two intermediates", "\x1b[0;3**r", std::nullopt},
      {"three parameters", "\x1b[0;3;1*r", std::nullopt},
      {"a parameter after the intermediate", "\x1b[0;*3r", std::nullopt},
      {"a separator after the intermediate", "\x1b[0*;3r", std::nullopt},
      {"cut by an ESC", "\x1b[0;3*\x1b[1;1*r", 300},
  };
  for (const Case& c : cases) {
    for (const bool byteByByte : {false, true}) {
      test::EditScreen s;
      if (byteByByte)
        s.FeedByteByByte(c.bytes);
      else
        s.Feed(c.bytes);
      EXPECT_EQ(s.interpreter.TakeLineSpeed(), c.speed) << c.name;
      EXPECT_EQ(s.interpreter.TakeLineSpeed(), std::nullopt) << c.name;
    }
  }
  test::EditScreen s;
  s.Feed("A\x1b[0;3*rB");
  EXPECT_EQ(s.Row(1), "AB");
}

}  // namespace
}  // namespace canvaro::screenfiles
