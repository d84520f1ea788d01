#include "screenfiles/ansi_writer.h"

#include <array>

#include "kit/cp437.h"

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

// The attribute of a terminal after ESC [0m.
constexpr std::uint8_t kResetAttr = 0x07;

char Digit(int colour) { return kColourDigits[static_cast<std::size_t>(colour & 7)]; }

// The UTF-8 text of each character byte: its code page 437 glyph, with 0xFF
// as the no-break space it stands for (0x00 shows as a space).
const std::array<std::string, 256>& Utf8Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (std::size_t byte = 0; byte < table.size(); ++byte)
      table[byte] = kit::Cp437GlyphUtf8(static_cast<std::uint8_t>(byte));
    table[0xFF].clear();
    kit::AppendUtf8(table[0xFF], U'\u00A0');
    return table;
  }();
  return glyphs;
}

void WriteStart(StartAction start, const ByteSink& out) {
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
}

}  // namespace

std::string AnsiColourDigit(int colour) { return std::string(1, Digit(colour)); }

std::string AnsiAttrChange(std::uint8_t oldAttr, std::uint8_t newAttr, bool brightBackgrounds) {
  if (oldAttr == newAttr) return {};
  // Bit 7 is blink, which only a reset takes away, or the bright half of
  // the background colour.
  const std::uint8_t resetBits = brightBackgrounds ? kIntensityBit : (kBlinkBit | kIntensityBit);
  const std::uint8_t backBits = brightBackgrounds ? kIceBackgroundBits : kBackgroundBits;
  const std::uint8_t lost = static_cast<std::uint8_t>(oldAttr & resetBits & ~newAttr);
  const bool reset = lost != 0;
  const bool blink =
      !brightBackgrounds && (newAttr & kBlinkBit) != 0 && ((oldAttr & kBlinkBit) == 0 || reset);
  const bool intensity = (newAttr & kIntensityBit) != 0 && ((oldAttr & kIntensityBit) == 0 || reset);
  const int newFore = newAttr & kForegroundBits;
  const int newBack = newAttr & backBits;
  const bool foreground = newFore != (oldAttr & kForegroundBits) || (reset && newFore != 7);
  const bool background = newBack != (oldAttr & backBits) || (reset && newBack != 0);

  std::string sequence{kEsc, '['};
  if (reset) sequence += "0;";
  if (blink) sequence += "5;";
  if (intensity) sequence += "1;";
  if (foreground) sequence += {'3', Digit(newFore), ';'};
  if (background) {
    if ((newBack & kBlinkBit) != 0)
      sequence += {'1', '0', Digit(newBack >> 4), ';'};
    else
      sequence += {'4', Digit(newBack >> 4), ';'};
  }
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

void EncodeAnsiCells(std::span<const kit::Cell> cells, const AnsiCellForm& form, std::uint8_t& remembered,
                     std::size_t flushAbove, std::string& pending,
                     const std::function<void(const std::string&)>& flush) {
  // Read once: the loop's writes into the pending text could otherwise
  // be taken to change the form.
  const std::uint8_t spaceShows = SpaceShownBits(form.options);
  const bool brightBackgrounds = form.text == AnsiText::Utf8 && form.options.iceColours;
  const bool doubleApostrophes = form.text == AnsiText::PascalLiteral;
  const std::array<std::string, 256>* glyphs = form.text == AnsiText::Utf8 ? &Utf8Glyphs() : nullptr;
  for (const kit::Cell cell : cells) {
    if (NeedsAttrChange(remembered, cell, spaceShows)) {
      pending += AnsiAttrChange(remembered, cell.attr, brightBackgrounds);
      remembered = cell.attr;
    }
    if (glyphs != nullptr) {
      pending += (*glyphs)[cell.ch];
    } else {
      pending += static_cast<char>(cell.ch);
      if (doubleApostrophes && cell.ch == '\'') pending += '\'';
    }
    if (pending.size() > flushAbove) {
      flush(pending);
      pending.clear();
    }
  }
}

std::string IceColoursOn() { return std::string{kEsc, '[', '?', '3', '3', 'h'}; }

void EncodeAnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                      const EncodeOptions& options) {
  WriteStart(start, out);
  if (options.iceColours) out(IceColoursOn());

  const AnsiCellForm form{options, AnsiText::Bytes};
  std::uint8_t remembered = kAnsiStartAttr;
  std::string pending;
  const auto flush = [&out](const std::string& text) { out(text); };
  for (const CellRow& row : rows) {
    const std::span<const kit::Cell> cells = std::span<const kit::Cell>(row).first(TrimmedLength(row, options));
    pending.clear();
    EncodeAnsiCells(cells, form, remembered, kAnsiFlushAbove, pending, flush);
    pending += LineEnd(row.size(), cells.size());
    out(pending);
  }
}

void EncodeUtf8AnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                          const EncodeOptions& options) {
  WriteStart(start, out);
  const AnsiCellForm form{options, AnsiText::Utf8};
  const std::string rowEnd = std::string{kEsc, '[', '0', 'm'} + "\r\n";
  // The clear-screen start puts the terminal in attribute 3; without it a
  // terminal of today is in its reset colours, the same as after each row.
  std::uint8_t remembered = start == StartAction::ClearScreen ? kAnsiStartAttr : kResetAttr;
  std::string pending;
  const auto flush = [&out](const std::string& text) { out(text); };
  for (const CellRow& row : rows) {
    pending.clear();
    EncodeAnsiCells(std::span<const kit::Cell>(row).first(TrimmedLength(row, options)), form, remembered,
                    kAnsiFlushAbove, pending, flush);
    // Today's terminals hold the wrap at the last column and may be wider
    // than 80: every row ends with a line end, from a reset terminal.
    pending += rowEnd;
    out(pending);
    remembered = kResetAttr;
  }
}

std::string EncodeUtf8AnsiScreen(std::span<const CellRow> rows, StartAction start, const EncodeOptions& options) {
  std::string bytes;
  EncodeUtf8AnsiScreen(rows, start, [&bytes](std::string_view piece) { bytes += piece; }, options);
  return bytes;
}

}  // namespace canvaro::screenfiles
