// The screen-file writers: random cells in a random area of the edit
// window are saved as plain text, ANSI and Avatar, and every file is loaded
// back through the loader into a fresh editor. The cells must come back as
// the writers' rules say:
//   - each row is written up to its last cell that shows (ANSI and Avatar:
//     trailing spaces on black are left out; plain text leaves out every
//     trailing space), then CR LF, except after a row that reaches column
//     80: the window console has already wrapped to the next row (on the
//     last row it holds the wrap until a next character comes);
//   - so every row comes back in place: a character in its own attribute,
//     a space with its own background (its foreground does not show, so no
//     code is spent on it); plain text comes back in attribute 3;
//   - the attribute the file leaves in force becomes the current one, and
//     the cursor ends at column 1, row 1.
// Cells holding the bytes that act in every format (BEL, BS, LF, CR) are
// changed into plain characters first, unless the input asks for raw
// cells. TAB, FF, ESC, the backquote, 0x16, 0x19 and 0x1A stay: a file
// whose cells the writers count as acting as codes (CellsActingAsCodes:
// TAB, FF, the backquote and an ESC before "[" in plain text and ANSI)
// must only load unharmed, and the save must report that count; every
// other file must come back as said above, a last cell 0x1A included.
// The binary form must hold every cell as its two bytes, and the
// program-source form must be written without fault.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/load.h"
#include "core/editor.h"
#include "fuzz_support.h"
#include "kit/cell.h"
#include "kit/window.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "screenfiles/screen_rows.h"

namespace {

using canvaro::fuzz::Require;
using canvaro::kit::Cell;
namespace commands = canvaro::commands;
namespace core = canvaro::core;
namespace screenfiles = canvaro::screenfiles;
namespace shell = canvaro::shell;

constexpr int kCols = core::kEditCols;
constexpr int kRows = core::kEditRows;
constexpr std::uint8_t kLoadAttr = 0x03;  // the loader clears and starts in it

// Bytes that act when a saved file of any format is loaded again.
constexpr bool Acts(std::uint8_t ch) {
  switch (ch) {
    case 0x07:  // BEL
    case 0x08:  // BS
    case 0x0A:  // LF
    case 0x0D:  // CR
      return true;
    default:
      return false;
  }
}
// A byte that acts becomes a plain character with bit 6 flipped.
constexpr std::uint8_t Plain(std::uint8_t ch) { return Acts(ch) ? static_cast<std::uint8_t>(ch ^ 0x40) : ch; }
constexpr bool PlainNeverActs() {
  for (int b = 0; b < 256; ++b)
    if (Acts(Plain(static_cast<std::uint8_t>(b)))) return false;
  return true;
}
static_assert(PlainNeverActs());

// The area and its cells, read from the input.
struct Picture {
  core::Area area;
  screenfiles::StartAction start = screenfiles::StartAction::None;
  bool raw = false;
  std::vector<Cell> cells;  // row by row, the area's width per row

  int Width() const { return area.right - area.left + 1; }
  int Height() const { return area.bottom - area.top + 1; }
  Cell At(int x, int y) const { return cells[static_cast<std::size_t>(y * Width() + x)]; }
};

Picture ReadPicture(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 6> head{};
  for (std::size_t i = 0; i < head.size() && i < size; ++i) head[i] = data[i];
  const std::uint8_t* body = size > head.size() ? data + head.size() : nullptr;
  const std::size_t bodySize = size > head.size() ? size - head.size() : 0;

  Picture picture;
  picture.area.left = 1 + head[0] % kCols;
  picture.area.top = 1 + head[1] % kRows;
  picture.area.right = picture.area.left + head[2] % (kCols - picture.area.left + 1);
  picture.area.bottom = picture.area.top + head[3] % (kRows - picture.area.top + 1);
  picture.start = static_cast<screenfiles::StartAction>(1 + head[4] % 3);
  picture.raw = (head[5] & 1) != 0;
  // The cell bytes are used again from their start when they run out, so
  // that short inputs make long runs.
  const std::size_t count = static_cast<std::size_t>(picture.Width() * picture.Height());
  for (std::size_t i = 0; i < count; ++i) {
    Cell cell{' ', 0x07};
    if (bodySize >= 2) {
      const std::size_t at = (2 * i) % (bodySize & ~std::size_t{1});
      cell = Cell{body[at], body[at + 1]};
    }
    if (!picture.raw) cell.ch = Plain(cell.ch);
    picture.cells.push_back(cell);
  }
  return picture;
}

// The edit window as the loader leaves it, worked out from the writers'
// rules: the window console writes the rows one after the other from
// column 1, row 1, wrapping after column 80; after the last cell of the
// last row the wrap is held, and the next character first scrolls the
// window up. CR goes to column 1 and LF to the next row, except on the
// last row, where the loader drops it; either drops a held wrap.
class ExpectedScreen {
 public:
  ExpectedScreen() { cells_.fill(Cell{' ', kLoadAttr}); }

  void Put(std::uint8_t ch) {
    if (wrapHeld_) {
      wrapHeld_ = false;
      col_ = 1;
      ScrollUp();
    }
    cells_[Index(col_, row_)] = Cell{ch, attr_};
    if (col_ < kCols) {
      ++col_;
    } else if (row_ < kRows) {
      col_ = 1;
      ++row_;
    } else {
      wrapHeld_ = true;
    }
  }
  void LineEnd() {
    wrapHeld_ = false;
    col_ = 1;
    if (row_ < kRows) ++row_;
  }
  void SetAttr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t Attr() const { return attr_; }
  Cell At(int col, int row) const { return cells_[Index(col, row)]; }

 private:
  static std::size_t Index(int col, int row) { return static_cast<std::size_t>((row - 1) * kCols + (col - 1)); }
  void ScrollUp() {
    for (int row = 1; row < kRows; ++row)
      for (int col = 1; col <= kCols; ++col) cells_[Index(col, row)] = cells_[Index(col, row + 1)];
    for (int col = 1; col <= kCols; ++col) cells_[Index(col, kRows)] = Cell{' ', attr_};
  }

  std::array<Cell, kCols * kRows> cells_;
  int col_ = 1, row_ = 1;
  bool wrapHeld_ = false;
  std::uint8_t attr_ = kLoadAttr;
};

// How many cells of a row the writer of the format writes.
std::size_t WrittenLength(screenfiles::ScreenFormat format, const std::vector<Cell>& row) {
  if (format == screenfiles::ScreenFormat::Text) {
    std::size_t length = row.size();
    while (length > 0 && row[length - 1].ch == ' ') --length;
    return length;
  }
  return screenfiles::TrimmedLength(row);
}

ExpectedScreen Expect(screenfiles::ScreenFormat format, const Picture& picture) {
  using screenfiles::ScreenFormat;
  ExpectedScreen screen;
  // Every writer believes the terminal starts in the loader's attribute.
  std::uint8_t remembered = kLoadAttr;
  for (int y = 0; y < picture.Height(); ++y) {
    std::vector<Cell> row;
    for (int x = 0; x < picture.Width(); ++x) row.push_back(picture.At(x, y));
    const std::size_t length = WrittenLength(format, row);
    for (std::size_t x = 0; x < length; ++x) {
      const Cell cell = row[x];
      if (format != ScreenFormat::Text && screenfiles::NeedsAttrChange(remembered, cell)) {
        remembered = cell.attr;
        screen.SetAttr(cell.attr);
      }
      if (format != ScreenFormat::Text) {
        if (cell.ch != ' ') Require(screen.Attr() == cell.attr, "a character is written in its own attribute");
        if (cell.ch == ' ')
          Require((screen.Attr() & 0x70) == (cell.attr & 0x70), "a space is written with its own background");
      }
      screen.Put(cell.ch);
    }
    // A row that reaches column 80 has no line end: the console is already
    // on the next row.
    if (!(row.size() == static_cast<std::size_t>(kCols) && length == static_cast<std::size_t>(kCols)))
      screen.LineEnd();
  }
  return screen;
}

const char* FormatName(screenfiles::ScreenFormat format) {
  switch (format) {
    case screenfiles::ScreenFormat::Text:
      return "plain text";
    case screenfiles::ScreenFormat::Ansi:
      return "ANSI";
    case screenfiles::ScreenFormat::Avatar:
      return "Avatar";
    default:
      return "other";
  }
}

// One editor writes the pictures and one loads the files, for the whole
// run, with their files in a private directory in memory: every load
// clears the edit area, a new interpreter record for each load makes it the
// first load after a start, and what else a screen leaves behind is set
// back before each input.
canvaro::fuzz::HeadlessEditor& Writer() {
  static canvaro::fuzz::HeadlessEditor writer(canvaro::fuzz::Scratch().PathOf("none.ans"));
  return writer;
}
canvaro::fuzz::HeadlessEditor& Loader() {
  static canvaro::fuzz::HeadlessEditor loader(canvaro::fuzz::Scratch().PathOf("none.ans"));
  return loader;
}

void CheckLoad(screenfiles::ScreenFormat format, const Picture& picture, const std::string& file,
               std::size_t codeCells) {
  canvaro::fuzz::HeadlessEditor& loaded = Loader();
  shell::StartUnits(loaded.editor);
  loaded.speaker.events.clear();
  commands::LoadScreenFile(loaded.editor, file);
  const canvaro::kit::Window& window = loaded.editor.EditWindow();
  Require(window.CursorCol() == 1 && window.CursorRow() == 1, "the load ends at column 1, row 1");
  if (codeCells > 0) return;
  // The edit window's cells are read straight off the screen.
  Require(canvaro::fuzz::Uncovered(loaded.kit, window), "nothing covers the edit window after a load");

  const ExpectedScreen expected = Expect(format, picture);
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell got = loaded.kit.ScreenCell(window.Left() + col - 1, window.Top() + row - 1);
      const Cell want = expected.At(col, row);
      if (got != want)
        std::fprintf(stderr, "%s: column %d, row %d: loaded %02X/%02X, expected %02X/%02X\n", FormatName(format),
                     col, row, got.ch, got.attr, want.ch, want.attr);
      Require(got == want, "a loaded cell is as the writer's rules say");
    }
  }
  if (loaded.editor.CurrentAttribute() != expected.Attr())
    std::fprintf(stderr, "%s: current attribute %02X, expected %02X\n", FormatName(format),
                 loaded.editor.CurrentAttribute(), expected.Attr());
  Require(loaded.editor.CurrentAttribute() == expected.Attr(), "the file's last attribute is the current one");

  // The round trip itself: every cell of the area is back where it was,
  // as it is shown.
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Cell was = picture.At(x, y);
      const Cell got = window.CellAt(1 + x, 1 + y);
      bool same = got.ch == was.ch;
      if (format != screenfiles::ScreenFormat::Text)
        same = same && (was.ch == ' ' ? (got.attr & 0x70) == (was.attr & 0x70) : got.attr == was.attr);
      if (!same)
        std::fprintf(stderr, "%s: column %d, row %d: loaded %02X/%02X, saved %02X/%02X\n", FormatName(format), x + 1,
                     y + 1, got.ch, got.attr, was.ch, was.attr);
      Require(same, "a saved cell loads back in its place as it was shown");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using screenfiles::ScreenFormat;
  const Picture picture = ReadPicture(data, size);
  const canvaro::fuzz::ScratchDir& scratch = canvaro::fuzz::Scratch();

  canvaro::fuzz::HeadlessEditor& source = Writer();
  source.ResetScreenState();
  Loader().ResetScreenState();
  canvaro::kit::Window& window = source.editor.EditWindow();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      window.SetCellAt(picture.area.left + x, picture.area.top + y, picture.At(x, y));

  // The save command's path: the area read out of the edit window.
  const screenfiles::CellRows rows = screenfiles::ReadAreaRows(window, picture.area.left, picture.area.top,
                                                               picture.area.right, picture.area.bottom);
  Require(rows.size() == static_cast<std::size_t>(picture.Height()), "every row of the area is read");
  for (int y = 0; y < picture.Height(); ++y) {
    Require(rows[static_cast<std::size_t>(y)].size() == static_cast<std::size_t>(picture.Width()),
            "every cell of a row is read");
    for (int x = 0; x < picture.Width(); ++x)
      Require(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == picture.At(x, y),
              "a cell is read as it was set");
  }

  const std::string binary = screenfiles::EncodeScreen(ScreenFormat::Binary, rows, picture.start);
  Require(binary.size() == 2 * picture.cells.size(), "the binary form holds two bytes per cell");
  for (std::size_t i = 0; i < picture.cells.size(); ++i)
    Require(static_cast<std::uint8_t>(binary[2 * i]) == picture.cells[i].ch &&
                static_cast<std::uint8_t>(binary[2 * i + 1]) == picture.cells[i].attr,
            "the binary form holds each cell as its character and attribute");
  Require(!screenfiles::EncodeScreen(ScreenFormat::Source, rows, picture.start).empty(),
          "the program-source form is written");

  // The binary screen file of whole rows (the area's rows, 80 cells each,
  // the area's cells in their columns): every cell and the iCE flag come
  // back, and any byte of the rows changed is told.
  std::vector<Cell> whole(static_cast<std::size_t>(picture.Height()) * screenfiles::kBinaryColumns, Cell{' ', 0x07});
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      whole[static_cast<std::size_t>(y) * screenfiles::kBinaryColumns +
            static_cast<std::size_t>(picture.area.left - 1 + x)] = picture.At(x, y);
  const bool ice = picture.raw;
  std::string screenFile = screenfiles::EncodeBinaryScreenFile(whole, ice, std::nullopt);
  auto fileBytes = [&screenFile] { return std::span(reinterpret_cast<const std::uint8_t*>(screenFile.data()), screenFile.size()); };
  Require(screenfiles::BinaryScreenFileIntact(fileBytes()), "a binary screen file is whole as written");
  const std::optional<screenfiles::BinaryScreen> back = screenfiles::ReadBinaryScreen(fileBytes(), false);
  Require(back && back->cells == whole && back->iceColours == ice, "a binary screen file reads back cell for cell");
  screenFile[size % (2 * whole.size())] ^= 0x01;
  Require(!screenfiles::BinaryScreenFileIntact(fileBytes()), "a changed byte makes the file not whole");

  for (const auto& [format, name] : {std::pair{ScreenFormat::Text, "SCREEN.ASC"}, std::pair{ScreenFormat::Ansi, "SCREEN.ANS"},
                                     std::pair{ScreenFormat::Avatar, "SCREEN.AVT"}}) {
    const std::string file = scratch.PathOf(name);
    const screenfiles::ScreenFileResult result =
        screenfiles::WriteScreenFile(source.kit, source.dos, file, format, rows, picture.start);
    Require(result.ok(), "the screen file is written");
    const std::size_t codeCells = screenfiles::CellsActingAsCodes(format, rows);
    Require(result.codeCells == codeCells, "the save tells how many cells act as codes");
    Require(picture.raw || codeCells == 0 || format != ScreenFormat::Avatar,
            "an Avatar file carries every cell but BEL, BS, LF and CR");
    CheckLoad(format, picture, file, codeCells);
  }
  return 0;
}
