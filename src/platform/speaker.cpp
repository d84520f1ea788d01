// The speaker on ALSA: a square wave at the tone's frequency, generated
// while a wait runs, so that every wait lasts as long as its samples take
// to play. The device is opened on the first tone; when it cannot be opened,
// or stops taking samples, the speaker falls silent and waits through the
// clock instead.

#include "platform/speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace canvaro::platform {
namespace {

constexpr unsigned kRate = 48000;          // frames per second
constexpr unsigned kLatencyUs = 50000;     // how far the device buffer runs ahead
constexpr std::size_t kChunkFrames = 480;  // 10 ms of samples per write
constexpr std::int16_t kAmplitude = 6000;  // a comfortable volume
constexpr int kPollMs = 100;               // one wait for room in the buffer
constexpr int kStallLimitMs = 1000;        // no room for this long: device gone
constexpr std::uint64_t kLatencyMs = kLatencyUs / 1000;

// ALSA reports open failures and underruns on standard error unless told
// otherwise; the editor's screen must not be written over.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker : public Speaker {
 public:
  AlsaSpeaker(Clock& clock, std::string device) : clock_(clock), device_(std::move(device)) {}
  ~AlsaSpeaker() override { CloseDevice(); }
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void ToneOn(unsigned hz) override {
    hz_ = hz;
    if (!openTried_) OpenDevice();
  }

  void ToneOff() override { hz_ = 0; }

  void Wait(unsigned ms) override {
    if (pcm_ == nullptr) {
      clock_.SleepMs(ms);
      return;
    }
    // When the samples written so far will have finished playing, by the
    // clock. A device that takes samples faster than it plays them (or
    // drops them) must not make the wait shorter.
    const std::uint64_t now = clock_.NowMs();
    playedUntilMs_ = std::max(playedUntilMs_, now) + ms;
    // Frames for this wait, carrying the fraction of a frame to the next.
    const std::uint64_t scaled = static_cast<std::uint64_t>(ms) * kRate + frameCarry_;
    std::uint64_t frames = scaled / 1000;
    frameCarry_ = static_cast<unsigned>(scaled % 1000);
    while (frames > 0) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kChunkFrames));
      FillSquareWave(chunk);
      if (!WriteFrames(chunk)) {
        CloseDevice();
        clock_.SleepMs(static_cast<unsigned>(frames * 1000 / kRate));
        return;
      }
      frames -= chunk;
    }
    // The device buffer may run ahead by its latency, no more.
    const std::uint64_t after = clock_.NowMs();
    if (after + kLatencyMs < playedUntilMs_) clock_.SleepMs(static_cast<unsigned>(playedUntilMs_ - kLatencyMs - after));
  }

 private:
  void OpenDevice() {
    openTried_ = true;
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, kLatencyUs) < 0) {
      snd_pcm_close(pcm);
      return;
    }
    pcm_ = pcm;
    samples_.resize(kChunkFrames);
  }

  void CloseDevice() {
    if (pcm_ == nullptr) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  // A tone the speaker cannot reproduce (0 Hz, or above half the sample
  // rate) is silence.
  void FillSquareWave(std::size_t frames) {
    const bool sounding = hz_ > 0 && hz_ * 2 < kRate;
    const double step = sounding ? static_cast<double>(hz_) / kRate : 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
      if (!sounding) {
        samples_[i] = 0;
        continue;
      }
      samples_[i] = phase_ < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      phase_ += step;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }

  // Hands the frames to the device as it makes room for them; false when
  // the device fails or takes nothing for a whole second.
  bool WriteFrames(std::size_t frames) {
    std::size_t done = 0;
    int stalledMs = 0;
    while (done < frames) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples_.data() + done, frames - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        if (n > 0) stalledMs = 0;
        continue;
      }
      if (n == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm_, kPollMs);
        if (ready == 0) {
          stalledMs += kPollMs;
          if (stalledMs >= kStallLimitMs) return false;
        } else if (ready < 0 && snd_pcm_recover(pcm_, ready, 1) < 0) {
          return false;
        }
        continue;
      }
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
    }
    return true;
  }

  Clock& clock_;
  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  bool openTried_ = false;
  unsigned hz_ = 0;
  double phase_ = 0.0;
  unsigned frameCarry_ = 0;
  std::uint64_t playedUntilMs_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace

std::unique_ptr<Speaker> MakeAlsaSpeaker(Clock& clock) { return MakeAlsaSpeaker(clock, "default"); }

std::unique_ptr<Speaker> MakeAlsaSpeaker(Clock& clock, const std::string& device) {
  return std::make_unique<AlsaSpeaker>(clock, device);
}

}  // namespace canvaro::platform
