#include "screenfiles/interpreter.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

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
    {0x09, 0x09, Action::Tab, State::Text},            // TAB
    {0x0C, 0x0C, Action::FormFeed, State::Text},       // FF
    {0x16, 0x16, Action::None, State::AvatarCommand},  // Avatar command
    {0x19, 0x19, Action::None, State::RepeatChar},     // Avatar repeat
    {0x1B, 0x1B, Action::None, State::Escape},         // ESC
    {0x00, 0xFF, Action::Write, State::Text},
};

constexpr Row kEscapeRows[] = {
    {'[', '[', Action::StartParameters, State::Parameters},
    {0x0C, 0x0C, Action::FormFeed, State::Text},       // FF: the ESC is dropped
    {0x1B, 0x1B, Action::WriteEsc, State::Escape},     // ESC ESC
    {0x19, 0x19, Action::WriteEsc, State::RepeatChar},
    {0x16, 0x16, Action::WriteEsc, State::AvatarCommand},
    {0x00, 0xFF, Action::WriteEscThenByte, State::Text},
};

constexpr Row kParametersRows[] = {
    {0x1B, 0x1B, Action::WriteEscBracket, State::Escape},
    {'0', '9', Action::Digit, State::Parameters},
    {';', ';', Action::NextParameter, State::Parameters},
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

struct Transition {
  Action action;
  State next;
};
using StateTable = std::array<Transition, 256>;

// Expands a state's rows into one entry per byte value. A byte that no row
// names is a broken table: evaluating the throw stops the compilation.
template <std::size_t N>
constexpr StateTable Expand(const Row (&rows)[N]) {
  StateTable table{};
  std::array<bool, 256> named{};
  for (const Row& row : rows) {
    for (int b = row.first; b <= row.last; ++b) {
      if (named[static_cast<std::size_t>(b)]) continue;
      table[static_cast<std::size_t>(b)] = {row.action, row.next};
      named[static_cast<std::size_t>(b)] = true;
    }
  }
  for (bool n : named)
    if (!n) throw "a byte has no row in this state";
  return table;
}

constexpr std::array<StateTable, kInterpreterStates> kTransitions = {
    Expand(kTextRows),           Expand(kEscapeRows),       Expand(kParametersRows),
    Expand(kRepeatCharRows),     Expand(kRepeatCountRows),  Expand(kAvatarCommandRows),
    Expand(kAvatarAttributeRows), Expand(kAvatarRowRows),   Expand(kAvatarColumnRows),
    Expand(kAvatarBlockRows),    Expand(kMusicStartRows),   Expand(kMusicRows),
};
static_assert(static_cast<int>(State::Music) + 1 == kInterpreterStates);

constexpr const Transition& TransitionFor(State state, std::uint8_t byte) {
  return kTransitions[static_cast<std::size_t>(state)][byte];
}

// Bytes the window console stores as characters (all but BEL, BS, LF, CR).
constexpr bool IsConsoleControl(std::uint8_t b) { return b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D; }

// Bytes that, in Text outside insert mode, are simply stored at the cursor.
struct PlainBytes {
  bool plain[256];
};
constexpr PlainBytes MakePlainBytes() {
  PlainBytes p{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    p.plain[b] = TransitionFor(State::Text, byte).action == Action::Write && !IsConsoleControl(byte);
  }
  return p;
}
constexpr PlainBytes kPlain = MakePlainBytes();
static_assert(kPlain.plain[0x41] && !kPlain.plain[0x1B] && !kPlain.plain[0x0A] && kPlain.plain[0x1A]);  // A, ESC, LF, SUB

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
// every action has its final byte in the Parameters state.
constexpr bool CsiTableMatchesFinals() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const bool final = TransitionFor(State::Parameters, byte).action == Action::ControlSequence;
    if (final != (CsiFor(byte) != Csi::None)) return false;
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

enum class Sgr : std::uint8_t { Ignore, Reset, Bright, Underline, Blink, Reverse, Conceal, Foreground, Background };

struct SgrRow {
  std::uint8_t first;
  std::uint8_t last;
  Sgr effect;
};

constexpr SgrRow kSgrRows[] = {
    {0, 0, Sgr::Reset},        {1, 1, Sgr::Bright},      {4, 4, Sgr::Underline},
    {5, 5, Sgr::Blink},        {7, 7, Sgr::Reverse},     {8, 8, Sgr::Conceal},
    {30, 37, Sgr::Foreground}, {40, 47, Sgr::Background},
};

// ANSI colour 0..7 to PC colour.
constexpr std::uint8_t kColourDigits[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What one parameter does to the attribute A: A := (A and keep) or set, or
// the foreground and background change places.
struct SgrStep {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0x00;
  bool reverse = false;
};

constexpr SgrStep StepFor(Sgr effect, int parameter) {
  switch (effect) {
    case Sgr::Ignore:
      return {};
    case Sgr::Reset:
      return {0x00, 0x07, false};
    case Sgr::Bright:
      return {0xFF, 0x08, false};
    case Sgr::Underline:  // shown as a blue foreground on a colour display
      return {0xF8, 0x01, false};
    case Sgr::Blink:
      return {0xFF, 0x80, false};
    case Sgr::Reverse:  // bits 0..2 and 4..6 change places, 3 and 7 stay
      return {0xFF, 0x00, true};
    case Sgr::Conceal:
      return {0x88, 0x00, false};
    case Sgr::Foreground:
      return {0xF8, kColourDigits[parameter - 30], false};
    case Sgr::Background:
      return {0x8F, static_cast<std::uint8_t>(kColourDigits[parameter - 40] << 4), false};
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

constexpr std::uint8_t ApplySgr(std::uint8_t a, std::uint8_t parameter) {
  const SgrStep& step = kSgrTable.step[parameter];
  if (step.reverse) return static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a & 0x70) >> 4));
  return static_cast<std::uint8_t>((a & step.keep) | step.set);
}
static_assert(ApplySgr(ApplySgr(ApplySgr(0x07, 1), 44), 33) == 0x1E);
static_assert(ApplySgr(0x1E, 7) == 0x69);
static_assert(ApplySgr(0x8F, 8) == 0x88 && ApplySgr(0x3C, 4) == 0x39 && ApplySgr(0x3C, 2) == 0x3C);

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
  savedCol_ = 0;
  savedRow_ = 0;
  attr_ = kTextAttributeAfterClear;
  kit_.SetTextAttr(kTextAttributeAfterClear);
  insert_ = false;
  music_.Clear();
  paramCount_ = 1;
  block_ = BlockCommand::None;
  remaining_ = 0;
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
    case State::Parameters:
    case State::MusicStart:
    case State::Music:
      return false;
  }
  return false;
}

void Interpreter::InterpretByte(std::uint8_t byte) {
  const Transition& t = TransitionFor(state_, byte);
  state_ = t.next;
  Perform(t.action, byte);
}

void Interpreter::StartParameters() {
  paramCount_ = 1;
  std::memset(&params_[1], 0, kAnsiParameters);  // a fixed size: two stores
}

void Interpreter::AddDigit(std::uint8_t digit) {
  std::uint8_t& value = params_[static_cast<std::size_t>(paramCount_)];
  value = static_cast<std::uint8_t>(value * 10 + (digit - '0'));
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
constexpr bool Takes(State state, std::uint8_t byte, Action action, State next) {
  const Transition& t = TransitionFor(state, byte);
  return t.action == action && t.next == next;
}
static_assert(Takes(State::Text, kEsc, Action::None, State::Escape));
static_assert(Takes(State::Escape, '[', Action::StartParameters, State::Parameters));
static_assert(Takes(State::Text, 0x16, Action::None, State::AvatarCommand));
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
static_assert(Takes(State::Text, 0x0D, Action::Write, State::Text) && Takes(State::Text, 0x0A, Action::Write, State::Text));

}  // namespace

// The same as InterpretByte for each byte. The shapes most bytes of a
// screen come in are taken in one go: runs of plain characters, CR and LF,
// ESC [ with its digits and separators up to the final byte, the Avatar
// attribute code and the repeat code when their argument bytes are at hand.
// Everything else, and every sequence cut by the end of the run, goes
// byte by byte through the tables.
void Interpreter::Interpret(const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* const end = bytes + count;
  while (p != end) {
    if (state_ == State::Text && !insert_) {
      while (p != end && kPlain.plain[*p]) kit_.PutChar(*p++);
      if (p == end) return;
      const std::uint8_t b = *p;
      if (b == 0x0D || b == 0x0A) {  // CR, LF
        kit_.WriteByte(b);
        ++p;
        continue;
      }
      const std::size_t left = static_cast<std::size_t>(end - p);
      if (b == kEsc && left >= 2 && p[1] == '[') {
        StartParameters();
        state_ = State::Parameters;
        p += 2;
      } else if (b == 0x16 && left >= 3 && p[1] == 0x01) {  // Avatar attribute
        SetAttribute(p[2]);
        p += 3;
        continue;
      } else if (b == 0x19 && left >= 3) {  // Avatar repeat
        params_[1] = p[1];
        WriteRepeated(p[1], p[2]);
        p += 3;
        continue;
      }
    }
    if (state_ == State::Parameters) {
      // The parameter being filled is kept at hand and stored when it ends.
      std::uint8_t value = params_[static_cast<std::size_t>(paramCount_)];
      while (p != end) {
        const Action action = TransitionFor(State::Parameters, *p).action;
        if (action == Action::Digit) {
          value = static_cast<std::uint8_t>(value * 10 + (*p++ - '0'));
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
          ControlSequence(*p++);
        } else {
          InterpretByte(*p++);  // ESC or a byte that drops the sequence
        }
        break;
      }
      if (p == end && state_ == State::Parameters) params_[static_cast<std::size_t>(paramCount_)] = value;
      continue;
    }
    InterpretByte(*p++);
  }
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
      WriteRepeated(params_[1], byte);
      return;
    case Action::SetAttribute:
      SetAttribute(byte);
      return;
    case Action::GoToRowColumn:
      kit_.GotoXY(byte, params_[1]);
      insert_ = false;
      return;
    case Action::Blink:
      attr_ |= 0x80;
      kit_.SetTextAttr(attr_);
      insert_ = false;
      return;
    case Action::Up:
      if (kit_.WhereY() > 1) kit_.GotoXY(kit_.WhereX(), kit_.WhereY() - 1);
      insert_ = false;
      return;
    case Action::Down:
      kit_.GotoXY(kit_.WhereX(), kit_.WhereY() + 1);
      insert_ = false;
      return;
    case Action::Left:
      if (kit_.WhereX() > 1) kit_.GotoXY(kit_.WhereX() - 1, kit_.WhereY());
      insert_ = false;
      return;
    case Action::Right:
      kit_.GotoXY(kit_.WhereX() + 1, kit_.WhereY());
      insert_ = false;
      return;
    case Action::ClearToEndOfRow:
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
      DeleteCells(kit_.WhereX(), kit_.WhereY(), 1);
      insert_ = false;
      return;
    case Action::BlockStep:
      BlockStep(byte);
      return;
    case Action::CollectMusic:
      CollectMusic(byte);
      return;
  }
  assert(false && "an action without a case");
  std::abort();
}

void Interpreter::Write(std::uint8_t byte) {
  if (insert_) InsertCells(kit_.WhereX(), kit_.WhereY(), byte, 1);
  kit_.WriteByte(byte);
}

void Interpreter::WriteRepeated(std::uint8_t byte, int count) {
  if (!insert_ && !IsConsoleControl(byte)) {
    for (int i = 0; i < count; ++i) kit_.PutChar(byte);
    return;
  }
  for (int i = 0; i < count; ++i) Write(byte);
}

void Interpreter::FormFeed() {
  state_ = State::Text;
  attr_ = kTextAttributeAfterClear;
  kit_.SetTextAttr(kTextAttributeAfterClear);
  kit_.ClrScr();
  insert_ = false;
}

// Tab stops lie at columns 8, 16, ..., 72; from column 72 on a TAB starts a
// new line.
void Interpreter::Tab() {
  const int column = kit_.WhereX();
  if (column >= 72) {
    kit_.WriteByte(0x0D);
    kit_.WriteByte(0x0A);
    return;
  }
  kit_.GotoXY((column / 8 + 1) * 8, kit_.WhereY());
}

void Interpreter::ControlSequence(std::uint8_t final) {
  const int column = kit_.WhereX();
  const int row = kit_.WhereY();
  const int lastColumn = screenCols_;
  const int lastRow = screenRows_;
  switch (kCsiMap.command[final]) {
    case Csi::None:
      break;
    case Csi::CursorUp:
      if (const int target = row - ParamOr(1, 1); target >= 1) kit_.GotoXY(column, target);
      break;
    case Csi::CursorDown:
      kit_.GotoXY(column, row + ParamOr(1, 1));
      break;
    case Csi::CursorForward:
      kit_.GotoXY(column + ParamOr(1, 1), row);
      break;
    case Csi::CursorBack:
      if (const int target = column - ParamOr(1, 1); target >= 1) kit_.GotoXY(target, row);
      break;
    case Csi::CursorPosition:
      kit_.GotoXY(ParamOr(2, 1), ParamOr(1, 1));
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
      ScrollRegionDown(1, row, lastColumn, lastRow, ParamOr(1, 1));
      break;
    case Csi::DeleteLines:
      if (params_[1] == 0 && paramCount_ == 1) {  // ESC [M or ESC [0M: ANSI music
        music_.Clear();
        state_ = State::MusicStart;
        break;
      }
      ScrollRegionUp(1, row, lastColumn, lastRow, ParamOr(1, 1));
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
}

void Interpreter::SelectGraphicRendition() {
  for (int i = 1; i <= paramCount_; ++i) attr_ = ApplySgr(attr_, params_[static_cast<std::size_t>(i)]);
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
      ScrollRegionUp(p(3), p(2), p(5), p(4), p(1));
      break;
    case BlockCommand::ScrollDown:
      ScrollRegionDown(p(3), p(2), p(5), p(4), p(1));
      break;
    case BlockCommand::ClearArea:  // attribute, lines, columns
      kit_.SetTextAttr(params_[1]);
      FillRegion(column, row, column + p(3), row + p(2), ' ');
      break;
    case BlockCommand::InitArea:  // attribute, character, lines, columns
      kit_.SetTextAttr(params_[1]);
      FillRegion(column, row, column + p(4), row + p(3), params_[2]);
      break;
    case BlockCommand::PatternLength:  // n + 1 pattern bytes and the count follow
      remaining_ = p(1) + 2;
      block_ = BlockCommand::Pattern;
      return;
    case BlockCommand::Pattern: {
      const int last = p(1) + 2;  // pattern bytes 2 .. n + 2
      const int count = p(last + 1);
      for (int n = 0; n < count; ++n)
        for (int i = 2; i <= last; ++i) kit_.WriteByte(params_[static_cast<std::size_t>(i)]);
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
  const int width = kit_.OutWidth();
  if (column < 1 || column > width || row < 1 || row > kit_.OutHeight()) return;
  n = std::min(n, width - column + 1);
  for (int c = width; c >= column + n; --c) kit_.PutOutCell(c, row, kit_.OutCell(c - n, row));
  const kit::Cell cell{ch, kit_.TextAttr()};
  for (int c = column; c < column + n; ++c) kit_.PutOutCell(c, row, cell);
}

void Interpreter::DeleteCells(int column, int row, int n) {
  const int width = kit_.OutWidth();
  if (column < 1 || column > width || row < 1 || row > kit_.OutHeight()) return;
  n = std::min(n, width - column + 1);
  for (int c = column; c + n <= width; ++c) kit_.PutOutCell(c, row, kit_.OutCell(c + n, row));
  const kit::Cell blank{' ', kit_.TextAttr()};
  for (int c = width - n + 1; c <= width; ++c) kit_.PutOutCell(c, row, blank);
}

}  // namespace canvaro::screenfiles
