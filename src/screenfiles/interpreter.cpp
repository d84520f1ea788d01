#include "screenfiles/interpreter.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <span>

#include "kit/kit.h"

namespace canvaro::screenfiles {

using State = InterpreterState;

enum class InterpreterAction : std::uint8_t {
  None,              // only the state changes
  Drop,              // the byte is consumed and forgotten
  Write,             // write the byte at the cursor
  Tab,               // to the next tab stop, or a new line from column 72
  FormFeed,          // clear the window in attribute 3
  WriteEsc,          // write the ESC that did not start a sequence
  WriteEscThenByte,  // write the ESC, then the byte
  StartParameters,   // ESC [ : ten empty parameters
  WriteEscBracket,   // an interrupted sequence: write ESC and "["
  Digit,             // the current parameter takes one more digit
  NextParameter,     // ";"
  ControlSequence,   // a final byte: the sequence's action
  StoreFirst,        // parameter 1 := the byte
  Repeat,            // write parameter 1 as often as the byte says
  SetAttribute,      // Avatar 0x01 argument
  GoToRowColumn,     // Avatar 0x08 column argument
  Blink,             // Avatar 0x02
  Up,                // Avatar 0x03
  Down,              // Avatar 0x04
  Left,              // Avatar 0x05
  Right,             // Avatar 0x06
  ClearToEndOfRow,   // Avatar 0x07
  InsertOn,          // Avatar 0x09
  StartBlock,        // Avatar 0x0A..0x0D and 0x19: arguments follow
  DeleteCell,        // Avatar 0x0E
  BlockStep,         // one argument byte of a block command
  CollectMusic,      // one byte of an ANSI tune
  PrivateMarker,     // "?", "=", ">" or "<" right after ESC [
  Intermediate,      // 0x20..0x2F in a sequence
  SkippedParameter,  // 0x30..0x3F in a sequence with a marker or intermediate
  PrivateFinal,      // the final byte of a private or intermediate sequence
};

namespace {

using Action = InterpreterAction;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTextAttributeAfterClear = 0x03;

// ---- Transition tables ----
//
// One table per state: rows of (first byte, last byte, action, next state),
// matched in order; the last row of a state catches the bytes no earlier row
// names. Actions that decide the next state themselves (a control
// sequence, a block step, a music byte) override the row's state.

struct Row {
  std::uint8_t first;
  std::uint8_t last;
  Action action;
  State next;
};

constexpr Row kTextRows[] = {
    {0x09, 0x09, Action::Tab, State::Text},       // TAB
    {0x0C, 0x0C, Action::FormFeed, State::Text},  // FF
    {0x1B, 0x1B, Action::None, State::Escape},    // ESC
    {0x00, 0xFF, Action::Write, State::Text},
};

// The Avatar codes of Text, matched before kTextRows in an Avatar file only;
// elsewhere 0x16 and 0x19 are written like any other byte.
constexpr Row kAvatarTextRows[] = {
    {0x16, 0x16, Action::None, State::AvatarCommand},  // Avatar command
    {0x19, 0x19, Action::None, State::RepeatChar},     // Avatar repeat
};

constexpr Row kEscapeRows[] = {
    {'[', '[', Action::StartParameters, State::SequenceStart},
    {0x0C, 0x0C, Action::FormFeed, State::Text},    // FF: the ESC is dropped
    {0x1B, 0x1B, Action::WriteEsc, State::Escape},  // ESC ESC
    {0x00, 0xFF, Action::WriteEscThenByte, State::Text},
};

// The same for ESC: in an Avatar file an Avatar code after it writes the ESC
// and starts; elsewhere both bytes are written.
constexpr Row kAvatarEscapeRows[] = {
    {0x19, 0x19, Action::WriteEsc, State::RepeatChar},
    {0x16, 0x16, Action::WriteEsc, State::AvatarCommand},
};

constexpr Row kParametersRows[] = {
    {0x1B, 0x1B, Action::WriteEscBracket, State::Escape},
    {'0', '9', Action::Digit, State::Parameters},
    {';', ';', Action::NextParameter, State::Parameters},
    {0x20, 0x2F, Action::Intermediate, State::SkipSequence},
    {'@', '@', Action::ControlSequence, State::Text},
    {'A', 'D', Action::ControlSequence, State::Text},
    {'H', 'H', Action::ControlSequence, State::Text},
    {'J', 'M', Action::ControlSequence, State::Text},
    {'P', 'P', Action::ControlSequence, State::Text},
    {'f', 'f', Action::ControlSequence, State::Text},
    {'m', 'm', Action::ControlSequence, State::Text},
    {'s', 's', Action::ControlSequence, State::Text},
    {'u', 'u', Action::ControlSequence, State::Text},
    {0x00, 0xFF, Action::Drop, State::Text},
};

// The first byte after ESC [: a private marker makes a sequence that is
// read to its final byte and does nothing (but ESC [?33h and ESC [?33l);
// anything else is read as in Parameters (the rows that follow).
constexpr Row kSequenceStartRows[] = {
    {'<', '?', Action::PrivateMarker, State::SkipSequence},
};

constexpr Row kRepeatCharRows[] = {
    {0x00, 0xFF, Action::StoreFirst, State::RepeatCount},
};

constexpr Row kRepeatCountRows[] = {
    {0x00, 0xFF, Action::Repeat, State::Text},
};

constexpr Row kAvatarCommandRows[] = {
    {0x01, 0x01, Action::None, State::AvatarAttribute},  // set attribute
    {0x02, 0x02, Action::Blink, State::Text},            // blink on
    {0x03, 0x03, Action::Up, State::Text},               // cursor up
    {0x04, 0x04, Action::Down, State::Text},             // cursor down
    {0x05, 0x05, Action::Left, State::Text},             // cursor left
    {0x06, 0x06, Action::Right, State::Text},            // cursor right
    {0x07, 0x07, Action::ClearToEndOfRow, State::Text},  // clear to end of row
    {0x08, 0x08, Action::None, State::AvatarRow},        // go to row, column
    {0x09, 0x09, Action::InsertOn, State::Text},         // insert mode on
    {0x0A, 0x0D, Action::StartBlock, State::AvatarBlock},  // scroll up/down, clear/init area
    {0x0E, 0x0E, Action::DeleteCell, State::Text},       // delete character
    {0x19, 0x19, Action::StartBlock, State::AvatarBlock},  // repeat pattern
    {0x00, 0xFF, Action::Drop, State::Text},             // no such command
};

constexpr Row kAvatarAttributeRows[] = {
    {0x00, 0xFF, Action::SetAttribute, State::Text},
};

constexpr Row kAvatarRowRows[] = {
    {0x00, 0xFF, Action::StoreFirst, State::AvatarColumn},
};

constexpr Row kAvatarColumnRows[] = {
    {0x00, 0xFF, Action::GoToRowColumn, State::Text},
};

constexpr Row kAvatarBlockRows[] = {
    {0x00, 0xFF, Action::BlockStep, State::AvatarBlock},
};

constexpr Row kMusicStartRows[] = {
    {'F', 'F', Action::Drop, State::Music},  // foreground music
    {'B', 'B', Action::Drop, State::Music},  // background music
    {0x00, 0xFF, Action::CollectMusic, State::Music},
};

constexpr Row kMusicRows[] = {
    {0x00, 0xFF, Action::CollectMusic, State::Music},
};

// A sequence with a private marker or intermediate bytes runs over
// parameter and intermediate bytes to its final byte; any other byte ends
// it as a broken sequence ends.
constexpr Row kSkipSequenceRows[] = {
    {0x1B, 0x1B, Action::WriteEscBracket, State::Escape},
    {0x20, 0x2F, Action::Intermediate, State::SkipSequence},
    {0x30, 0x3F, Action::SkippedParameter, State::SkipSequence},
    {0x40, 0x7E, Action::PrivateFinal, State::Text},
    {0x00, 0xFF, Action::Drop, State::Text},
};

struct Transition {
  Action action;
  State next;
};
using StateTable = std::array<Transition, 256>;

// Expands a state's rows into one entry per byte value. A byte that no row
// names is a broken table: evaluating the throw stops the compilation.
// A second list of rows, when given, is matched after the first.
template <std::size_t N, std::size_t M = 0>
constexpr StateTable Expand(const Row (&rows)[N], std::span<const Row, M> more = {}) {
  StateTable table{};
  std::array<bool, 256> named{};
  const auto take = [&](const Row& row) {
    for (int b = row.first; b <= row.last; ++b) {
      if (named[static_cast<std::size_t>(b)]) continue;
      table[static_cast<std::size_t>(b)] = {row.action, row.next};
      named[static_cast<std::size_t>(b)] = true;
    }
  };
  for (const Row& row : rows) take(row);
  for (const Row& row : more) take(row);
  for (bool n : named)
    if (!n) throw "a byte has no row in this state";
  return table;
}

using StateTables = std::array<StateTable, kInterpreterStates>;

// The tables of one reading: they differ only in Text and Escape.
constexpr StateTables MakeStateTables(ScreenReading reading) {
  const bool avatar = reading == ScreenReading::Avatar;
  return {
      avatar ? Expand(kAvatarTextRows, std::span(kTextRows)) : Expand(kTextRows),
      avatar ? Expand(kAvatarEscapeRows, std::span(kEscapeRows)) : Expand(kEscapeRows),
      Expand(kSequenceStartRows, std::span(kParametersRows)),
      Expand(kParametersRows),
      Expand(kRepeatCharRows),
      Expand(kRepeatCountRows),
      Expand(kAvatarCommandRows),
      Expand(kAvatarAttributeRows),
      Expand(kAvatarRowRows),
      Expand(kAvatarColumnRows),
      Expand(kAvatarBlockRows),
      Expand(kMusicStartRows),
      Expand(kMusicRows),
      Expand(kSkipSequenceRows),
  };
}
static_assert(static_cast<int>(State::SkipSequence) + 1 == kInterpreterStates);

// Indexed by the reading: ANSI (every file but an Avatar one), Avatar.
constexpr std::array<StateTables, kScreenReadings> kTransitions = {
    MakeStateTables(ScreenReading::Ansi),
    MakeStateTables(ScreenReading::Avatar),
};
static_assert(static_cast<int>(ScreenReading::Avatar) + 1 == kScreenReadings);

constexpr const Transition& TransitionFor(ScreenReading reading, State state, std::uint8_t byte) {
  return kTransitions[static_cast<std::size_t>(reading)][static_cast<std::size_t>(state)][byte];
}
// In the states both readings share.
constexpr const Transition& TransitionFor(State state, std::uint8_t byte) {
  return TransitionFor(ScreenReading::Avatar, state, byte);
}

// The readings part only at 0x16 and 0x19 in Text and Escape.
constexpr bool ReadingsDifferOnlyInAvatarCodes() {
  for (int state = 0; state < kInterpreterStates; ++state) {
    for (int b = 0; b < 256; ++b) {
      const auto s = static_cast<State>(state);
      const auto byte = static_cast<std::uint8_t>(b);
      const Transition& ansi = TransitionFor(ScreenReading::Ansi, s, byte);
      const Transition& avatar = TransitionFor(ScreenReading::Avatar, s, byte);
      const bool same = ansi.action == avatar.action && ansi.next == avatar.next;
      const bool avatarCode = (s == State::Text || s == State::Escape) && (byte == 0x16 || byte == 0x19);
      if (same == avatarCode) return false;
    }
  }
  return true;
}
static_assert(ReadingsDifferOnlyInAvatarCodes());

// The bytes the window console acts on rather than stores (BEL, BS, LF, CR).
using kit::IsConsoleControl;

// Bytes that, in Text outside insert mode, are simply stored at the cursor.
struct PlainBytes {
  bool plain[256];
};
constexpr PlainBytes MakePlainBytes(ScreenReading reading) {
  PlainBytes p{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    p.plain[b] = TransitionFor(reading, State::Text, byte).action == Action::Write && !IsConsoleControl(byte);
  }
  return p;
}

constexpr std::uint8_t kBackquote = 0x60;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kFormFeed = 0x0C;
// The private mode of iCE colours (ESC [?33h on, ESC [?33l off).
constexpr std::uint8_t kIceColoursMode = 33;

// Sequence numbers are read up to 9999; a larger number is 9999.
constexpr std::uint16_t kLargestParameter = 9999;
constexpr std::uint16_t WithDigit(std::uint16_t value, std::uint8_t digit) {
  const unsigned next = value * 10u + static_cast<unsigned>(digit - '0');
  return static_cast<std::uint16_t>(next > kLargestParameter ? kLargestParameter : next);
}
static_assert(WithDigit(999, '9') == 9999 && WithDigit(9999, '9') == 9999 && WithDigit(25, '6') == 256);

// The same under the loader's rules (when `loaded`), where the backquote
// is an ESC.
constexpr PlainBytes MakePlainBytes(ScreenReading reading, bool loaded) {
  PlainBytes p = MakePlainBytes(reading);
  if (loaded) p.plain[kBackquote] = false;
  return p;
}
// By reading, then whether loaded.
constexpr PlainBytes kPlain[kScreenReadings][2] = {
    {MakePlainBytes(ScreenReading::Ansi, false), MakePlainBytes(ScreenReading::Ansi, true)},
    {MakePlainBytes(ScreenReading::Avatar, false), MakePlainBytes(ScreenReading::Avatar, true)},
};
constexpr const PlainBytes& PlainFor(ScreenReading reading, bool loaded) {
  return kPlain[static_cast<std::size_t>(reading)][loaded ? 1 : 0];
}
static_assert(PlainFor(ScreenReading::Avatar, false).plain[0x41] && !PlainFor(ScreenReading::Avatar, false).plain[0x1B] &&
              !PlainFor(ScreenReading::Avatar, false).plain[0x0A] &&
              PlainFor(ScreenReading::Avatar, false).plain[0x1A]);  // A, ESC, LF, SUB
static_assert(!PlainFor(ScreenReading::Avatar, true).plain[0x19] && PlainFor(ScreenReading::Ansi, true).plain[0x19] &&
              PlainFor(ScreenReading::Ansi, true).plain[0x16] && !PlainFor(ScreenReading::Ansi, true).plain[kBackquote]);

// What a byte is to the row runs of Interpret (in Text outside insert
// mode): a character stored at the cursor, the start of a sequence, the
// Avatar command byte, the Avatar repeat code, CR, or something the row run
// leaves to the rest.
enum class RowByte : std::uint8_t { Other, Char, Escape, Avatar, Repeat, Cr };
struct RowBytes {
  RowByte kind[256];
};
constexpr RowBytes MakeRowBytes(ScreenReading reading, bool loaded) {
  const PlainBytes& plain = PlainFor(reading, loaded);
  RowBytes r{};
  for (int b = 0; b < 256; ++b) r.kind[b] = plain.plain[b] ? RowByte::Char : RowByte::Other;
  r.kind[kEsc] = RowByte::Escape;
  if (loaded) r.kind[kBackquote] = RowByte::Escape;
  if (reading == ScreenReading::Avatar) {
    r.kind[0x16] = RowByte::Avatar;
    r.kind[0x19] = RowByte::Repeat;
  }
  r.kind[kCr] = RowByte::Cr;
  return r;
}
// By reading, then whether loaded.
constexpr RowBytes kRowBytes[kScreenReadings][2] = {
    {MakeRowBytes(ScreenReading::Ansi, false), MakeRowBytes(ScreenReading::Ansi, true)},
    {MakeRowBytes(ScreenReading::Avatar, false), MakeRowBytes(ScreenReading::Avatar, true)},
};
static_assert(kRowBytes[0][1].kind[0x16] == RowByte::Char && kRowBytes[1][1].kind[0x16] == RowByte::Avatar);
// Outside an Avatar file no byte is an Avatar code to the row runs.
constexpr bool NoAvatarRowBytesOutsideAvatar() {
  for (const RowBytes& r : kRowBytes[static_cast<std::size_t>(ScreenReading::Ansi)]) {
    for (const RowByte kind : r.kind) {
      if (kind == RowByte::Avatar || kind == RowByte::Repeat) return false;
    }
  }
  return true;
}
static_assert(NoAvatarRowBytesOutsideAvatar());

// ---- Control sequences ----

enum class Csi : std::uint8_t {
  None,
  InsertChars,     // @
  CursorUp,        // A
  CursorDown,      // B
  CursorForward,   // C
  CursorBack,      // D
  CursorPosition,  // H, f
  EraseDisplay,    // J
  EraseLine,       // K
  InsertLines,     // L
  DeleteLines,     // M (or ANSI music)
  DeleteChars,     // P
  Graphics,        // m
  SavePosition,    // s
  RestorePosition, // u
};

struct CsiEntry {
  std::uint8_t final;
  Csi command;
};

// Sorted by final byte.
constexpr CsiEntry kCsiTable[] = {
    {'@', Csi::InsertChars},   {'A', Csi::CursorUp},       {'B', Csi::CursorDown},
    {'C', Csi::CursorForward}, {'D', Csi::CursorBack},     {'H', Csi::CursorPosition},
    {'J', Csi::EraseDisplay},  {'K', Csi::EraseLine},      {'L', Csi::InsertLines},
    {'M', Csi::DeleteLines},   {'P', Csi::DeleteChars},    {'f', Csi::CursorPosition},
    {'m', Csi::Graphics},      {'s', Csi::SavePosition},   {'u', Csi::RestorePosition},
};

constexpr bool CsiTableSorted() {
  for (std::size_t i = 1; i < std::size(kCsiTable); ++i)
    if (kCsiTable[i - 1].final >= kCsiTable[i].final) return false;
  return true;
}
static_assert(CsiTableSorted());

constexpr Csi CsiFor(std::uint8_t final) {
  for (const CsiEntry& e : kCsiTable)
    if (e.final == final) return e.command;
  return Csi::None;
}

// Every byte the Parameters state treats as a final byte has an action, and
// every action has its final byte in the Parameters state; the first byte
// after ESC [ ends a sequence the same way.
constexpr bool CsiTableMatchesFinals() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const bool final = TransitionFor(State::Parameters, byte).action == Action::ControlSequence;
    const bool first = TransitionFor(State::SequenceStart, byte).action == Action::ControlSequence;
    if (final != (CsiFor(byte) != Csi::None) || first != final) return false;
  }
  return true;
}
static_assert(CsiTableMatchesFinals());

struct CsiMap {
  Csi command[256];
};
constexpr CsiMap MakeCsiMap() {
  CsiMap m{};
  for (const CsiEntry& e : kCsiTable) m.command[e.final] = e.command;
  return m;
}
constexpr CsiMap kCsiMap = MakeCsiMap();

// ---- Select graphic rendition ----

enum class Sgr : std::uint8_t {
  Ignore,
  Reset,
  Bright,
  Underline,
  Blink,
  Reverse,
  Conceal,
  Foreground,
  Background,
  Extended,  // 38 and 48: the colour follows in the next parameters
};

struct SgrRow {
  std::uint8_t first;
  std::uint8_t last;
  Sgr effect;
};

constexpr SgrRow kSgrRows[] = {
    {0, 0, Sgr::Reset},        {1, 1, Sgr::Bright},      {4, 4, Sgr::Underline},
    {5, 5, Sgr::Blink},        {7, 7, Sgr::Reverse},     {8, 8, Sgr::Conceal},
    {30, 37, Sgr::Foreground}, {40, 47, Sgr::Background}, {38, 38, Sgr::Extended},
    {48, 48, Sgr::Extended},
};

// ANSI colour 0..7 to PC colour.
constexpr std::uint8_t kColourDigits[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What one parameter does to the attribute A: A := (A and keep) or set, or
// (keep kSwapColours) the foreground and background change places. An
// extended colour does nothing by itself (the parameters after it say what
// it is); it sets bit 8 above the attribute, which every step keeps, so
// one value carries both through a list of parameters.
constexpr std::uint16_t kExtendedMark = 0x100;
constexpr std::uint16_t kSwapColours = 0x0000;
struct SgrStep {
  std::uint16_t keep = 0xFFFF;
  std::uint16_t set = 0x0000;
};

constexpr SgrStep StepFor(Sgr effect, int parameter) {
  switch (effect) {
    case Sgr::Ignore:
      return {};
    case Sgr::Reset:
      return {0xFF00, 0x07};
    case Sgr::Bright:
      return {0xFFFF, 0x08};
    case Sgr::Underline:  // shown as a blue foreground on a colour display
      return {0xFFF8, 0x01};
    case Sgr::Blink:
      return {0xFFFF, 0x80};
    case Sgr::Reverse:  // bits 0..2 and 4..6 change places, 3 and 7 stay
      return {kSwapColours, 0x00};
    case Sgr::Conceal:
      return {0xFF88, 0x00};
    case Sgr::Foreground:
      return {0xFFF8, kColourDigits[parameter - 30]};
    case Sgr::Background:
      return {0xFF8F, static_cast<std::uint16_t>(kColourDigits[parameter - 40] << 4)};
    case Sgr::Extended:
      return {0xFFFF, kExtendedMark};
  }
  return {};
}

struct SgrTable {
  SgrStep step[256];
};
constexpr SgrTable MakeSgrTable() {
  SgrTable t{};
  for (const SgrRow& row : kSgrRows)
    for (int p = row.first; p <= row.last; ++p) t.step[p] = StepFor(row.effect, p);
  return t;
}
constexpr SgrTable kSgrTable = MakeSgrTable();

// The step on an attribute with the extended-colour mark above it.
constexpr unsigned ApplySgr(unsigned a, SgrStep step) {
  if (step.keep == kSwapColours) return (a & 0xFF88u) | ((a & 0x07u) << 4) | ((a & 0x70u) >> 4);
  return (a & step.keep) | step.set;
}
// A parameter's step: numbers of 256 and more change nothing.
constexpr SgrStep SgrStepOf(unsigned parameter) { return parameter < 256 ? kSgrTable.step[parameter] : SgrStep{}; }
constexpr std::uint8_t ApplySgr(std::uint8_t a, unsigned parameter) {
  return static_cast<std::uint8_t>(ApplySgr(unsigned{a}, SgrStepOf(parameter)));
}
static_assert(ApplySgr(ApplySgr(ApplySgr(0x07, 1), 44), 33) == 0x1E);
static_assert(ApplySgr(0x1E, 7) == 0x69);
static_assert(ApplySgr(0x8F, 8) == 0x88 && ApplySgr(0x3C, 4) == 0x39 && ApplySgr(0x3C, 2) == 0x3C);

// ---- Extended colours (SGR 38 and 48) ----

struct Rgb {
  int r, g, b;
};

// The 16 VGA colours, by PC colour number.
constexpr Rgb kVgaColours[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// The nearest VGA colour by squared distance; ties go to the lower number.
constexpr std::uint8_t NearestVgaColour(Rgb c) {
  std::uint8_t best = 0;
  int bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const int dr = c.r - kVgaColours[i].r;
    const int dg = c.g - kVgaColours[i].g;
    const int db = c.b - kVgaColours[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = static_cast<std::uint8_t>(i);
      bestDistance = distance;
    }
  }
  return best;
}

// The levels of the 6 x 6 x 6 colour cube of palette entries 16..231.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Palette entry n as a PC colour: 0..15 are the ANSI colours in order (8..15
// the bright ones), 16..231 the colour cube, 232..255 the grey ramp, each of
// the last two the nearest VGA colour.
constexpr std::uint8_t PaletteColour(int n) {
  if (n < 16) return static_cast<std::uint8_t>(kColourDigits[n & 7] | (n & 8));
  if (n < 232) {
    const int i = n - 16;
    return NearestVgaColour({kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]});
  }
  const int grey = 8 + 10 * (n - 232);
  return NearestVgaColour({grey, grey, grey});
}

struct PaletteTable {
  std::uint8_t colour[256];
};
constexpr PaletteTable MakePaletteTable() {
  PaletteTable t{};
  for (int n = 0; n < 256; ++n) t.colour[n] = PaletteColour(n);
  return t;
}
constexpr PaletteTable kPalette = MakePaletteTable();
static_assert(kPalette.colour[1] == 4 && kPalette.colour[9] == 12 && kPalette.colour[15] == 15);
static_assert(kPalette.colour[196] == 4 && kPalette.colour[21] == 1 && kPalette.colour[16] == 0 && kPalette.colour[231] == 15);

constexpr std::uint8_t kExtendedForeground = 38;
constexpr std::uint8_t kExtendedBackground = 48;
constexpr std::uint8_t kPaletteForm = 5;  // 5;n
constexpr std::uint8_t kRgbForm = 2;      // 2;r;g;b
static_assert(kSgrTable.step[kExtendedForeground].set == kExtendedMark &&
              kSgrTable.step[kExtendedBackground].set == kExtendedMark);

// The colour replaces the whole nibble: a bright foreground sets the
// intensity bit, a bright background bit 7.
constexpr std::uint8_t WithColour(std::uint8_t a, bool background, std::uint8_t colour) {
  return background ? static_cast<std::uint8_t>((a & 0x0F) | (colour << 4))
                    : static_cast<std::uint8_t>((a & 0xF0) | colour);
}

// ---- Avatar block commands ----

struct BlockEntry {
  std::uint8_t command;
  BlockCommand block;
  int arguments;
  bool insertOff;  // insert mode goes off when the command byte arrives
};

constexpr BlockEntry kBlockTable[] = {
    {0x0A, BlockCommand::ScrollUp, 5, true},       // lines, top, left, bottom, right
    {0x0B, BlockCommand::ScrollDown, 5, true},     // lines, top, left, bottom, right
    {0x0C, BlockCommand::ClearArea, 3, true},      // attribute, lines, columns
    {0x0D, BlockCommand::InitArea, 4, true},       // attribute, character, lines, columns
    {0x19, BlockCommand::PatternLength, 1, false}, // length; then pattern and count
};

// Every byte that starts a block in the AvatarCommand state has an entry.
constexpr bool BlockTableComplete() {
  for (int b = 0; b < 256; ++b) {
    const bool starts = TransitionFor(State::AvatarCommand, static_cast<std::uint8_t>(b)).action == Action::StartBlock;
    bool listed = false;
    for (const BlockEntry& e : kBlockTable) listed = listed || e.command == b;
    if (starts != listed) return false;
  }
  return true;
}
static_assert(BlockTableComplete());

// Screen size from the video mode, with out-of-range values read as 80 x 25.
constexpr int ScreenColumnsFrom(int columns) { return (columns < 40 || columns > 132) ? 80 : columns; }
constexpr int ScreenRowsFrom(int rows) { return (rows < 8 || rows > 66) ? 25 : rows; }

}  // namespace

Interpreter::Interpreter(kit::Kit& kit, platform::Speaker& speaker)
    : kit_(kit),
      music_(speaker),
      screenCols_(ScreenColumnsFrom(kit.ScreenWidth())),
      screenRows_(ScreenRowsFrom(kit.ScreenHeight())) {
  ResetInterpreter();
}

Interpreter::~Interpreter() = default;

void Interpreter::ResetInterpreter() {
  state_ = State::Text;
  reading_ = ScreenReading::Avatar;
  savedCol_ = 0;
  savedRow_ = 0;
  attr_ = kTextAttributeAfterClear;
  kit_.SetTextAttr(kTextAttributeAfterClear);
  insert_ = false;
  music_.Clear();
  paramCount_ = 1;
  block_ = BlockCommand::None;
  remaining_ = 0;
  wrapPending_ = false;
  privateMarker_ = 0;
  intermediate_ = 0;
  iceSet_.reset();
  lineSpeed_.reset();
}

void Interpreter::SetReading(ScreenReading reading) {
  reading_ = reading;
  if (reading == ScreenReading::Avatar) return;
  // No Avatar code acts in this file: one an earlier file left open ends
  // here, and so does Avatar insert mode.
  if (CollectingArguments()) {
    state_ = State::Text;
    block_ = BlockCommand::None;
    remaining_ = 0;
  }
  insert_ = false;
}

void Interpreter::BeginLoad() {
  wrapPending_ = false;
  iceSet_.reset();
  PictureCleared();
  droppedAny_ = false;
}

bool Interpreter::TallWindow() const { return kit_.OutHeight() > screenRows_; }

void Interpreter::CursorMoved() {
  if (dropping_ && kit_.WhereY() < kit_.OutHeight()) dropping_ = false;
}

void Interpreter::NoteStoredBeforeCursor() { NoteStored(kit_.WhereX() == 1 ? kit_.WhereY() - 1 : kit_.WhereY()); }

int Interpreter::PictureBottomSoFar() const {
  return std::min(kit_.OutHeight(), std::max(kLeastPictureRows, storedBottom_));
}

bool Interpreter::CollectingArguments() const {
  switch (state_) {
    case State::RepeatChar:
    case State::RepeatCount:
    case State::AvatarCommand:
    case State::AvatarAttribute:
    case State::AvatarRow:
    case State::AvatarColumn:
    case State::AvatarBlock:
      return true;
    case State::Text:
    case State::Escape:
    case State::SequenceStart:
    case State::Parameters:
    case State::MusicStart:
    case State::Music:
    case State::SkipSequence:
      return false;
  }
  return false;
}

void Interpreter::InterpretByte(std::uint8_t byte) {
  const Transition& t = TransitionFor(reading_, state_, byte);
  state_ = t.next;
  Perform(t.action, byte);
}

void Interpreter::StartParameters() {
  paramCount_ = 1;
  privateMarker_ = 0;
  intermediate_ = 0;
  std::fill_n(&params_[1], kAnsiParameters, std::uint16_t{0});  // a fixed size
}

void Interpreter::AddDigit(std::uint8_t digit) {
  std::uint16_t& value = params_[static_cast<std::size_t>(paramCount_)];
  value = WithDigit(value, digit);
}

void Interpreter::NextParameter() {
  if (paramCount_ < kAnsiParameters) ++paramCount_;
}

void Interpreter::SetAttribute(std::uint8_t attr) {
  attr_ = attr;
  kit_.SetTextAttr(attr);
  insert_ = false;
}

namespace {

// The shortcuts of Interpret below take the paths these rows give; the
// checks keep them in step with the tables.
constexpr bool Takes(State state, std::uint8_t byte, Action action, State next,
                     ScreenReading reading = ScreenReading::Avatar) {
  const Transition& t = TransitionFor(reading, state, byte);
  return t.action == action && t.next == next;
}
static_assert(Takes(State::Text, kEsc, Action::None, State::Escape, ScreenReading::Ansi));
static_assert(Takes(State::Text, kEsc, Action::None, State::Escape));
static_assert(Takes(State::Escape, '[', Action::StartParameters, State::SequenceStart, ScreenReading::Ansi));
static_assert(Takes(State::Escape, '[', Action::StartParameters, State::SequenceStart));
static_assert(Takes(State::Text, 0x16, Action::None, State::AvatarCommand));
static_assert(Takes(State::Text, 0x16, Action::Write, State::Text, ScreenReading::Ansi));
static_assert(Takes(State::Text, 0x19, Action::Write, State::Text, ScreenReading::Ansi));
static_assert(Takes(State::AvatarCommand, 0x01, Action::None, State::AvatarAttribute));
static_assert(Takes(State::AvatarAttribute, 0x00, Action::SetAttribute, State::Text));
static_assert(Takes(State::AvatarAttribute, 0xFF, Action::SetAttribute, State::Text));
static_assert(Takes(State::Text, 0x19, Action::None, State::RepeatChar));
static_assert(Takes(State::RepeatChar, 0x00, Action::StoreFirst, State::RepeatCount));
static_assert(Takes(State::RepeatCount, 0x00, Action::Repeat, State::Text));
static_assert(Takes(State::RepeatCount, 0xFF, Action::Repeat, State::Text));
constexpr bool FinalBytesEndInText() {
  for (int b = 0; b < 256; ++b) {
    const Transition& t = TransitionFor(State::Parameters, static_cast<std::uint8_t>(b));
    if (t.action == Action::ControlSequence && t.next != State::Text) return false;
  }
  return true;
}
static_assert(FinalBytesEndInText());
static_assert(kCsiMap.command[std::uint8_t{'m'}] == Csi::Graphics && kCsiMap.command[std::uint8_t{'C'}] == Csi::CursorForward);
constexpr bool ConsoleControlsAreWritten() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (IsConsoleControl(byte) && !(Takes(State::Text, byte, Action::Write, State::Text) &&
                                    Takes(State::Text, byte, Action::Write, State::Text, ScreenReading::Ansi)))
      return false;
  }
  return true;
}
static_assert(ConsoleControlsAreWritten());
static_assert(Takes(State::Text, kTab, Action::Tab, State::Text) &&
              Takes(State::Text, kTab, Action::Tab, State::Text, ScreenReading::Ansi));
static_assert(Takes(State::Text, kFormFeed, Action::FormFeed, State::Text) &&
              Takes(State::Text, kFormFeed, Action::FormFeed, State::Text, ScreenReading::Ansi));

}  // namespace

// The parameters of an ESC [ sequence whose bytes are all at hand: digits
// and at most nine separators up to the byte that ends them, read in one
// pass into the parameter list as the tables would read them, with the
// parameters' colour change worked out on the way.
inline Interpreter::WholeParameters Interpreter::ReadParameters(const std::uint8_t* p, const std::uint8_t* end) {
  unsigned a = attr_;
  std::uint16_t* parameter = &params_[1];
  std::uint16_t* const last = &params_[kAnsiParameters];
  std::fill_n(parameter, kAnsiParameters, std::uint16_t{0});
  for (;;) {
    if (p == end) return {};
    std::uint8_t c = *p++;
    std::uint16_t value = 0;
    // Most parameters have one or two digits: each of those is taken by a
    // test of its own before the loop over any further ones.
    if (c >= '0' && c <= '9') {
      value = WithDigit(value, c);
      if (p == end) return {};
      c = *p++;
      if (c >= '0' && c <= '9') {
        value = WithDigit(value, c);
        if (p == end) return {};
        c = *p++;
        while (c >= '0' && c <= '9') {
          value = WithDigit(value, c);
          if (p == end) return {};
          c = *p++;
        }
      }
    }
    *parameter = value;
    a = ApplySgr(a, SgrStepOf(value));
    if (c != ';') {
      return {p, c, static_cast<std::uint8_t>(a), (a & kExtendedMark) != 0,
              static_cast<int>(parameter - &params_[0])};
    }
    if (parameter == last) return {};
    ++parameter;
  }
}

// An ESC [ sequence whose parameters are all at hand and whose final byte
// the tables act on, performed in one go: the same as the tables do byte by
// byte. Returns where it ends, or nothing when it has another shape.
const std::uint8_t* Interpreter::WholeSequence(const std::uint8_t* p, const std::uint8_t* end) {
  const WholeParameters read = ReadParameters(p, end);
  if (read.after == nullptr) return nullptr;
  // A colour change, the most common sequence by far, moves nothing and
  // keeps a pending wrap.
  if (read.final == 'm' && !read.extended) {
    attr_ = read.attr;
    kit_.SetTextAttr(read.attr);
    return read.after;
  }
  if (kCsiMap.command[read.final] == Csi::None) return nullptr;
  paramCount_ = read.count;
  ControlSequence(read.final);
  return read.after;
}

// The cells from the cursor up to the window's last one, that one left out.
std::size_t Interpreter::CellsBeforeLast() const {
  const int width = kit_.OutWidth();
  return static_cast<std::size_t>((kit_.OutHeight() - kit_.WhereY()) * width + (width - kit_.WhereX()));
}

// Characters at the cursor; the window's last cell defers its wrap.
inline void Interpreter::PutRun(const std::uint8_t* bytes, std::size_t count) {
  if (Dropping()) return;
  // Above the last row, a run no longer than a row cannot reach its last
  // cell.
  const bool aboveLastRow = kit_.WhereY() < kit_.OutHeight() && count <= static_cast<std::size_t>(kit_.OutWidth());
  if (!wrapPending_ && (aboveLastRow || count <= CellsBeforeLast())) {
    kit_.PutChars(bytes, count);
    NoteStoredBeforeCursor();
    return;
  }
  PutRunWrapping(bytes, count);
}

// The bytes most of a screen is made of, taken with the cursor held in
// locals while it stays in its row: characters stored straight into the
// row, colour changes (ESC [ ... m without extended colours, the Avatar
// attribute code), ESC [ n C, repeats that end within the row, and CR. In
// Text outside insert mode with no wrap pending, on an uncovered output
// window; the window's last cell is left to Put. Stops at the end of the
// row (after its wrap) and before any other byte; returns where it stopped.
template <bool kLoaded, ScreenReading kReading>
const std::uint8_t* Interpreter::RowRun(const std::uint8_t* p, const std::uint8_t* end) {
  if (wrapPending_ || dropping_) return p;
  const kit::Kit::RowStores row = kit_.BeginRowStores();
  if (row.cells == nullptr) return p;
  // Whether a character was stored is kept in the interpreter, not in a
  // register the loop needs; the cursor's row is the kit's until
  // EndRowStores.
  runStored_ = false;
  kit::Cell* cell = row.cells + (kit_.WhereX() - 1);
  bool* changed = row.changed + (kit_.WhereX() - 1);
  // The row's first cell and its width are read again where they are
  // needed, so the loop keeps its few values in registers.
  const kit::Cell* const limit =
      row.cells + (kit_.WhereY() == kit_.OutHeight() ? kit_.OutWidth() - 1 : kit_.OutWidth());
  std::uint8_t attr = kit_.TextAttr();
  const RowBytes& bytes = kRowBytes[static_cast<std::size_t>(kReading)][kLoaded ? 1 : 0];
  while (cell < limit && p != end) {
    RowByte kind = bytes.kind[*p];
    if (kind == RowByte::Char) {
      runStored_ = true;
      do {
        *cell++ = kit::Cell{*p++, attr};
        *changed++ = true;
      } while (cell < limit && p != end && (kind = bytes.kind[*p]) == RowByte::Char);
      // The byte that ended the run is taken here, its kind known to be
      // another.
      if (cell == limit || p == end) break;
    }
    if (kind == RowByte::Escape) {
      if (end - p < 2 || p[1] != '[') break;
      const WholeParameters read = ReadParameters(p + 2, end);
      if (read.after == nullptr) break;
      if (read.final == 'm' && !read.extended) {
        attr = read.attr;
        attr_ = attr;
      } else if (read.final == 'C') {
        const int from = static_cast<int>(cell - kit_.BeginRowStores().cells);
        const int to = std::min(kit_.OutWidth() - 1, from + ParamOr(1, 1));
        cell += to - from;
        changed += to - from;
      } else {
        break;
      }
      p = read.after;
      continue;
    }
    // The Avatar codes are bytes of their own only in an Avatar file: in any
    // other the row bytes have neither kind, and the tests are left out.
    if constexpr (kReading == ScreenReading::Avatar) {
      if (kind == RowByte::Avatar) {
        if (end - p < 3 || p[1] != 0x01) break;
        attr = p[2];
        attr_ = attr;
        p += 3;
        continue;
      }
      if (kind == RowByte::Repeat) {
        if (end - p < 3 || IsConsoleControl(p[1]) || p[2] > limit - cell) break;
        params_[1] = p[1];
        if (p[2] > 0) runStored_ = true;
        std::fill_n(cell, p[2], kit::Cell{p[1], attr});
        std::fill_n(changed, p[2], true);
        cell += p[2];
        changed += p[2];
        p += 3;
        continue;
      }
    }
    if (kind == RowByte::Cr) {
      const kit::Kit::RowStores start = kit_.BeginRowStores();
      cell = start.cells;
      changed = start.changed;
      ++p;
      continue;
    }
    break;
  }
  if (runStored_) NoteStored(kit_.WhereY());
  kit_.SetTextAttr(attr);
  kit_.EndRowStores(static_cast<int>(cell - kit_.BeginRowStores().cells) + 1);
  return p;
}

// The same as InterpretByte for each byte (with the loader's rules when
// kLoaded). The shapes most bytes of a screen come in are taken in one go:
// runs of plain characters, the control bytes of Text (BEL, BS, TAB, LF,
// FF, CR: in a file read as ANSI an Avatar file's attribute bytes are
// these), ESC [ with its digits and separators up to the final byte, the
// Avatar attribute code and the repeat code when their argument bytes are
// at hand. Everything else, and every sequence cut by
// the end of the run, goes byte by byte through the tables.
template <bool kLoaded, ScreenReading kReading>
void Interpreter::Run(const std::uint8_t* bytes, std::size_t count, LoadedLineEnds* lineEnds) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* const end = bytes + count;
  constexpr bool kAvatar = kReading == ScreenReading::Avatar;
  const PlainBytes& plain = PlainFor(kReading, kLoaded);
  while (p != end) {
    if (state_ == State::Text && !insert_) {
      // Nothing taken here changes the state or insert mode.
      bool sequence = false;
      while (p != end) {
        p = RowRun<kLoaded, kReading>(p, end);
        if (p == end) break;
        const std::uint8_t* q = p;
        while (q != end && plain.plain[*q]) ++q;
        if (q != p) {
          PutRun(p, static_cast<std::size_t>(q - p));
          p = q;
          if (p == end) break;
        }
        const std::uint8_t b = *p;
        // BEL, BS, CR and LF act through the window console as Write does
        // them outside insert mode; a loaded file's LF first goes through
        // the loader's line-end rules.
        if (IsConsoleControl(b)) {
          if (!kLoaded || b != kLf || LoadedLineFeed(p, bytes, *lineEnds)) Output(b);
          ++p;
          continue;
        }
        if (b == kTab) {
          Tab();
          ++p;
          continue;
        }
        if (b == kFormFeed) {
          FormFeed();
          ++p;
          continue;
        }
        const std::size_t left = static_cast<std::size_t>(end - p);
        if ((b == kEsc || (kLoaded && b == kBackquote)) && left >= 2 && p[1] == '[') {
          if (const std::uint8_t* after = WholeSequence(p + 2, end)) {
            p = after;
            if (state_ != State::Text) break;  // the start of a tune
            continue;
          }
          sequence = true;
          break;
        }
        if (kAvatar && b == 0x16 && left >= 3 && p[1] == 0x01) {  // Avatar attribute
          SetAttribute(p[2]);
          p += 3;
          continue;
        }
        if (kAvatar && b == 0x19 && left >= 3) {  // Avatar repeat
          params_[1] = p[1];
          WriteRepeated(p[1], p[2]);
          p += 3;
          continue;
        }
        break;
      }
      if (p == end) break;
      if (sequence) {
        StartParameters();
        state_ = State::SequenceStart;
        p += 2;
        if (p == end) break;
      }
    }
    if (state_ == State::SequenceStart && p != end &&
        TransitionFor(State::SequenceStart, *p).next == State::Parameters) {
      state_ = State::Parameters;  // a digit or ";": read on as parameters
    }
    if (state_ == State::Parameters) {
      // The parameter being filled is kept at hand and stored when it ends.
      std::uint16_t value = params_[static_cast<std::size_t>(paramCount_)];
      while (p != end) {
        const Action action = TransitionFor(State::Parameters, *p).action;
        if (action == Action::Digit) {
          value = WithDigit(value, *p++);
          continue;
        }
        params_[static_cast<std::size_t>(paramCount_)] = value;
        if (action == Action::NextParameter) {
          NextParameter();
          value = params_[static_cast<std::size_t>(paramCount_)];
          ++p;
          continue;
        }
        if (action == Action::ControlSequence) {
          state_ = State::Text;
          const std::uint8_t final = *p++;
          // A colour change, the most common sequence by far, moves
          // nothing and keeps a pending wrap.
          if (final == 'm')
            SelectGraphicRendition();
          else
            ControlSequence(final);
        }
        break;  // any other byte goes through the tables below
      }
      if (p == end) {
        if (state_ == State::Parameters) params_[static_cast<std::size_t>(paramCount_)] = value;
        break;
      }
      if (state_ != State::Parameters) continue;
    }
    if constexpr (kLoaded)
      LoadedByte(p++, bytes, *lineEnds);
    else
      InterpretByte(*p++);
  }
  if constexpr (kLoaded) {
    if (count > 0) lineEnds->lastByte = bytes[count - 1];
  }
}

// The reading is decided once for a run of bytes: each has its own fast
// paths.
void Interpreter::Interpret(const std::uint8_t* bytes, std::size_t count) {
  if (reading_ == ScreenReading::Avatar)
    Run<false, ScreenReading::Avatar>(bytes, count, nullptr);
  else
    Run<false, ScreenReading::Ansi>(bytes, count, nullptr);
}

void Interpreter::InterpretLoaded(const std::uint8_t* bytes, std::size_t count, LoadedLineEnds& lineEnds) {
  if (reading_ == ScreenReading::Avatar)
    Run<true, ScreenReading::Avatar>(bytes, count, &lineEnds);
  else
    Run<true, ScreenReading::Ansi>(bytes, count, &lineEnds);
}

void Interpreter::LoadedByte(const std::uint8_t* at, const std::uint8_t* first, LoadedLineEnds& lineEnds) {
  std::uint8_t byte = *at;
  if (!CollectingArguments()) {
    if (byte == kLf) {
      if (!LoadedLineFeed(at, first, lineEnds)) return;
    } else if (byte == kBackquote) {
      byte = kEsc;
    }
  }
  InterpretByte(byte);
}

bool Interpreter::LoadedLineFeed(const std::uint8_t* at, const std::uint8_t* first, LoadedLineEnds& lineEnds) {
  // A line end; bare when the byte before it in the file is not a CR.
  const std::uint8_t before = at != first ? at[-1] : lineEnds.lastByte;
  const bool bare = before != kCr;
  using Kind = LoadedLineEnds::Kind;
  if (lineEnds.kind == Kind::Undecided) lineEnds.kind = bare ? Kind::BareLf : Kind::CrLf;
  if (bare && lineEnds.kind == Kind::BareLf) InterpretByte(kCr);
  if (!lineEnds.lastRowLfScrolls && kit_.WhereY() == kit_.OutHeight()) {  // LF on the last row
    if (TallWindow()) dropping_ = true;
    return false;
  }
  return true;
}

int Interpreter::ParamOr(int index, int defaultValue) const {
  const int value = params_[static_cast<std::size_t>(index)];
  return value == 0 ? defaultValue : value;
}

void Interpreter::Perform(Action action, std::uint8_t byte) {
  switch (action) {
    case Action::None:
    case Action::Drop:
      return;
    case Action::Write:
      Write(byte);
      return;
    case Action::Tab:
      Tab();
      return;
    case Action::FormFeed:
      FormFeed();
      return;
    case Action::WriteEsc:
      Write(kEsc);
      return;
    case Action::WriteEscThenByte:
      Write(kEsc);
      Write(byte);
      return;
    case Action::StartParameters:
      StartParameters();
      return;
    case Action::WriteEscBracket:
      Write(kEsc);
      Write('[');
      return;
    case Action::Digit:
      AddDigit(byte);
      return;
    case Action::NextParameter:
      NextParameter();
      return;
    case Action::ControlSequence:
      ControlSequence(byte);
      return;
    case Action::StoreFirst:
      params_[1] = byte;
      return;
    case Action::Repeat:
      WriteRepeated(ArgumentByte(1), byte);
      return;
    case Action::SetAttribute:
      SetAttribute(byte);
      return;
    case Action::GoToRowColumn:
      wrapPending_ = false;
      kit_.GotoXY(byte, params_[1]);
      CursorMoved();
      insert_ = false;
      return;
    case Action::Blink:
      attr_ |= 0x80;
      kit_.SetTextAttr(attr_);
      insert_ = false;
      return;
    case Action::Up:
      wrapPending_ = false;
      if (kit_.WhereY() > 1) kit_.GotoXY(kit_.WhereX(), kit_.WhereY() - 1);
      CursorMoved();
      insert_ = false;
      return;
    case Action::Down:
      // In a tall window the move stops at the picture so far.
      wrapPending_ = false;
      if (!TallWindow() || kit_.WhereY() < PictureBottomSoFar()) kit_.GotoXY(kit_.WhereX(), kit_.WhereY() + 1);
      insert_ = false;
      return;
    case Action::Left:
      wrapPending_ = false;
      if (kit_.WhereX() > 1) kit_.GotoXY(kit_.WhereX() - 1, kit_.WhereY());
      insert_ = false;
      return;
    case Action::Right:
      wrapPending_ = false;
      kit_.GotoXY(kit_.WhereX() + 1, kit_.WhereY());
      insert_ = false;
      return;
    case Action::ClearToEndOfRow:
      wrapPending_ = false;
      kit_.ClrEol();
      insert_ = false;
      return;
    case Action::InsertOn:
      insert_ = true;
      return;
    case Action::StartBlock:
      StartBlock(byte);
      return;
    case Action::DeleteCell:
      wrapPending_ = false;
      DeleteCells(kit_.WhereX(), kit_.WhereY(), 1);
      insert_ = false;
      return;
    case Action::BlockStep:
      BlockStep(byte);
      return;
    case Action::CollectMusic:
      CollectMusic(byte);
      return;
    case Action::PrivateMarker:
      privateMarker_ = byte;
      return;
    case Action::Intermediate:
      intermediate_ = intermediate_ == 0 ? byte : kSeveralIntermediates;
      return;
    case Action::SkippedParameter:
      SkippedParameter(byte);
      return;
    case Action::PrivateFinal:
      PrivateSequence(byte);
      return;
  }
  assert(false && "an action without a case");
  std::abort();
}

void Interpreter::Write(std::uint8_t byte) {
  if (insert_) {
    if (wrapPending_ && !IsConsoleControl(byte)) ResolveWrap();
    // Nothing is stored while characters are dropped, not even the room.
    if (!dropping_) {
      InsertCells(kit_.WhereX(), kit_.WhereY(), byte, 1);
      NoteStored(kit_.WhereY());
    }
  }
  Output(byte);
}

// BEL leaves a pending wrap alone; BS, CR and LF move the cursor and so
// drop it.
void Interpreter::Output(std::uint8_t byte) {
  if (!IsConsoleControl(byte)) {
    Put(byte);
    return;
  }
  if (byte != kBel) wrapPending_ = false;
  if (byte == kLf)
    LineFeed();
  else
    kit_.WriteByte(byte);
}

void Interpreter::LineFeed() {
  if (kit_.WhereY() == kit_.OutHeight() && TallWindow()) {
    dropping_ = true;  // a tall picture never scrolls
    return;
  }
  kit_.WriteByte(kLf);
}

// Writing the window's last cell leaves the cursor on it with the wrap
// pending; the next character first scrolls the window up one row and is
// written at column 1 of the last row (in a tall window it is dropped).
void Interpreter::Put(std::uint8_t byte) {
  if (wrapPending_) ResolveWrap();
  if (Dropping()) return;
  const int row = kit_.WhereY();
  if (kit_.WhereX() == kit_.OutWidth() && row == kit_.OutHeight()) {
    kit_.PutOutCell(kit_.WhereX(), row, kit::Cell{byte, kit_.TextAttr()});
    wrapPending_ = true;
  } else {
    kit_.PutChar(byte);
  }
  NoteStored(row);
}

void Interpreter::PutRunWrapping(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    if (wrapPending_) ResolveWrap();
    if (Dropping()) return;
    const std::size_t n = std::min(count, CellsBeforeLast());
    if (n > 0) {
      kit_.PutChars(bytes, n);
      NoteStoredBeforeCursor();
    }
    bytes += n;
    count -= n;
    if (count == 0) return;
    Put(*bytes++);
    --count;
  }
}

void Interpreter::ResolveWrap() {
  wrapPending_ = false;
  if (TallWindow()) {
    dropping_ = true;  // a tall picture never scrolls: what follows is dropped
    return;
  }
  kit_.GotoXY(1, kit_.OutHeight());
  kit_.WriteByte(kLf);  // on the last row: the window scrolls up one row
}

void Interpreter::WriteRepeated(std::uint8_t byte, int count) {
  if (!insert_ && !IsConsoleControl(byte)) {
    const auto n = static_cast<std::size_t>(count);
    if (n == 0) return;
    if (!wrapPending_ && !dropping_ && n <= CellsBeforeLast()) {
      kit_.PutRepeated(byte, n);
      NoteStoredBeforeCursor();
      return;
    }
    std::array<std::uint8_t, 255> run;  // a count is one byte
    std::fill_n(run.begin(), count, byte);
    PutRunWrapping(run.data(), n);
    return;
  }
  for (int i = 0; i < count; ++i) Write(byte);
}

// A sequence with a private marker or intermediate bytes does nothing,
// except ESC [?33h and ESC [?33l, which set and clear iCE colours, and
// DECSCS, ESC [ Ps1 ; Ps2 * r, which asks for a line speed (for a player
// of the screen to take).
// A parameter byte comes before the intermediate bytes: one after them
// makes the sequence out of order (ESC [0;*3r asks for no line speed).
void Interpreter::SkippedParameter(std::uint8_t byte) {
  if (intermediate_ != 0) {
    intermediate_ = kSeveralIntermediates;
  } else if (byte >= '0' && byte <= '9') {
    AddDigit(byte);
  } else if (byte == ';') {
    NextParameter();
  }
}

void Interpreter::PrivateSequence(std::uint8_t final) {
  if (privateMarker_ == 0 && intermediate_ == '*' && final == 'r') {
    if (paramCount_ <= 2) {
      if (const std::optional<LineSpeed> speed = DecscsLineSpeed(params_[1], params_[2])) lineSpeed_ = *speed;
    }
    return;
  }
  if (privateMarker_ != '?' || intermediate_ != 0 || (final != 'h' && final != 'l')) return;
  for (int i = 1; i <= paramCount_; ++i) {
    if (params_[static_cast<std::size_t>(i)] != kIceColoursMode) continue;
    iceSet_ = final == 'h';
    kit_.SetIceColours(*iceSet_);
  }
}

void Interpreter::FormFeed() {
  state_ = State::Text;
  wrapPending_ = false;
  attr_ = kTextAttributeAfterClear;
  kit_.SetTextAttr(kTextAttributeAfterClear);
  kit_.ClrScr();
  PictureCleared();
  insert_ = false;
}

// Tab stops lie at columns 8, 16, ..., 72; from column 72 on a TAB starts a
// new line.
void Interpreter::Tab() {
  wrapPending_ = false;
  const int column = kit_.WhereX();
  if (column >= 72) {
    kit_.WriteByte(kCr);
    LineFeed();
    return;
  }
  kit_.GotoXY((column / 8 + 1) * 8, kit_.WhereY());
}

void Interpreter::ControlSequence(std::uint8_t final) {
  const int column = kit_.WhereX();
  const int row = kit_.WhereY();
  const int lastColumn = screenCols_;
  // Cursor moves stop at the window's edge.
  const int width = kit_.OutWidth();
  const int height = kit_.OutHeight();
  const bool tall = TallWindow();
  // The last row that to-the-bottom operations reach (the clipping brings
  // the screen's to the window's); in a tall window the rows inserted and
  // removed, and moves down by a count, stop at the picture so far.
  const int lastRow = std::max(screenRows_, height);
  const int lastPictureRow = tall ? std::max(row, PictureBottomSoFar()) : lastRow;
  const int lowestByCount = tall ? std::max(row, PictureBottomSoFar()) : height;
  const Csi command = kCsiMap.command[final];
  // Everything but a colour change, a saved position and the start of a
  // tune moves the cursor or changes cells: a pending wrap is dropped.
  const bool music = command == Csi::DeleteLines && params_[1] == 0 && paramCount_ == 1;
  if (command != Csi::Graphics && command != Csi::SavePosition && !music) wrapPending_ = false;
  switch (command) {
    case Csi::None:
      break;
    case Csi::CursorUp:
      kit_.GotoXY(column, std::max(1, row - ParamOr(1, 1)));
      break;
    case Csi::CursorDown:
      kit_.GotoXY(column, std::min(lowestByCount, row + ParamOr(1, 1)));
      break;
    case Csi::CursorForward:
      kit_.GotoXY(std::min(width, column + ParamOr(1, 1)), row);
      break;
    case Csi::CursorBack:
      kit_.GotoXY(std::max(1, column - ParamOr(1, 1)), row);
      break;
    case Csi::CursorPosition:
      kit_.GotoXY(std::clamp(ParamOr(2, 1), 1, width), std::clamp(ParamOr(1, 1), 1, height));
      break;
    case Csi::EraseDisplay:
      switch (params_[1]) {
        case 0:
          kit_.ClrEol();
          FillRegion(1, row + 1, lastColumn, lastRow, ' ');
          break;
        case 1:  // the cell under the cursor stays
          FillRegion(1, 1, lastColumn, row - 1, ' ');
          FillRegion(1, row, column - 1, row, ' ');
          break;
        case 2:
          kit_.SetTextAttr(attr_);
          kit_.ClrScr();
          PictureCleared();
          break;
        default:
          break;
      }
      break;
    case Csi::EraseLine:
      switch (params_[1]) {
        case 0:
          kit_.ClrEol();
          break;
        case 1:
          FillRegion(1, row, column - 1, row, ' ');
          break;
        case 2:
          FillRegion(1, row, lastColumn, row, ' ');
          break;
        default:
          break;
      }
      break;
    case Csi::InsertLines:
      ScrollRegionDown(1, row, lastColumn, lastPictureRow, ParamOr(1, 1));
      break;
    case Csi::DeleteLines:
      if (music) {  // ESC [M or ESC [0M: ANSI music
        music_.Clear();
        state_ = State::MusicStart;
        break;
      }
      ScrollRegionUp(1, row, lastColumn, lastPictureRow, ParamOr(1, 1));
      break;
    case Csi::DeleteChars:
      DeleteCells(column, row, ParamOr(1, 1));
      break;
    case Csi::InsertChars:
      InsertCells(column, row, ' ', ParamOr(1, 1));
      break;
    case Csi::Graphics:
      SelectGraphicRendition();
      break;
    case Csi::SavePosition:
      savedCol_ = column;
      savedRow_ = row;
      break;
    case Csi::RestorePosition:  // before any save (0, 0) lies outside: no move
      kit_.GotoXY(savedCol_, savedRow_);
      break;
  }
  CursorMoved();
}

// A colour number of an extended colour above 255 names no colour: that
// colour is ignored whole, its numbers with it.
void Interpreter::SelectGraphicRendition() {
  const auto p = [this](int i) { return params_[static_cast<std::size_t>(i)]; };
  constexpr std::uint16_t kLargestColourNumber = 255;
  for (int i = 1; i <= paramCount_; ++i) {
    const std::uint16_t parameter = p(i);
    if (parameter == kExtendedForeground || parameter == kExtendedBackground) {
      const bool background = parameter == kExtendedBackground;
      if (i < paramCount_ && p(i + 1) == kPaletteForm) {
        if (i + 2 > paramCount_) break;  // cut short: ignored
        if (p(i + 2) <= kLargestColourNumber) attr_ = WithColour(attr_, background, kPalette.colour[p(i + 2)]);
        i += 2;
        continue;
      }
      if (i < paramCount_ && p(i + 1) == kRgbForm) {
        if (i + 4 > paramCount_) break;
        if (std::max({p(i + 2), p(i + 3), p(i + 4)}) <= kLargestColourNumber)
          attr_ = WithColour(attr_, background, NearestVgaColour({p(i + 2), p(i + 3), p(i + 4)}));
        i += 4;
        continue;
      }
    }
    attr_ = ApplySgr(attr_, parameter);
  }
  kit_.SetTextAttr(attr_);
}

void Interpreter::StartBlock(std::uint8_t command) {
  for (const BlockEntry& e : kBlockTable) {
    if (e.command != command) continue;
    block_ = e.block;
    remaining_ = e.arguments;
    paramCount_ = 1;
    if (e.insertOff) insert_ = false;
    return;
  }
  assert(false && "a block command without an entry");
  std::abort();
}

void Interpreter::BlockStep(std::uint8_t byte) {
  params_[static_cast<std::size_t>(paramCount_)] = byte;
  if (paramCount_ < kParameterListSize) ++paramCount_;
  if (--remaining_ > 0) return;
  FinishBlock();
}

void Interpreter::FinishBlock() {
  const auto p = [this](int i) { return static_cast<int>(params_[static_cast<std::size_t>(i)]); };
  const int column = kit_.WhereX();
  const int row = kit_.WhereY();
  switch (block_) {
    case BlockCommand::ScrollUp:  // lines, top, left, bottom, right
      wrapPending_ = false;
      ScrollRegionUp(p(3), p(2), p(5), p(4), p(1));
      break;
    case BlockCommand::ScrollDown:
      wrapPending_ = false;
      ScrollRegionDown(p(3), p(2), p(5), p(4), p(1));
      break;
    case BlockCommand::ClearArea:  // attribute, lines, columns
      wrapPending_ = false;
      kit_.SetTextAttr(ArgumentByte(1));
      FillRegion(column, row, column + p(3), row + p(2), ' ');
      break;
    case BlockCommand::InitArea:  // attribute, character, lines, columns
      wrapPending_ = false;
      kit_.SetTextAttr(ArgumentByte(1));
      FillRegion(column, row, column + p(4), row + p(3), ArgumentByte(2));
      // A fill with a character stores it in every row it reaches.
      if (column <= kit_.OutWidth()) NoteStored(std::min(row + p(3), kit_.OutHeight()));
      break;
    case BlockCommand::PatternLength:  // n + 1 pattern bytes and the count follow
      remaining_ = p(1) + 2;
      block_ = BlockCommand::Pattern;
      return;
    case BlockCommand::Pattern: {
      const int last = p(1) + 2;  // pattern bytes 2 .. n + 2
      const int count = p(last + 1);
      for (int n = 0; n < count; ++n)
        for (int i = 2; i <= last; ++i) Output(ArgumentByte(i));
      break;
    }
    case BlockCommand::None:
      assert(false && "a block step without a block command");
      break;
  }
  block_ = BlockCommand::None;
  state_ = State::Text;
}

void Interpreter::CollectMusic(std::uint8_t byte) {
  const auto upper = static_cast<std::uint8_t>((byte >= 'a' && byte <= 'z') ? byte - 'a' + 'A' : byte);
  switch (music_.Collect(upper)) {
    case MusicCollector::Outcome::Collecting:
      break;
    case MusicCollector::Outcome::Text:
      state_ = State::Text;
      break;
    case MusicCollector::Outcome::Escape:
      state_ = State::Escape;
      break;
  }
}

// ---- Screen operations ----

void Interpreter::FillRegion(int left, int top, int right, int bottom, std::uint8_t ch) {
  kit_.Fill(left, top, right, bottom, ch);
}

void Interpreter::ScrollRegionUp(int left, int top, int right, int bottom, int n) {
  kit_.ScrollUp(left, top, right, bottom, n);
}

void Interpreter::ScrollRegionDown(int left, int top, int right, int bottom, int n) {
  kit_.ScrollDown(left, top, right, bottom, n);
}

void Interpreter::InsertCells(int column, int row, std::uint8_t ch, int n) {
  kit_.InsertCells(column, row, n, kit::Cell{ch, kit_.TextAttr()});
}

void Interpreter::DeleteCells(int column, int row, int n) {
  kit_.DeleteCells(column, row, n, kit::Cell{' ', kit_.TextAttr()});
}

}  // namespace canvaro::screenfiles
