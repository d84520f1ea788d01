#include "screenfiles/music.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/speaker.h"

namespace canvaro::screenfiles {

namespace {

// ---- The note table: equal temperament from A4 = 440 Hz ----

// The twelfth root of two, by Newton's method on x^12 = 2.
constexpr double TwelfthRootOfTwo() {
  double x = 1.06;
  for (int step = 0; step < 8; ++step) {
    double power = 1.0;
    for (int i = 0; i < 11; ++i) power *= x;  // x^11
    x -= (power * x - 2.0) / (12.0 * power);
  }
  return x;
}

// Semitones of the white keys above the A that starts their group of seven
// (A, B, C, D, E, F, G).
constexpr int kWhiteKeySemitones[7] = {0, 2, 3, 5, 7, 8, 10};

// The equal-tempered frequency, rounded to the nearest Hz, of the key that
// lies `semitones` above A0. Whole octaves are exact powers of two, so the
// A keys (A0 = 27.5 Hz included) come out exact before rounding.
constexpr unsigned KeyFrequency(int semitones) {
  const int fromA4 = semitones - 48;
  const int octaves = fromA4 >= 0 ? fromA4 / 12 : -((-fromA4 + 11) / 12);
  const int rest = fromA4 - 12 * octaves;  // 0..11
  double hz = 440.0;
  for (int i = 0; i < octaves; ++i) hz *= 2.0;
  for (int i = 0; i < -octaves; ++i) hz /= 2.0;
  const double root = TwelfthRootOfTwo();
  for (int i = 0; i < rest; ++i) hz *= root;
  return static_cast<unsigned>(hz + 0.5);
}

// Semitones of white key k (from 1 for A0) above A0.
constexpr int WhiteKeySemitones(int k) { return 12 * ((k - 1) / 7) + kWhiteKeySemitones[(k - 1) % 7]; }
// White key k, and the key one semitone above it.
constexpr unsigned WhiteKeyFrequency(int k) { return KeyFrequency(WhiteKeySemitones(k)); }
constexpr unsigned SharpKeyFrequency(int k) { return KeyFrequency(WhiteKeySemitones(k) + 1); }

constexpr int kWhiteKeys = 56;  // A0 .. G8
constexpr int kSharpOffset = 60;

struct NoteTable {
  unsigned white[kWhiteKeys];  // note numbers 1..56
  unsigned sharp[kWhiteKeys];  // note numbers 61..116
};

constexpr NoteTable MakeNoteTable() {
  NoteTable table{};
  for (int k = 1; k <= kWhiteKeys; ++k) {
    table.white[k - 1] = WhiteKeyFrequency(k);
    table.sharp[k - 1] = SharpKeyFrequency(k);
  }
  return table;
}

constexpr NoteTable kNoteTable = MakeNoteTable();
static_assert(sizeof(kNoteTable.white) / sizeof(unsigned) + sizeof(kNoteTable.sharp) / sizeof(unsigned) == 112);
static_assert(kNoteTable.white[1 - 1] == 28);     // A0
static_assert(kNoteTable.white[24 - 1] == 262);   // C4, middle C
static_assert(kNoteTable.white[29 - 1] == 440);   // A4
static_assert(kNoteTable.white[56 - 1] == 6272);  // G8
static_assert(kNoteTable.sharp[61 - 61] == 29);   // A sharp 0
static_assert(kNoteTable.sharp[84 - 61] == 277);  // C sharp 4
static_assert(kNoteTable.sharp[116 - 61] == 6645);  // G sharp 8

// The two white keys a tune can reach past the table (A and B of octave 7).
constexpr int kHighestReachableWhiteKey = 58;

// ---- The play language ----

// Semitone-free note numbers of the letters within an octave: C is 3, D 4,
// ..., A 8, B 9 (indexed from 'A').
constexpr int kLetterNote[7] = {8, 9, 3, 4, 5, 6, 7};

constexpr int kSharp = 60;  // "#" or "+"
constexpr int kFlat = 59;   // "-": the sharp of the white key below
constexpr int kDurationBase = 1000;
// Dots lengthen a note by half each; more than this many add nothing, so
// that no run of dots can stall the load for hours.
constexpr int kMaxDots = 3;
// While a load listens for keys, waits are split into pieces this long.
constexpr unsigned kBreakCheckMs = 20;

constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits at i, accumulated in 16 bits; no digits
// read 0.
unsigned ReadNumber(std::string_view tune, std::size_t& i) {
  std::uint16_t value = 0;
  while (i < tune.size() && IsDigit(tune[i])) {
    value = static_cast<std::uint16_t>(value * 10 + (tune[i] - '0'));
    ++i;
  }
  return value;
}

// The duration base after the dots at i.
unsigned ReadDots(std::string_view tune, std::size_t& i) {
  unsigned base = kDurationBase;
  int dots = 0;
  while (i < tune.size() && tune[i] == '.') {
    if (dots++ < kMaxDots) base += base / 2;
    ++i;
  }
  return base;
}

// Halves away from zero.
unsigned RoundMs(double ms) { return static_cast<unsigned>(std::round(ms)); }

// ---- The collector ----

constexpr std::string_view kMusicAlphabet = " #+-.0123456789<>ABCDEFGLNOPST";

struct Alphabet {
  bool member[256];
};
constexpr Alphabet MakeAlphabet() {
  Alphabet a{};
  for (char c : kMusicAlphabet) a.member[static_cast<unsigned char>(c)] = true;
  return a;
}
constexpr Alphabet kAlphabet = MakeAlphabet();
static_assert(kAlphabet.member[0x23] && kAlphabet.member[0x54] && !kAlphabet.member[0x4D]);  // #, T, M

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTuneEnd = 0x0E;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

}  // namespace

unsigned NoteFrequency(int note) {
  if (note >= 1 && note <= kWhiteKeys) return kNoteTable.white[note - 1];
  if (note > kSharpOffset && note <= kSharpOffset + kWhiteKeys) return kNoteTable.sharp[note - kSharpOffset - 1];
  if (note > kWhiteKeys && note <= kHighestReachableWhiteKey) return WhiteKeyFrequency(note);
  if (note > kSharpOffset + kWhiteKeys && note <= kSharpOffset + kHighestReachableWhiteKey)
    return SharpKeyFrequency(note - kSharpOffset);
  return 0;
}

void MusicPlayer::Tone(unsigned hz) {
  if (!silenced_) speaker_.ToneOn(hz);
}

void MusicPlayer::Silence() {
  if (!silenced_) speaker_.ToneOff();
}

// A wait, in short pieces while a break listens for keys.
void MusicPlayer::Pause(unsigned ms) {
  if (silenced_) return;
  if (break_ == nullptr) {
    speaker_.Wait(ms);
    return;
  }
  while (ms > 0) {
    const unsigned piece = std::min(ms, kBreakCheckMs);
    speaker_.Wait(piece);
    ms -= piece;
    if (break_->KeyPressed()) {
      speaker_.ToneOff();
      silenced_ = true;
      return;
    }
  }
}

void MusicPlayer::PlayMusic(std::string_view tune) {
  if (break_ != nullptr && !silenced_) break_->ShowPicture();
  std::size_t i = 0;
  while (i < tune.size()) {
    const char c = Upper(tune[i++]);
    if (c >= 'A' && c <= 'G') {
      int note = 7 * octave_ + kLetterNote[c - 'A'];
      if (i < tune.size() && (tune[i] == '#' || tune[i] == '+')) {
        note += kSharp;
        ++i;
      } else if (i < tune.size() && tune[i] == '-') {
        note += kFlat;
        ++i;
      }
      unsigned length = ReadNumber(tune, i);
      // No digits, 0, or more than 32767 (no meaningful length): the default.
      if (length == 0 || length > 32767) length = static_cast<unsigned>(defaultLength_);
      const unsigned base = ReadDots(tune, i);
      const unsigned total = RoundMs(static_cast<double>(base) / tempo_ / length * 240.0);
      const unsigned sounding = RoundMs(total * 7.0 / 8.0);
      const unsigned rest = total - sounding;
      Tone(NoteFrequency(note));
      Pause(sounding);
      if (rest != 0) {
        Silence();
        Pause(rest);
      }
    } else if (c == 'L') {
      const unsigned value = ReadNumber(tune, i);
      defaultLength_ = (value >= 1 && value <= 64) ? static_cast<int>(value) : 4;
    } else if (c == 'O') {
      const unsigned value = ReadNumber(tune, i);
      octave_ = value > 7 ? 3 : static_cast<int>(value);
    } else if (c == 'T') {
      const unsigned value = ReadNumber(tune, i);
      tempo_ = (value >= 32 && value <= 255) ? static_cast<int>(value) : 120;
    } else if (c == 'P') {
      Silence();
      const unsigned value = ReadNumber(tune, i);
      const unsigned length = (value >= 1 && value <= 64) ? value : static_cast<unsigned>(defaultLength_);
      const unsigned base = ReadDots(tune, i);
      Pause((base / static_cast<unsigned>(tempo_)) * (240 / length));
    }
    // Anything else (space, N, S, "<", ">", a stray digit or sign) is skipped.
  }
  Silence();
}

void MusicCollector::Flush() {
  player_.PlayMusic(std::string_view(buffer_.data(), length_));
  length_ = 0;
}

MusicCollector::Outcome MusicCollector::Collect(std::uint8_t byte) {
  Outcome outcome = Outcome::Collecting;
  if (byte == kEsc) {
    outcome = Outcome::Escape;
  } else if (byte == kTuneEnd) {
    outcome = Outcome::Text;
  } else if (byte == kCr) {
    if (length_ != 0) Flush();
  } else if (byte == kLf) {
    // ignored
  } else if (kAlphabet.member[byte]) {
    if (length_ == kMusicPieceLength) Flush();
    buffer_[length_++] = static_cast<char>(byte);
  } else {
    outcome = Outcome::Text;  // the letter M, for one, ends the tune
  }
  if (outcome != Outcome::Collecting && length_ != 0) Flush();
  return outcome;
}

}  // namespace canvaro::screenfiles
