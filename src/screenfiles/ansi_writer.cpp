#include "screenfiles/ansi_writer.h"

#include <array>

namespace canvaro::screenfiles {
namespace {

constexpr char kEsc = 0x1B;

// PC colour number to ANSI colour digit.
constexpr std::array<char, 8> kColourDigits{'0', '4', '2', '6', '1', '5', '3', '7'};

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kIntensityBit = 0x08;
constexpr std::uint8_t kForegroundBits = 0x07;

// The pending row text is flushed once it is longer than this: the longest
// addition for one cell (a 12-byte change sequence and the character) keeps
// it within a 255-byte text.
constexpr std::size_t kAnsiFlushAbove = 230;

char Digit(int colour) { return kColourDigits[static_cast<std::size_t>(colour & 7)]; }

}  // namespace

std::string AnsiColourDigit(int colour) { return std::string(1, Digit(colour)); }

std::string AnsiAttrChange(std::uint8_t oldAttr, std::uint8_t newAttr) {
  if (oldAttr == newAttr) return {};
  const std::uint8_t lost = static_cast<std::uint8_t>(oldAttr & (kBlinkBit | kIntensityBit) & ~newAttr);
  const bool reset = lost != 0;
  const bool blink = (newAttr & kBlinkBit) != 0 && ((oldAttr & kBlinkBit) == 0 || reset);
  const bool intensity = (newAttr & kIntensityBit) != 0 && ((oldAttr & kIntensityBit) == 0 || reset);
  const int newFore = newAttr & kForegroundBits;
  const int newBack = newAttr & kBackgroundBits;
  const bool foreground = newFore != (oldAttr & kForegroundBits) || (reset && newFore != 7);
  const bool background = newBack != (oldAttr & kBackgroundBits) || (reset && newBack != 0);

  std::string sequence{kEsc, '['};
  if (reset) sequence += "0;";
  if (blink) sequence += "5;";
  if (intensity) sequence += "1;";
  if (foreground) sequence += {'3', Digit(newFore), ';'};
  if (background) sequence += {'4', Digit(newBack >> 4), ';'};
  // At least one part is there when the attributes differ; its ";" closes
  // the sequence.
  sequence.back() = 'm';
  return sequence;
}

std::string AnsiAttrFull(int foreground, int background) {
  std::string sequence{kEsc, '[', '0', ';'};
  if (foreground > 7) {
    sequence += "1;";
    foreground -= 8;
  }
  if (background > 7) {
    sequence += "5;";
    background -= 8;
  }
  sequence += {'3', Digit(foreground), ';', '4', Digit(background), 'm'};
  return sequence;
}

void EncodeAnsiCells(std::span<const kit::Cell> cells, std::uint8_t& remembered, std::size_t flushAbove,
                     bool doubleApostrophes, std::string& pending,
                     const std::function<void(const std::string&)>& flush) {
  for (const kit::Cell cell : cells) {
    if (NeedsAttrChange(remembered, cell)) {
      pending += AnsiAttrChange(remembered, cell.attr);
      remembered = cell.attr;
    }
    pending += static_cast<char>(cell.ch);
    if (doubleApostrophes && cell.ch == '\'') pending += '\'';
    if (pending.size() > flushAbove) {
      flush(pending);
      pending.clear();
    }
  }
}

void EncodeAnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out) {
  switch (start) {
    case StartAction::None:
      break;
    case StartAction::Home:
      out(std::string{kEsc, '[', 'H'});
      break;
    case StartAction::ClearScreen:
      out(AnsiAttrFull(kAnsiStartAttr, 0) + std::string{kEsc, '[', '2', 'J'});
      break;
  }

  std::uint8_t remembered = kAnsiStartAttr;
  std::string pending;
  const auto flush = [&out](const std::string& text) { out(text); };
  for (const CellRow& row : rows) {
    std::span<const kit::Cell> cells(row);
    // A space in the last screen column is left out, so that a full-width
    // row does not make the terminal wrap before its line end.
    if (cells.size() == 80 && cells[79].ch == ' ') cells = cells.first(79);
    cells = cells.first(TrimmedLength(cells));
    pending.clear();
    EncodeAnsiCells(cells, remembered, kAnsiFlushAbove, false, pending, flush);
    pending += "\r\n";
    out(pending);
  }
}

}  // namespace canvaro::screenfiles
