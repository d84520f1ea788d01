#include "kit/key_decoder.h"

#include <array>
#include <cassert>
#include <optional>

#include "kit/cp437.h"

namespace canvaro::kit {

namespace {

constexpr char kEscByte = 0x1B;

// The keys that terminals send as escape sequences, before modifiers.
enum class Base : std::uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, End, Up, Down, Right, Left, PgUp, PgDn, Ins, Del, BackTab, Enter,
  Count
};

// Modifier bits of a key; xterm sends them as 1 + the bits.
enum Modifier : std::uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

// Key words of each base key plain and with Shift, Ctrl and Alt. Where the
// PC keyboard gives no word of its own for a combination (Alt-Home,
// Ctrl-Up, Shift-Del ...), the combination is the plain key.
struct ModifiedKey {
  KeyWord plain, shift, ctrl, alt;
};
constexpr std::array<ModifiedKey, static_cast<std::size_t>(Base::Count)> kModifiedKeys{{
    {key::F(1), key::ShiftF(1), key::CtrlF(1), key::AltF(1)},
    {key::F(2), key::ShiftF(2), key::CtrlF(2), key::AltF(2)},
    {key::F(3), key::ShiftF(3), key::CtrlF(3), key::AltF(3)},
    {key::F(4), key::ShiftF(4), key::CtrlF(4), key::AltF(4)},
    {key::F(5), key::ShiftF(5), key::CtrlF(5), key::AltF(5)},
    {key::F(6), key::ShiftF(6), key::CtrlF(6), key::AltF(6)},
    {key::F(7), key::ShiftF(7), key::CtrlF(7), key::AltF(7)},
    {key::F(8), key::ShiftF(8), key::CtrlF(8), key::AltF(8)},
    {key::F(9), key::ShiftF(9), key::CtrlF(9), key::AltF(9)},
    {key::F(10), key::ShiftF(10), key::CtrlF(10), key::AltF(10)},
    {key::kF11, 0x8700, 0x8900, 0x8B00},
    {key::kF12, 0x8800, 0x8A00, 0x8C00},
    {key::kHome, key::kHome, key::kCtrlHome, key::kHome},
    {key::kEnd, key::kEnd, key::kCtrlEnd, key::kEnd},
    {key::kUp, key::kUp, key::kUp, key::kUp},
    {key::kDown, key::kDown, key::kDown, key::kDown},
    {key::kRight, key::kRight, key::kCtrlRight, key::kRight},
    {key::kLeft, key::kLeft, key::kCtrlLeft, key::kLeft},
    {key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp},
    {key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn},
    {key::kIns, key::kIns, key::kIns, key::kIns},
    {key::kDel, key::kDel, key::kDel, key::kDel},
    {key::kShiftTab, key::kShiftTab, key::kShiftTab, key::kShiftTab},
    {key::kEnter, key::kEnter, key::kEnter, key::kEnter},
}};
static_assert(kModifiedKeys[static_cast<std::size_t>(Base::F10)].alt == 0x7100);
static_assert(kModifiedKeys[static_cast<std::size_t>(Base::Enter)].plain == key::kEnter);

// CSI sequences (ESC [ number ; modifier final) that are keys. Letter
// finals carry the number 1 (or none). `mods` are implied by the sequence
// itself (rxvt's shifted arrows, the F13..F20 forms of Shift-F3..F10).
struct CsiKey {
  char final;
  int number;
  Base base;
  std::uint8_t mods;
};
constexpr CsiKey kCsiKeys[] = {
    {'~', 1, Base::Home, 0},   {'~', 2, Base::Ins, 0},    {'~', 3, Base::Del, 0},
    {'~', 4, Base::End, 0},    {'~', 5, Base::PgUp, 0},   {'~', 6, Base::PgDn, 0},
    {'~', 7, Base::Home, 0},   {'~', 8, Base::End, 0},    {'~', 11, Base::F1, 0},
    {'~', 12, Base::F2, 0},    {'~', 13, Base::F3, 0},    {'~', 14, Base::F4, 0},
    {'~', 15, Base::F5, 0},    {'~', 17, Base::F6, 0},    {'~', 18, Base::F7, 0},
    {'~', 19, Base::F8, 0},    {'~', 20, Base::F9, 0},    {'~', 21, Base::F10, 0},
    {'~', 23, Base::F11, 0},   {'~', 24, Base::F12, 0},   {'~', 25, Base::F3, kShift},
    {'~', 26, Base::F4, kShift}, {'~', 28, Base::F5, kShift}, {'~', 29, Base::F6, kShift},
    {'~', 31, Base::F7, kShift}, {'~', 32, Base::F8, kShift}, {'~', 33, Base::F9, kShift},
    {'~', 34, Base::F10, kShift},
    {'A', 1, Base::Up, 0},     {'B', 1, Base::Down, 0},   {'C', 1, Base::Right, 0},
    {'D', 1, Base::Left, 0},   {'H', 1, Base::Home, 0},   {'F', 1, Base::End, 0},
    {'P', 1, Base::F1, 0},     {'Q', 1, Base::F2, 0},     {'R', 1, Base::F3, 0},
    {'S', 1, Base::F4, 0},     {'Z', 1, Base::BackTab, 0},
    {'a', 1, Base::Up, kShift}, {'b', 1, Base::Down, kShift}, {'c', 1, Base::Right, kShift},
    {'d', 1, Base::Left, kShift},
};

// rxvt ends the '~' keys with another byte when a modifier is held.
struct CsiSuffix {
  char final;
  std::uint8_t mods;
};
constexpr CsiSuffix kCsiSuffixes[] = {
    {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift},
};

// SS3 sequences (ESC O [modifier] final).
struct Ss3Key {
  char final;
  Base base;
  std::uint8_t mods;
};
constexpr Ss3Key kSs3Keys[] = {
    {'P', Base::F1, 0},    {'Q', Base::F2, 0},     {'R', Base::F3, 0},      {'S', Base::F4, 0},
    {'A', Base::Up, 0},    {'B', Base::Down, 0},   {'C', Base::Right, 0},   {'D', Base::Left, 0},
    {'H', Base::Home, 0},  {'F', Base::End, 0},    {'M', Base::Enter, 0},
    {'a', Base::Up, kCtrl}, {'b', Base::Down, kCtrl}, {'c', Base::Right, kCtrl},
    {'d', Base::Left, kCtrl},
};

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
constexpr std::array<Base, 5> kLinuxConsoleKeys{Base::F1, Base::F2, Base::F3, Base::F4, Base::F5};

// Alt with a punctuation key that the PC keyboard gives a scan code.
struct AltPunct {
  char ch;
  KeyWord word;
};
constexpr AltPunct kAltPunct[] = {{'-', 0x8200}, {'=', 0x8300}};

// One decoding step at the head of the held bytes.
struct Step {
  bool needMore = false;            // the head is unfinished: wait
  std::size_t length = 0;           // bytes the step consumes
  std::optional<InputEvent> event;  // nothing when the bytes are dropped
};

constexpr Step NeedMore() { return Step{true, 0, std::nullopt}; }
Step Drop(std::size_t length) { return Step{false, length, std::nullopt}; }

Step Key(std::size_t length, KeyWord word) {
  if (word == 0) return Drop(length);
  InputEvent event;
  event.key = word;
  return Step{false, length, event};
}

// The unfinished head at the end of the input: wait for more, or after the
// Esc delay drop it whole.
Step Unfinished(std::size_t size, bool timedOut) { return timedOut ? Drop(size) : NeedMore(); }

KeyWord WordFor(Base base, std::uint8_t mods) {
  const ModifiedKey& k = kModifiedKeys[static_cast<std::size_t>(base)];
  // The PC keyboard gives Alt precedence over Ctrl, and Ctrl over Shift.
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (as Alt).
std::uint8_t XtermModifiers(int param) {
  if (param <= 1) return 0;
  const int bits = param - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

// Alt with a printable ASCII key: letters, digits, '-' and '='; 0 for the
// rest.
KeyWord AltKey(std::uint8_t c) {
  if (KeyWord word = key::Alt(static_cast<char>(c))) return word;
  if (KeyWord word = key::AltDigit(static_cast<char>(c))) return word;
  for (const AltPunct& p : kAltPunct)
    if (p.ch == static_cast<char>(c)) return p.word;
  return 0;
}

// Numeric parameters of a control sequence, split at ';'. A missing one
// reads as the default.
class Params {
 public:
  explicit Params(std::string_view text) {
    std::size_t i = 0;
    while (count_ < values_.size()) {
      int value = -1;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 0) value = 0;
        if (value < 100000) value = value * 10 + (text[i] - '0');
        ++i;
      }
      values_[count_++] = value;
      while (i < text.size() && text[i] != ';') ++i;  // sub-parameters
      if (i >= text.size()) break;
      ++i;
    }
  }
  int Get(std::size_t index, int fallback) const {
    return index < count_ && values_[index] >= 0 ? values_[index] : fallback;
  }
  bool Has(std::size_t index) const { return index < count_ && values_[index] >= 0; }

 private:
  std::array<int, 4> values_{};
  std::size_t count_ = 0;
};

// A mouse report: button bits as the terminal numbers them, position from 1.
Step MouseReport(std::size_t length, int bits, int col, int row, bool release) {
  constexpr int kMotion = 32;
  constexpr int kWheel = 64;
  if (release) return Drop(length);
  InputEvent event;
  event.mouseCol = col;
  event.mouseRow = row;
  if (bits & kWheel) {
    // Buttons 4 and 5 are the wheel turned up and down; 6 and 7 (sideways)
    // mean nothing here.
    switch (bits & 3) {
      case 0: event.key = key::kMouseWheelUp; break;
      case 1: event.key = key::kMouseWheelDown; break;
      default: return Drop(length);
    }
    return Step{false, length, event};
  }
  if (bits & kMotion) {
    event.kind = InputEvent::Kind::MouseMove;
    return Step{false, length, event};
  }
  switch (bits & 3) {
    case 0: event.key = key::kMouseLeft; break;
    case 2: event.key = key::kMouseRight; break;
    default: return Drop(length);  // the middle button
  }
  return Step{false, length, event};
}

// A byte with the meta bit set, or one that is not valid UTF-8: Alt with
// the byte's low seven bits.
Step MetaByte(std::uint8_t b) { return Key(1, AltKey(static_cast<std::uint8_t>(b & 0x7F))); }

// UTF-8 text at the head (s[0] >= 0x80): the code page 437 byte of the
// character as a character that came as text, dropped when there is none.
Step Utf8Char(std::string_view s, bool timedOut) {
  const auto lead = static_cast<std::uint8_t>(s[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  std::uint8_t lowSecond = 0x80, highSecond = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lowSecond = 0xA0;   // no overlong forms
    if (lead == 0xED) highSecond = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) lowSecond = 0x90;
    if (lead == 0xF4) highSecond = 0x8F;
  } else {
    return MetaByte(lead);
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return timedOut ? MetaByte(lead) : NeedMore();
    const auto c = static_cast<std::uint8_t>(s[k]);
    const std::uint8_t lo = k == 1 ? lowSecond : 0x80;
    const std::uint8_t hi = k == 1 ? highSecond : 0xBF;
    if (c < lo || c > hi) return MetaByte(lead);
    cp = (cp << 6) | (c & 0x3F);
  }
  const std::optional<std::uint8_t> byte = Cp437FromUnicode(cp);
  if (!byte) return Drop(length);
  // A glyph that shares its byte with a control key (♪ with Enter) is
  // still the character.
  return Key(length, TextChar(*byte));
}

// ESC [ [ letter: the Linux console's F1..F5.
Step LinuxConsoleKey(std::string_view s, bool timedOut, std::uint8_t mods) {
  if (s.size() < 4) return Unfinished(s.size(), timedOut);
  const char c = s[3];
  if (c >= 'A' && c <= 'E')
    return Key(4, WordFor(kLinuxConsoleKeys[static_cast<std::size_t>(c - 'A')], mods));
  return Drop(c >= 0x40 && c <= 0x7E ? 4 : 3);
}

// ESC [ M b x y: a mouse report in the old form, each value + 32.
Step X10Mouse(std::string_view s, bool timedOut) {
  if (s.size() < 6) return Unfinished(s.size(), timedOut);
  const int bits = static_cast<std::uint8_t>(s[3]) - 32;
  const int col = static_cast<std::uint8_t>(s[4]) - 32;
  const int row = static_cast<std::uint8_t>(s[5]) - 32;
  return MouseReport(6, bits, col, row, (bits & 3) == 3 && !(bits & 32));
}

bool IsCsiFinal(char c) { return c == '$' || (c >= 0x40 && c <= 0x7E); }

// ESC [ ...: keys with their modifiers, and SGR mouse reports. `extra`
// are modifiers known from before the sequence (an Esc prefix: Alt).
Step CsiSequence(std::string_view s, bool timedOut, std::uint8_t extra = 0) {
  if (s.size() < 3) return Unfinished(s.size(), timedOut);
  if (s[2] == '[') return LinuxConsoleKey(s, timedOut, extra);
  if (s[2] == 'M') return X10Mouse(s, timedOut);

  std::size_t j = 2;
  char marker = 0;
  if (s[j] >= 0x3C && s[j] <= 0x3F) marker = s[j++];
  const std::size_t paramsBegin = j;
  bool intermediates = false;
  for (;; ++j) {
    if (j >= s.size()) return Unfinished(s.size(), timedOut);
    const char c = s[j];
    if (IsCsiFinal(c)) break;
    if (c >= 0x30 && c <= 0x3F) continue;
    if (c >= 0x20 && c <= 0x2F) {
      intermediates = true;
      continue;
    }
    return Drop(j);  // broken off: the byte that broke it is read afresh
  }
  const std::size_t length = j + 1;
  const Params params(s.substr(paramsBegin, j - paramsBegin));
  char final = s[j];

  if (marker == '<' && (final == 'M' || final == 'm')) {
    if (!params.Has(0) || !params.Has(1) || !params.Has(2)) return Drop(length);
    return MouseReport(length, params.Get(0, 0), params.Get(1, 1), params.Get(2, 1), final == 'm');
  }
  if (marker != 0 || intermediates) return Drop(length);

  std::uint8_t mods = XtermModifiers(params.Get(1, 1)) | extra;
  for (const CsiSuffix& suffix : kCsiSuffixes) {
    if (suffix.final == final) {
      mods |= suffix.mods;
      final = '~';
    }
  }
  const int number = params.Get(0, 1);
  for (const CsiKey& k : kCsiKeys)
    if (k.final == final && k.number == number) return Key(length, WordFor(k.base, mods | k.mods));
  return Drop(length);
}

// ESC O [modifier] final. After the Esc delay, ESC O alone is Alt-O.
Step Ss3Sequence(std::string_view s, bool timedOut, std::uint8_t extra = 0) {
  if (s.size() < 3) return timedOut ? Key(2, AltKey('O')) : NeedMore();
  std::size_t j = 2;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
  if (j >= s.size()) return Unfinished(s.size(), timedOut);
  const char final = s[j];
  if (final < 0x40 || final > 0x7E) return Drop(j);
  const std::string_view digits = s.substr(2, j - 2);
  const std::size_t lastSep = digits.rfind(';');
  const Params modifier(lastSep == std::string_view::npos ? digits : digits.substr(lastSep + 1));
  const std::uint8_t mods = XtermModifiers(modifier.Get(0, 1)) | extra;
  for (const Ss3Key& k : kSs3Keys)
    if (k.final == final) return Key(j + 1, WordFor(k.base, mods | k.mods));
  return Drop(j + 1);
}

// ESC ESC [ ... or ESC ESC O ...: terminals that send Alt as an Esc
// prefix (rxvt, PuTTY, screen) send Alt with a key of their own sequence as
// Esc and that sequence. A complete key sequence after the first Esc is
// that key with Alt; anything else (a second Esc alone, a mouse report, a
// sequence that is no key) leaves the first Esc the Esc key.
Step EscPrefixedSequence(std::string_view s, bool timedOut) {
  const std::string_view rest = s.substr(1);
  if (rest.size() < 2) return timedOut ? Key(1, key::kEsc) : NeedMore();
  const bool csi = rest[1] == '[';
  if (!csi && rest[1] != 'O') return Key(1, key::kEsc);
  // ESC O alone after the delay would be Alt-O: here it is Esc, then Alt-O.
  if (!csi && rest.size() < 3 && timedOut) return Key(1, key::kEsc);
  const Step inner = csi ? CsiSequence(rest, timedOut, kAlt) : Ss3Sequence(rest, timedOut, kAlt);
  if (inner.needMore) return inner;
  if (!inner.event || inner.event->IsMouse()) return Key(1, key::kEsc);
  return Step{false, 1 + inner.length, inner.event};
}

// ESC and what follows it.
Step EscapeSequence(std::string_view s, bool timedOut, std::uint8_t backspace) {
  if (s.size() < 2) return timedOut ? Key(1, key::kEsc) : NeedMore();
  const auto c = static_cast<std::uint8_t>(s[1]);
  if (c == '[') return CsiSequence(s, timedOut);
  if (c == 'O') return Ss3Sequence(s, timedOut);
  if (c == kEscByte) return EscPrefixedSequence(s, timedOut);
  // Alt-Backspace: terminals send ESC and their erase byte, DEL or BS.
  if (c == backspace || c == 0x7F || c == 0x08) return Key(2, key::kAltBackspace);
  if (c == '\t') return Key(2, key::kShiftTab);  // the Linux console's Shift-Tab
  if (c >= 0x80) {
    // Alt with a non-ASCII character: the PC keyboard has no such key.
    const Step inner = Utf8Char(s.substr(1), timedOut);
    if (inner.needMore) return inner;
    return Drop(1 + inner.length);
  }
  if (c >= 0x20 && c < 0x7F) return Key(2, AltKey(c));
  return Drop(2);  // Alt with a control key
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  Decode(false);
}

void KeyDecoder::Timeout() { Decode(true); }

InputEvent KeyDecoder::PopEvent() {
  assert(!events_.empty());
  const InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void KeyDecoder::Decode(bool timedOut) {
  std::size_t pos = 0;
  while (pos < held_.size()) {
    const std::string_view s = std::string_view(held_).substr(pos);
    const auto b = static_cast<std::uint8_t>(s[0]);
    Step step;
    if (b == kEscByte) {
      step = EscapeSequence(s, timedOut, backspace_);
    } else if (b >= 0x80) {
      step = Utf8Char(s, timedOut);
    } else if (b == backspace_ || b == 0x08) {
      step = Key(1, key::kBackspace);
    } else if (b == 0x00) {
      step = Key(1, 0x0300);  // Ctrl-@, as the PC keyboard gives it
    } else {
      step = Key(1, b);
    }
    if (step.needMore) break;
    assert(step.length > 0);
    if (step.event) events_.push_back(*step.event);
    pos += step.length;
  }
  held_.erase(0, pos);
}

}  // namespace canvaro::kit
