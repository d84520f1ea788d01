// Every screen read a second way, independently of the interpreter: a
// terminal of today (libvterm) is sent the file's bytes, and is told
// otherwise only where a caller's terminal of the board differs from it on
// purpose. The editor's load must give the same picture, every cell of
// every row (character and attribute), the same rows and the attribute
// left in force; the caller's screen of a play must give the same 80 x 25
// screen and cursor.
//
// Where the two terminals differ, the reading says so to libvterm in its
// own terms:
// - a character written in column 80 moves the cursor to column 1 of the
//   next row at once (a line end after it starts another row), except in
//   the screen's last cell, where the wrap waits for the next character as
//   on a terminal of today; in a picture taller than the screen that
//   character is dropped, as is every character after an LF on its last
//   row, until the cursor moves above it (a picture never scrolls);
// - colours are the PC's: the interpreter starts in attribute 3, SGR sets
//   bits of one attribute byte (4 is a blue foreground, 7 swaps the colours
//   keeping intensity and blink, 8 leaves only them), sent as indexed
//   colours, blink as blink;
// - ESC [2J and FF (in attribute 3) clear the screen and put the cursor
//   home; ESC [1J and ESC [1K leave the cell under the cursor;
// - a move down by a count, and the rows ESC [L and ESC [M move, stop at
//   the bottom of the picture so far (the larger of row 23 and the lowest
//   row a character was stored in);
// - ESC [s and ESC [u keep the position only; a TAB goes to the next of
//   the stops 8, 16, ..., 72, and from column 72 on starts a new line;
// - every byte that is not BEL, BS, TAB, LF, FF, CR or ESC is a character
//   (0x16 and 0x19 too, unless the file is an Avatar file), control
//   characters shown as their glyphs; sequences the interpreter does not
//   act on do nothing, and an ESC that starts none shows as a character;
// - ANSI music (ESC [M or ESC [0M up to its end) is not drawn;
// - the loader's byte rules: the SAUCE record, its comments and the 0x1A
//   before them are not drawn, nor a lone last 0x1A; a backquote is ESC;
//   a file whose first line end is a bare LF has CR LF for each.
// Characters are sent as private-use code points (U+E000 plus the byte),
// so that the cell read back is the byte itself.
//
// An Avatar file is read with the codes real ones use: the attribute, the
// blink, the moves, clear to the end of the row and the repeat; a screen
// with any other Avatar code is not compared (one line says so). A binary
// screen (.BIN, or a record saying binary text of 80 columns) is no stream
// for a terminal: its load is compared with its bytes, cell by cell.

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/load.h"
#include "core/editor.h"
#include "corpus_files.h"
#include "screenfiles/caller_kit.h"
#include "screenfiles/caller_screen.h"
#include "screenfiles/load.h"
#include "support/editor_harness.h"

namespace canvaro::screenfiles {
namespace {

constexpr int kColumns = 80;
constexpr int kTallRows = 999;
constexpr int kCallerRows = 25;
constexpr int kLeastRows = 23;
constexpr std::uint8_t kStartAttribute = 0x03;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The end of a file, read by its own rules: the record is the last 128
// bytes when they begin with "SAUCE00"; its comment block, when "COMNT"
// stands where the record's count puts it; one 0x1A before them; a lone
// last 0x1A without a record.
struct FileParts {
  std::vector<std::uint8_t> picture;
  std::optional<std::array<std::uint8_t, 128>> record;
  bool endMark = false;  // a 0x1A was taken as the end of the picture
  int RecordRows() const {
    if (!record || (*record)[94] != 1) return 0;  // character data only
    return (*record)[98] | (*record)[99] << 8;
  }
  bool RecordIce() const { return record && ((*record)[105] & 1) != 0; }
  // Binary text of 80 columns, which the editor reads straight into cells.
  bool BinaryRecord() const { return record && (*record)[94] == 5 && (*record)[95] == 40; }
  // The bytes of a binary screen's rows: the picture, and the 0x1A taken
  // as its end when that completes a row (it is a row's last attribute).
  std::vector<std::uint8_t> BinaryRows() const {
    std::vector<std::uint8_t> rows = picture;
    if (endMark && rows.size() % 160 != 0 && (rows.size() + 1) % 160 == 0) rows.push_back(0x1A);
    return rows;
  }
  // Whether the editor reads the file straight into cells: its record says
  // binary text of 80 columns, or its name ends in .BIN; and its rows are
  // whole ones of 160 bytes, at most 999.
  bool BinaryScreen(const std::string& name) const {
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const std::size_t size = BinaryRows().size();
    return (BinaryRecord() || ext == ".BIN") && size % 160 == 0 && size / 160 <= 999;
  }
};

FileParts SplitFile(std::vector<std::uint8_t> bytes) {
  FileParts parts;
  std::size_t end = bytes.size();
  const std::string sauce = "SAUCE00";
  if (end >= 128 && std::equal(sauce.begin(), sauce.end(), bytes.end() - 128)) {
    parts.record.emplace();
    std::copy(bytes.end() - 128, bytes.end(), parts.record->begin());
    end -= 128;
    const std::size_t comments = (*parts.record)[104];
    const std::string comnt = "COMNT";
    const std::size_t block = 5 + 64 * comments;
    if (comments > 0 && end >= block &&
        std::equal(comnt.begin(), comnt.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end - block)))
      end -= block;
  }
  if (end > 0 && bytes[end - 1] == 0x1A) {
    --end;
    parts.endMark = true;
  }
  bytes.resize(end);
  parts.picture = std::move(bytes);
  return parts;
}

// ANSI colour numbers of the PC colours (the mapping is its own inverse).
constexpr std::array<int, 8> kAnsi{0, 4, 2, 6, 1, 5, 3, 7};

class TerminalReading {
 public:
  // A caller's screen of 25 rows scrolls; a picture of 999 rows does not.
  TerminalReading(int rows, bool avatar) : rows_(rows), tall_(rows > kCallerRows), avatar_(avatar) {
    vt_ = vterm_new(rows, kColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    ClearScreen();
  }
  ~TerminalReading() { vterm_free(vt_); }
  TerminalReading(const TerminalReading&) = delete;
  TerminalReading& operator=(const TerminalReading&) = delete;

  void Read(const std::vector<std::uint8_t>& picture) {
    std::uint8_t before = 0;
    for (const std::uint8_t byte : picture) {
      LoadedByte(byte, before);
      before = byte;
    }
  }

  // What the terminal holds at a cell: the byte and the PC attribute.
  std::pair<std::uint8_t, std::uint8_t> Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    const std::uint32_t ch = cell.chars[0];
    const std::uint8_t byte = ch >= 0xE000 && ch <= 0xE0FF ? static_cast<std::uint8_t>(ch - 0xE000) : ' ';
    return {byte, static_cast<std::uint8_t>(PcColour(cell.fg, 15) | PcColour(cell.bg, 7) << 4 |
                                             (cell.attrs.blink ? 0x80 : 0))};
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }
  std::uint8_t TextAttribute() const { return text_; }
  int LowestStoredRow() const { return stored_; }
  std::optional<bool> IceSet() const { return ice_; }
  // Why the screen cannot be compared, or empty.
  const std::string& NotRead() const { return notRead_; }

 private:
  enum class State { Text, Escape, Start, Parameters, Skip, RepeatChar, RepeatCount, Command, Attribute, Row, Column, MusicStart, Music };

  static int PcColour(const VTermColor& c, int largest) {
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > largest) return 0;
    return kAnsi[c.indexed.idx & 7] | (c.indexed.idx & 8);
  }

  void Send(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Csi(const std::string& body) { Send("\x1b[" + body); }
  void Goto(int col, int row) { Csi(std::to_string(row) + ";" + std::to_string(col) + "H"); }
  int Col() const { return Cursor().col; }
  int Row() const { return Cursor().row; }
  void Pen() {
    const int fg = kAnsi[text_ & 7] | (text_ & 8);
    const int bg = kAnsi[(text_ >> 4) & 7];
    Csi("0;38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg) + ((text_ & 0x80) != 0 ? ";5m" : "m"));
  }
  void ClearScreen() {
    Pen();
    Csi("2J");
    Goto(1, 1);
    stored_ = 0;
    dropping_ = false;
  }
  int BottomSoFar() const { return std::min(rows_, std::max(kLeastRows, stored_)); }
  // The wrap that waits in the screen's last cell goes: the terminal is
  // told by a move to where the cursor is.
  void DropWrap() {
    if (!pending_) return;
    pending_ = false;
    Goto(Col(), Row());
  }
  void Moved() {
    if (dropping_ && Row() < rows_) dropping_ = false;
  }

  // ---- The loader's byte rules ----
  bool CollectingArguments() const {
    return state_ == State::RepeatChar || state_ == State::RepeatCount || state_ == State::Command ||
           state_ == State::Attribute || state_ == State::Row || state_ == State::Column;
  }
  void LoadedByte(std::uint8_t byte, std::uint8_t before) {
    if (!CollectingArguments()) {
      if (byte == '\n') {
        const bool bare = before != '\r';
        if (lineEnds_ == 0) lineEnds_ = bare ? 2 : 1;
        if (bare && lineEnds_ == 2) Byte('\r');
        if (tall_ && Row() == rows_) {
          dropping_ = true;
          return;
        }
      } else if (byte == '`') {
        byte = 0x1B;
      }
    }
    Byte(byte);
  }

  // ---- Writing ----
  void Write(std::uint8_t byte) {
    switch (byte) {
      case 0x07:
        return;
      case 0x08:
        DropWrap();
        Send("\b");
        return;
      case 0x0A:
        DropWrap();
        LineFeed();
        return;
      case 0x0D:
        DropWrap();
        Send("\r");
        return;
      default:
        Put(byte);
    }
  }
  void LineFeed() {
    if (tall_ && Row() == rows_) {
      dropping_ = true;
      return;
    }
    Send("\n");
  }
  void Put(std::uint8_t byte) {
    if (pending_ && tall_) {
      pending_ = false;
      dropping_ = true;
    }
    if (dropping_) return;
    // On a caller's screen the terminal itself wraps from the last cell,
    // scrolling, and writes in column 1.
    const bool wrapped = pending_;
    pending_ = false;
    const int col = wrapped ? 1 : Col();
    const int row = Row();
    const char32_t code = 0xE000 + byte;
    Send(std::string{static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (code & 0x3F))});
    stored_ = std::max(stored_, row);
    if (col < kColumns) return;
    if (row == rows_)
      pending_ = true;
    else
      Send("\r\n");
  }

  // ---- The states ----
  void Byte(std::uint8_t b) {
    switch (state_) {
      case State::Text:
        if (b == 0x09) return Tab();
        if (b == 0x0C) return FormFeed();
        if (b == 0x1B) {
          state_ = State::Escape;
          return;
        }
        if (avatar_ && b == 0x16) {
          state_ = State::Command;
          return;
        }
        if (avatar_ && b == 0x19) {
          state_ = State::RepeatChar;
          return;
        }
        return Write(b);
      case State::Escape:
        if (b == '[') {
          params_.fill(0);
          count_ = 1;
          marker_ = 0;
          intermediate_ = 0;
          state_ = State::Start;
          return;
        }
        if (b == 0x0C) {
          state_ = State::Text;
          return FormFeed();
        }
        Write(0x1B);
        if (b == 0x1B) return;
        if (avatar_ && (b == 0x16 || b == 0x19)) {
          state_ = b == 0x16 ? State::Command : State::RepeatChar;
          return;
        }
        state_ = State::Text;
        return Write(b);
      case State::Start:
        if (b >= '<' && b <= '?') {
          marker_ = b;
          state_ = State::Skip;
          return;
        }
        state_ = State::Parameters;
        [[fallthrough]];
      case State::Parameters:
        return Parameter(b);
      case State::Skip:
        return Skipped(b);
      case State::RepeatChar:
        params_[1] = b;
        state_ = State::RepeatCount;
        return;
      case State::RepeatCount:
        state_ = State::Text;
        for (int i = 0; i < b; ++i) Write(static_cast<std::uint8_t>(params_[1]));
        return;
      case State::Command:
        return AvatarCommand(b);
      case State::Attribute:
        text_ = attr_ = b;
        Pen();
        state_ = State::Text;
        return;
      case State::Row:
        params_[1] = b;
        state_ = State::Column;
        return;
      case State::Column:
        state_ = State::Text;
        DropWrap();
        if (b >= 1 && b <= kColumns && params_[1] >= 1 && params_[1] <= rows_) Goto(b, params_[1]);
        Moved();
        return;
      case State::MusicStart:
        state_ = State::Music;
        if (b == 'F' || b == 'B') return;
        [[fallthrough]];
      case State::Music:
        return Music(b);
    }
  }

  void Tab() {
    DropWrap();
    const int col = Col();
    if (col >= 72) {
      Send("\r");
      LineFeed();
      return;
    }
    Goto((col / 8 + 1) * 8, Row());
  }
  void FormFeed() {
    pending_ = false;
    text_ = attr_ = kStartAttribute;
    ClearScreen();
  }
  void Music(std::uint8_t b) {
    if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    if (b == 0x1B) {
      state_ = State::Escape;
      return;
    }
    static const std::string kAlphabet = " #+-.0123456789<>ABCDEFGLNOPST\r\n";
    if (b == 0 || kAlphabet.find(static_cast<char>(b)) == std::string::npos) state_ = State::Text;
  }

  void Parameter(std::uint8_t b) {
    if (b == 0x1B) {
      Write(0x1B);
      Write('[');
      state_ = State::Escape;
      return;
    }
    if (b >= '0' && b <= '9') {
      int& value = params_[static_cast<std::size_t>(count_)];
      value = std::min(9999, value * 10 + (b - '0'));
      return;
    }
    if (b == ';') {
      count_ = std::min(count_ + 1, 10);
      return;
    }
    if (b >= 0x20 && b <= 0x2F) {
      intermediate_ = b;
      state_ = State::Skip;
      return;
    }
    state_ = State::Text;
    static const std::string kFinals = "@ABCDHJKLMPfmsu";
    if (kFinals.find(static_cast<char>(b)) != std::string::npos) Sequence(b);
  }
  void Skipped(std::uint8_t b) {
    if (b == 0x1B) {
      Write(0x1B);
      Write('[');
      state_ = State::Escape;
      return;
    }
    if (b >= 0x20 && b <= 0x2F) {
      intermediate_ = intermediate_ == 0 ? b : 0xFF;
      return;
    }
    if (b >= 0x30 && b <= 0x3F) {
      if (intermediate_ != 0)
        intermediate_ = 0xFF;
      else if (b >= '0' && b <= '9')
        params_[static_cast<std::size_t>(count_)] = std::min(9999, params_[static_cast<std::size_t>(count_)] * 10 + (b - '0'));
      else if (b == ';')
        count_ = std::min(count_ + 1, 10);
      return;
    }
    state_ = State::Text;
    if (b < 0x40 || b > 0x7E) return;
    if (marker_ == '?' && intermediate_ == 0 && (b == 'h' || b == 'l'))
      for (int i = 1; i <= count_; ++i)
        if (params_[static_cast<std::size_t>(i)] == 33) ice_ = b == 'h';
  }

  int P(int i, int otherwise) const {
    const int value = params_[static_cast<std::size_t>(i)];
    return value == 0 ? otherwise : value;
  }
  // Rows row..bottom, n of them in or out at the cursor's row.
  void MoveRows(char final, int n) {
    const int col = Col();
    const int row = Row();
    const int bottom = tall_ ? std::max(row, BottomSoFar()) : rows_;
    if (bottom == row) {
      Csi("2K");
    } else {
      Csi(std::to_string(row) + ";" + std::to_string(bottom) + "r");
      Goto(col, row);
      Csi(std::to_string(n) + final);
      Csi("r");
    }
    Goto(col, row);
  }
  void Sequence(std::uint8_t final) {
    const bool music = final == 'M' && params_[1] == 0 && count_ == 1;
    if (final != 'm' && final != 's' && !music) DropWrap();
    const int col = Col();
    const int row = Row();
    switch (final) {
      case 'A':
        Csi(std::to_string(P(1, 1)) + "A");
        break;
      case 'B':
        Goto(col, std::min(tall_ ? std::max(row, BottomSoFar()) : rows_, row + P(1, 1)));
        break;
      case 'C':
        Csi(std::to_string(P(1, 1)) + "C");
        break;
      case 'D':
        Csi(std::to_string(P(1, 1)) + "D");
        break;
      case 'H':
      case 'f':
        Csi(std::to_string(P(1, 1)) + ";" + std::to_string(P(2, 1)) + "H");
        break;
      case 'J':
        if (params_[1] == 0) {
          Csi("0J");
        } else if (params_[1] == 1) {
          if (col > 1) {
            Goto(col - 1, row);
            Csi("1J");
          } else if (row > 1) {
            Goto(kColumns, row - 1);
            Csi("1J");
          }
          Goto(col, row);
        } else if (params_[1] == 2) {
          text_ = attr_;
          ClearScreen();
        }
        break;
      case 'K':
        if (params_[1] == 0) {
          Csi("0K");
        } else if (params_[1] == 1 && col > 1) {
          Goto(col - 1, row);
          Csi("1K");
          Goto(col, row);
        } else if (params_[1] == 2) {
          Csi("2K");
        }
        break;
      case 'L':
        MoveRows('L', P(1, 1));
        break;
      case 'M':
        if (music) {
          state_ = State::MusicStart;
          break;
        }
        MoveRows('M', P(1, 1));
        break;
      case 'P':
        Csi(std::to_string(P(1, 1)) + "P");
        break;
      case '@':
        Csi(std::to_string(P(1, 1)) + "@");
        break;
      case 'm':
        Graphics();
        break;
      case 's':
        saved_ = {row, col};
        break;
      case 'u':
        if (saved_.row > 0) Goto(saved_.col, saved_.row);
        break;
      default:
        break;
    }
    Moved();
  }
  void Graphics() {
    for (int i = 1; i <= count_; ++i) {
      const int p = params_[static_cast<std::size_t>(i)];
      if (p == 38 || p == 48) {
        notRead_ = "an extended colour";
        break;
      }
      if (p == 0) attr_ = 0x07;
      if (p == 1) attr_ |= 0x08;
      if (p == 4) attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | 0x01);
      if (p == 5) attr_ |= 0x80;
      if (p == 7) attr_ = static_cast<std::uint8_t>((attr_ & 0x88) | (attr_ & 0x07) << 4 | (attr_ & 0x70) >> 4);
      if (p == 8) attr_ &= 0x88;
      if (p >= 30 && p <= 37) attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | kAnsi[static_cast<std::size_t>(p - 30)]);
      if (p >= 40 && p <= 47)
        attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | kAnsi[static_cast<std::size_t>(p - 40)] << 4);
    }
    text_ = attr_;
    Pen();
  }

  void AvatarCommand(std::uint8_t b) {
    state_ = State::Text;
    switch (b) {
      case 0x01:
        state_ = State::Attribute;
        return;
      case 0x02:
        attr_ |= 0x80;
        text_ = attr_;
        Pen();
        return;
      case 0x03:
        DropWrap();
        if (Row() > 1) Csi("A");
        Moved();
        return;
      case 0x04:
        DropWrap();
        if (Row() < (tall_ ? BottomSoFar() : rows_)) Csi("B");
        return;
      case 0x05:
        DropWrap();
        Csi("D");
        return;
      case 0x06:
        DropWrap();
        Csi("C");
        return;
      case 0x07:
        DropWrap();
        Csi("0K");
        return;
      case 0x08:
        state_ = State::Row;
        return;
      default:
        if (notRead_.empty()) notRead_ = "the Avatar code " + std::to_string(b);
        return;
    }
  }

  int rows_;
  bool tall_;
  bool avatar_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  State state_ = State::Text;
  std::uint8_t attr_ = kStartAttribute;  // the interpreter's attribute
  std::uint8_t text_ = kStartAttribute;  // the attribute characters and blanks get
  std::array<int, 11> params_{};
  int count_ = 1;
  std::uint8_t marker_ = 0;
  std::uint8_t intermediate_ = 0;
  VTermPos saved_{0, 0};
  bool pending_ = false;   // the last cell was written; the wrap waits
  bool dropping_ = false;  // characters are dropped on a picture's last row
  int stored_ = 0;         // the lowest row a character was stored in
  int lineEnds_ = 0;       // 0 undecided, 1 CR LF, 2 bare LF
  std::optional<bool> ice_;
  std::string notRead_;
};

std::string Hex(std::pair<std::uint8_t, std::uint8_t> cell) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X", cell.first, cell.second);
  return text;
}

// The first cell where the reading does not hold `cell(col, row)`, rows
// 1..rows; below them the reading must hold nothing but blanks.
template <typename CellAt>
std::string FirstDifference(const TerminalReading& reading, int rows, int readingRows, CellAt cell) {
  for (int row = 1; row <= readingRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const auto read = reading.Cell(col, row);
      if (row > rows) {
        if (read.first != ' ') return "below the picture, column " + std::to_string(col) + " row " + std::to_string(row) + " holds " + Hex(read);
        continue;
      }
      const kit::Cell got = cell(col, row);
      if (got.ch != read.first || got.attr != read.second)
        return "column " + std::to_string(col) + " row " + std::to_string(row) + ": the terminal reads " + Hex(read) +
               ", the program has " + Hex({got.ch, got.attr});
    }
  }
  return "";
}

// A binary screen is no stream for a terminal: its bytes are the cells,
// character and attribute, row by row.
void ExpectBinaryScreenLoads(const std::string& file, const FileParts& parts) {
  const std::vector<std::uint8_t> bytes = parts.BinaryRows();
  const int stored = static_cast<int>(bytes.size() / 160);
  test::EditorHarness h;
  ASSERT_FALSE(h.Start());
  commands::LoadScreenFile(h.editor, file);
  EXPECT_EQ(h.editor.PictureRows(), std::max(kLeastRows, stored));
  std::string difference;
  for (int row = 1; row <= h.editor.PictureRows() && difference.empty(); ++row) {
    for (int col = 1; col <= kColumns && difference.empty(); ++col) {
      const std::size_t at = 2 * static_cast<std::size_t>((row - 1) * kColumns + col - 1);
      const kit::Cell got = h.EditCell(col, row);
      if (row > stored) {
        if (got.ch != ' ') difference = "below the rows stored, column " + std::to_string(col) + " row " + std::to_string(row);
      } else if (got.ch != bytes[at] || got.attr != bytes[at + 1]) {
        difference = "column " + std::to_string(col) + " row " + std::to_string(row) + ": the file holds " +
                     Hex({bytes[at], bytes[at + 1]}) + ", the program has " + Hex({got.ch, got.attr});
      }
    }
  }
  EXPECT_EQ(difference, "");
  EXPECT_EQ(h.editor.IceColours(), parts.RecordIce());
}

TEST(TerminalReading, EveryScreenLoadsAsATerminalReadsIt) {
  int compared = 0;
  for (const std::string& file : test::AllScreens()) {
    SCOPED_TRACE(file);
    const FileParts parts = SplitFile(FileBytes(file));
    if (parts.BinaryScreen(file)) {
      ExpectBinaryScreenLoads(file, parts);
      ++compared;
      continue;
    }
    TerminalReading reading(kTallRows, ReadingForName(file) == ScreenReading::Avatar);
    reading.Read(parts.picture);
    if (!reading.NotRead().empty()) {
      std::printf("%s: not compared (%s)\n", file.c_str(), reading.NotRead().c_str());
      continue;
    }
    test::EditorHarness h;
    ASSERT_FALSE(h.Start());
    commands::LoadScreenFile(h.editor, file);
    const int rows = std::min(kTallRows, std::max({kLeastRows, reading.LowestStoredRow(), parts.RecordRows()}));
    EXPECT_EQ(h.editor.PictureRows(), rows);
    EXPECT_EQ(FirstDifference(reading, std::min(rows, h.editor.PictureRows()), kTallRows,
                              [&h](int col, int row) { return h.EditCell(col, row); }),
              "");
    EXPECT_EQ(h.editor.CurrentAttribute(), reading.TextAttribute());
    EXPECT_EQ(h.editor.IceColours(), reading.IceSet().value_or(parts.RecordIce()));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(TerminalReading, EveryScreenPlaysToTheScreenATerminalShows) {
  int compared = 0;
  for (const std::string& file : test::AllScreens()) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> bytes = FileBytes(file);
    const FileParts parts = SplitFile(bytes);
    const ScreenReading kind = ReadingForName(file);
    TerminalReading reading(kCallerRows, kind == ScreenReading::Avatar);
    reading.Read(parts.picture);
    if (!reading.NotRead().empty()) continue;  // said by the load's test
    test::CallerKit k;
    CallerScreen screen(k.kit, k.speaker, bytes, kind);
    screen.Restart();
    while (!screen.Finished()) screen.PlayTo(screen.Size(), false);
    const std::vector<kit::Cell> cells = k.Cells();
    EXPECT_EQ(FirstDifference(reading, kCallerRows, kCallerRows,
                              [&cells](int col, int row) {
                                return cells[static_cast<std::size_t>((row - 1) * kColumns + col - 1)];
                              }),
              "");
    EXPECT_EQ(k.kit.WhereX(), reading.Cursor().col);
    EXPECT_EQ(k.kit.WhereY(), reading.Cursor().row);
    EXPECT_EQ(k.kit.IceColours(), reading.IceSet().value_or(parts.RecordIce()));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace canvaro::screenfiles
