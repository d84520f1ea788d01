#include "screenfiles/line_speed.h"

#include <algorithm>
#include <limits>

namespace canvaro::screenfiles {

namespace {

// DECSCS speed numbers 1..11 (0 is unlimited).
constexpr std::array<LineSpeed, 12> kDecscsSpeeds = {
    kUnlimited, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200,
};

// The listed speeds in order, unlimited last as the fastest.
constexpr bool SpeedsInOrder() {
  for (std::size_t i = 1; i + 1 < kLineSpeeds.size(); ++i)
    if (kLineSpeeds[i - 1] >= kLineSpeeds[i]) return false;
  return kLineSpeeds.back() == kUnlimited;
}
static_assert(SpeedsInOrder());

// Bit times per byte: start bit, eight data bits, stop bit.
constexpr std::uint64_t kBitsPerByte = 10;

// A speed's rank for comparisons: unlimited above every number.
constexpr std::uint64_t Rank(LineSpeed speed) {
  return speed == kUnlimited ? std::numeric_limits<std::uint64_t>::max() : speed;
}

}  // namespace

LineSpeed FasterLineSpeed(LineSpeed speed) {
  for (LineSpeed listed : kLineSpeeds)
    if (Rank(listed) > Rank(speed)) return listed;
  return kLineSpeeds.back();
}

LineSpeed SlowerLineSpeed(LineSpeed speed) {
  for (auto it = kLineSpeeds.rbegin(); it != kLineSpeeds.rend(); ++it)
    if (Rank(*it) < Rank(speed)) return *it;
  return kLineSpeeds.front();
}

std::string LineSpeedText(LineSpeed speed) {
  if (speed == kUnlimited) return "unlimited speed";
  return std::to_string(speed) + " bps";
}

std::optional<LineSpeed> DecscsLineSpeed(int ps1, int ps2) {
  if (ps1 != 0 && ps1 != 1) return std::nullopt;
  if (ps2 < 0 || ps2 >= static_cast<int>(kDecscsSpeeds.size())) return std::nullopt;
  return kDecscsSpeeds[static_cast<std::size_t>(ps2)];
}

void LinePacer::Start(LineSpeed speed, LineTime start, std::uint64_t played) {
  speed_ = speed;
  start_ = start;
  played_ = played;
}

std::uint64_t LinePacer::Due(LineTime now) const {
  if (speed_ == kUnlimited) return std::numeric_limits<std::uint64_t>::max();
  if (now <= start_) return played_;
  return played_ + (now - start_) * speed_ / (kBitsPerByte * kMicroseconds);
}

LineTime LinePacer::TimeOf(std::uint64_t count) const {
  if (speed_ == kUnlimited || count <= played_) return start_;
  // The smallest t with floor(t x bps / 10 s) >= count - played.
  const std::uint64_t units = (count - played_) * kBitsPerByte * kMicroseconds;
  return start_ + (units + speed_ - 1) / speed_;
}

}  // namespace canvaro::screenfiles
