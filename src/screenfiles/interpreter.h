#pragma once
// The screen interpreter: executes a stream of bytes the way a bulletin
// board caller's terminal would (plain text, ANSI control sequences, ANSI
// music, and Avatar codes when the bytes are read as an Avatar file),
// writing into the current window of the kit through its console and cell
// operations.
//
// It is a state machine over single bytes, with no look-ahead and no buffer
// of the input: every byte changes the state, is written, or is consumed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "screenfiles/line_speed.h"
#include "screenfiles/music.h"

namespace canvaro::kit {
class Kit;
}
namespace canvaro::platform {
class Speaker;
}

namespace canvaro::screenfiles {

// The interpreter's states (the transition tables in interpreter.cpp hold
// one table per state, in this order).
enum class InterpreterState : std::uint8_t {
  Text,
  Escape,
  SequenceStart,  // the first byte after ESC [
  Parameters,
  RepeatChar,
  RepeatCount,
  AvatarCommand,
  AvatarAttribute,
  AvatarRow,
  AvatarColumn,
  AvatarBlock,
  MusicStart,
  Music,
  SkipSequence,  // a sequence with a private marker or intermediate bytes
};
inline constexpr int kInterpreterStates = 14;

// What a byte does in a state (defined with the transition tables).
enum class InterpreterAction : std::uint8_t;

// The multi-byte Avatar command collecting its argument bytes.
enum class BlockCommand : std::uint8_t {
  None = 0,
  ScrollUp = 1,
  ScrollDown = 2,
  ClearArea = 3,
  InitArea = 4,
  PatternLength = 5,
  Pattern = 6,
};

// ANSI sequences keep 10 parameters.
inline constexpr int kAnsiParameters = 10;

// A picture is never shorter than one screen's edit area: the bottom of a
// picture so far, which relative moves down stop at, is at least this row.
inline constexpr int kLeastPictureRows = 23;
// The parameter list holds the longest Avatar pattern whole: its length
// byte, 256 pattern bytes and the repeat count.
inline constexpr int kParameterListSize = 1 + 256 + 1;

// How a file's bytes are read. In an Avatar file the Avatar codes act; in
// every other file (ANSI, plain text) the bytes 0x16 and 0x19, alone or
// after ESC, are characters like any other, as an ANSI terminal shows them.
// ANSI sequences, ANSI music and the loader's byte rules act in both.
enum class ScreenReading : std::uint8_t { Ansi = 0, Avatar = 1 };
inline constexpr int kScreenReadings = 2;

// What the loader keeps about the file being read while it hands its bytes
// over: how the file ends its lines (decided at its first line end) and
// the byte before the bytes of the next run; and whether an LF on the
// window's last row scrolls it, as on a caller's terminal, instead of being
// dropped, as the editor's load drops it.
struct LoadedLineEnds {
  enum class Kind : std::uint8_t { Undecided, CrLf, BareLf };
  Kind kind = Kind::Undecided;
  std::uint8_t lastByte = 0;  // 0 before the first byte: not a CR
  bool lastRowLfScrolls = false;
};

// What a load asks of its surroundings while a tune plays (see
// MusicPlayer::PlayMusic).
using MusicBreak = MusicPlayer::Break;

class Interpreter {
 public:
  // The record lives for the whole program run; construction is the reset
  // at program start (ResetInterpreter). The screen size for whole-width and
  // to-the-bottom operations is taken from the kit here.
  Interpreter(kit::Kit& kit, platform::Speaker& speaker);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Puts the record into its start-up state (reading Avatar codes).
  void ResetInterpreter();
  // The bytes that follow are read as this kind of file. A file that is not
  // read as Avatar starts with any Avatar command an earlier file left open
  // ended (state Text) and Avatar insert mode off; everything else of the
  // record carries over as it is.
  void SetReading(ScreenReading reading);
  ScreenReading Reading() const { return reading_; }
  // Executes one byte (in the reading set last).
  void InterpretByte(std::uint8_t byte);
  // Executes a run of bytes (the same as InterpretByte for each, faster).
  void Interpret(const std::uint8_t* bytes, std::size_t count);
  // Executes the next bytes of a loaded file under the loader's rules.
  // Outside the argument bytes of a repeat or Avatar code: an LF with the
  // cursor on the window's last row is dropped (unless the line ends say it
  // scrolls); a backquote is read as ESC;
  // in a file whose first line end is a bare LF (no CR before it) every
  // bare LF is read as CR then LF. Argument bytes go through unchanged (an
  // attribute 0x0A is bright green on black, a repeat count of ten is
  // 0x0A, attribute 0x60 is black on brown).
  void InterpretLoaded(const std::uint8_t* bytes, std::size_t count, LoadedLineEnds& lineEnds);

  // The start of a load, after the window was cleared: no wrap is pending,
  // no iCE sequence has been seen, and tunes play again.
  void BeginLoad();
  // While a break is set (during a load), the picture is shown before each
  // piece of a tune plays, and a key press ends every tune until the next
  // BeginLoad. Without one, tunes play whole.
  void SetMusicBreak(MusicBreak* musicBreak) { music_.Player().SetBreak(musicBreak); }
  // True when the last cell of the window was written and the wrap (the
  // scroll, and column 1 of the last row) waits for the next character.
  bool WrapPending() const { return wrapPending_; }
  // The iCE state the bytes set last since BeginLoad (ESC [?33h on,
  // ESC [?33l off), or nothing.
  std::optional<bool> IceColoursSet() const { return iceSet_; }
  // The line speed the last DECSCS sequence (ESC [ Ps1 ; Ps2 * r) asked for
  // since the last call, or nothing; the sequence changes nothing else.
  std::optional<LineSpeed> TakeLineSpeed() { return std::exchange(lineSpeed_, std::nullopt); }

  // A window taller than the screen is a picture that grows as bytes are
  // stored in it, as a load's window of 999 rows: it never scrolls. On its
  // last row, after a line feed there or a character past its last cell,
  // characters are dropped until the cursor moves above that row; moves
  // down by a count (ESC [ n B, the Avatar move down) stop at the bottom
  // of the picture so far, and so do the rows ESC [ L and ESC [ M insert
  // and remove; ESC [ 2J and FF start the picture again. In a window of the
  // screen's size or less everything is as a terminal of that size does.
  bool TallWindow() const;
  // The lowest row a character has been stored in since BeginLoad or the
  // last clear of the window (by a written byte, a repeat or an Avatar fill
  // with a character; erases and attribute fills do not count); 0 for none.
  int LowestStoredRow() const { return storedBottom_; }
  // The bottom of the picture so far: the larger of kLeastPictureRows and
  // LowestStoredRow, within the window.
  int PictureBottomSoFar() const;
  // Characters were dropped on the last row of a tall window since
  // BeginLoad.
  bool DroppedPastLastRow() const { return droppedAny_; }

  InterpreterState State() const { return state_; }
  // True while the interpreter is collecting the argument bytes of a repeat
  // or an Avatar code: the next byte is an argument, whatever its value.
  bool CollectingArguments() const;
  std::uint8_t InterpreterAttribute() const { return attr_; }
  bool InsertMode() const { return insert_; }
  int SavedColumn() const { return savedCol_; }
  int SavedRow() const { return savedRow_; }
  // The columns and rows of the screen that whole-width and to-the-bottom
  // operations reach (before the clipping to the window).
  int ScreenColumns() const { return screenCols_; }
  int ScreenRows() const { return screenRows_; }
  MusicPlayer& Player() { return music_.Player(); }
  std::size_t MusicBuffered() const { return music_.Buffered(); }

 private:
  template <bool kLoaded, ScreenReading kReading>
  void Run(const std::uint8_t* bytes, std::size_t count, LoadedLineEnds* lineEnds);
  // One byte of a loaded file through the loader's rules; `at` points into
  // the run that starts at `first`.
  void LoadedByte(const std::uint8_t* at, const std::uint8_t* first, LoadedLineEnds& lineEnds);
  // The loader's rules for an LF outside argument bytes: a bare one in a
  // file of bare line ends first returns the carriage; false when the LF
  // is dropped (on the window's last row).
  bool LoadedLineFeed(const std::uint8_t* at, const std::uint8_t* first, LoadedLineEnds& lineEnds);
  void Perform(InterpreterAction action, std::uint8_t byte);
  void StartParameters();
  void AddDigit(std::uint8_t digit);
  void NextParameter();
  void SetAttribute(std::uint8_t attr);
  // Writes a byte at the cursor, inserting a cell first in insert mode.
  void Write(std::uint8_t byte);
  // Writes a byte through the window console, with the wrap at the
  // window's last cell deferred to the next character.
  void Output(std::uint8_t byte);
  // Stores characters at the cursor (no control bytes) with that wrap.
  void PutRun(const std::uint8_t* bytes, std::size_t count);
  void PutRunWrapping(const std::uint8_t* bytes, std::size_t count);
  std::size_t CellsBeforeLast() const;
  template <bool kLoaded, ScreenReading kReading>
  const std::uint8_t* RowRun(const std::uint8_t* p, const std::uint8_t* end);
  // An ESC [ sequence's parameters read in one pass (ReadParameters).
  struct WholeParameters {
    const std::uint8_t* after = nullptr;  // past the byte that ends them; nullptr: not at hand
    std::uint8_t final = 0;               // that byte
    std::uint8_t attr = 0;                // the attribute after them as a colour change
    bool extended = false;                // an extended colour is among them
    int count = 0;
  };
  WholeParameters ReadParameters(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* WholeSequence(const std::uint8_t* p, const std::uint8_t* end);
  void Put(std::uint8_t byte);
  void ResolveWrap();
  // A line feed: one row down, or on the last row a scroll of the window
  // (of a tall one: characters dropped from then on).
  void LineFeed();
  // Whether characters are dropped now; a character dropped is told.
  bool Dropping() {
    if (!dropping_) return false;
    droppedAny_ = true;
    return true;
  }
  // After a move of the cursor: above a tall window's last row characters
  // are stored again.
  void CursorMoved();
  // A character was stored on the row, or just before the cursor.
  void NoteStored(int row) { storedBottom_ = std::max(storedBottom_, row); }
  void NoteStoredBeforeCursor();
  // The window was cleared: the picture starts again.
  void PictureCleared() {
    storedBottom_ = 0;
    dropping_ = false;
  }
  void SkippedParameter(std::uint8_t byte);
  void PrivateSequence(std::uint8_t final);
  void WriteRepeated(std::uint8_t byte, int count);
  void FormFeed();
  void Tab();
  void ControlSequence(std::uint8_t final);
  void SelectGraphicRendition();
  void StartBlock(std::uint8_t command);
  void BlockStep(std::uint8_t byte);
  void FinishBlock();
  void CollectMusic(std::uint8_t byte);
  // A parameter (from 1), with 0 read as the default.
  int ParamOr(int index, int defaultValue) const;
  // An argument byte of an Avatar code or a repeat, stored as parameter
  // `index`.
  std::uint8_t ArgumentByte(int index) const { return static_cast<std::uint8_t>(params_[static_cast<std::size_t>(index)]); }

  // Screen operations on the current window (coordinates window-relative,
  // rectangles cut to the window, nothing when nothing is left).
  void FillRegion(int left, int top, int right, int bottom, std::uint8_t ch);
  void ScrollRegionUp(int left, int top, int right, int bottom, int n);
  void ScrollRegionDown(int left, int top, int right, int bottom, int n);
  // n cells at (column, row) of the character, pushing the rest right.
  void InsertCells(int column, int row, std::uint8_t ch, int n);
  // n cells at (column, row) taken out, the rest moving left.
  void DeleteCells(int column, int row, int n);

  kit::Kit& kit_;
  MusicCollector music_;
  InterpreterState state_ = InterpreterState::Text;
  ScreenReading reading_ = ScreenReading::Avatar;
  std::uint8_t attr_ = 3;
  // Index 1..; sequence numbers up to 9999, Avatar argument bytes.
  std::array<std::uint16_t, kParameterListSize + 1> params_{};
  int paramCount_ = 1;
  int savedCol_ = 0;
  int savedRow_ = 0;
  bool insert_ = false;
  bool wrapPending_ = false;
  int storedBottom_ = 0;
  bool runStored_ = false;  // RowRun stored a character
  bool dropping_ = false;
  bool droppedAny_ = false;
  std::uint8_t privateMarker_ = 0;  // "?", "=", ">" or "<"; 0 for none
  // The intermediate byte of the sequence being read (0x20..0x2F), 0 for
  // none, kSeveralIntermediates for more than one or for a sequence that is
  // out of order (a parameter byte after an intermediate one); such a
  // sequence does nothing.
  std::uint8_t intermediate_ = 0;
  static constexpr std::uint8_t kSeveralIntermediates = 0xFF;
  std::optional<bool> iceSet_;
  std::optional<LineSpeed> lineSpeed_;
  BlockCommand block_ = BlockCommand::None;
  int remaining_ = 0;
  int screenCols_ = 80;
  int screenRows_ = 25;
};

}  // namespace canvaro::screenfiles
