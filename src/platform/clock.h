#pragma once
// Millisecond clocks and today's date: the real one sleeps; the fake one
// for tests only counts the time it was asked to wait and has a set date.

#include <cstdint>
#include <string>
#include <utility>

namespace canvaro::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start.
  virtual std::uint64_t NowMs() = 0;
  virtual void SleepMs(unsigned ms) = 0;
  // Today's local date as CCYYMMDD.
  virtual std::string Today() = 0;
};

class RealClock : public Clock {
 public:
  std::uint64_t NowMs() override;
  void SleepMs(unsigned ms) override;
  std::string Today() override;
};

// A moment (ns since 1970, as file times are given) in local time as
// "YYYY-MM-DD HH:MM:SS".
std::string LocalDateTime(std::int64_t nsSince1970);

class FakeClock : public Clock {
 public:
  std::uint64_t NowMs() override { return now_; }
  void SleepMs(unsigned ms) override { now_ += ms; slept_ += ms; ++sleeps_; }
  void Advance(std::uint64_t ms) { now_ += ms; }
  std::string Today() override { return today_; }
  void SetToday(std::string ccyymmdd) { today_ = std::move(ccyymmdd); }
  std::uint64_t Slept() const { return slept_; }
  int Sleeps() const { return sleeps_; }

 private:
  std::uint64_t now_ = 0;
  std::uint64_t slept_ = 0;
  int sleeps_ = 0;
  std::string today_ = "20260101";
};

}  // namespace canvaro::platform
