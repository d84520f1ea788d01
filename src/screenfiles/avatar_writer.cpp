#include "screenfiles/avatar_writer.h"

#include <cstdint>
#include <string>

#include "screenfiles/ansi_writer.h"

namespace canvaro::screenfiles {
namespace {

constexpr char kAvatarCommand = 0x16;  // Avatar command lead-in
constexpr char kSetAttribute = 0x01;   // 0x16 0x01 a
constexpr char kGotoXY = 0x08;         // 0x16 0x08 row column
constexpr char kRepeat = 0x19;         // Avatar repeat: character, count
constexpr char kFormFeed = 0x0C;       // clear screen

// The writer assumes the terminal starts in the attribute the loader and
// the ANSI writer start in, so that leading cells come back as they were.
constexpr std::uint8_t kAvatarStartAttr = kAnsiStartAttr;
constexpr std::size_t kAvatarFlushAbove = 230;

// Characters that would act if written as they are: TAB and FF move the
// cursor and clear, 0x16 and 0x19 start Avatar codes, ESC (and the
// backquote, which the loader reads as ESC) a sequence. Written as a repeat
// of one (0x19 c 0x01) they are stored as cells: a repeat writes its
// character, and only BEL, BS, LF and CR act there.
constexpr std::uint8_t kWrittenAsRepeat[] = {0x09, 0x0C, 0x16, 0x19, 0x1B, 0x60};

struct RepeatBytes {
  bool repeat[256];
};
constexpr RepeatBytes MakeRepeatBytes() {
  RepeatBytes r{};
  for (const std::uint8_t b : kWrittenAsRepeat) r.repeat[b] = true;
  return r;
}
constexpr RepeatBytes kRepeatBytes = MakeRepeatBytes();

}  // namespace

void EncodeAvatarScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                        const EncodeOptions& options) {
  switch (start) {
    case StartAction::None:
      break;
    case StartAction::Home:
      out(std::string{kAvatarCommand, kGotoXY, 0x01, 0x01});
      break;
    case StartAction::ClearScreen:
      out(std::string{kFormFeed});
      break;
  }
  // Avatar terminals read ANSI too: the same switch to iCE colours.
  if (options.iceColours) out(IceColoursOn());

  const std::uint8_t spaceShows = SpaceShownBits(options);
  std::uint8_t remembered = kAvatarStartAttr;
  std::string pending;
  for (const CellRow& row : rows) {
    const std::size_t length = TrimmedLength(row, options);
    pending.clear();
    // The open run: its character and the cells counted so far (0 = none).
    std::uint8_t runChar = 0;
    int runLength = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const kit::Cell cell = row[i];
      if (NeedsAttrChange(remembered, cell, spaceShows)) {
        pending += {kAvatarCommand, kSetAttribute, static_cast<char>(cell.attr)};
        remembered = cell.attr;
      }
      if (runLength == 0) {
        // A run starts only where three equal cells follow one another.
        if (i + 2 < length && row[i + 1] == cell && row[i + 2] == cell) {
          runChar = cell.ch;
          runLength = 1;
        } else if (kRepeatBytes.repeat[cell.ch]) {
          pending += {kRepeat, static_cast<char>(cell.ch), 0x01};
        } else {
          pending += static_cast<char>(cell.ch);
        }
      } else if (i + 1 == length || row[i + 1] != cell) {
        pending += {kRepeat, static_cast<char>(runChar), static_cast<char>(runLength + 1)};
        runLength = 0;
      } else {
        ++runLength;
      }
      if (pending.size() > kAvatarFlushAbove) {
        out(pending);
        pending.clear();
      }
    }
    pending += LineEnd(row.size(), length);
    out(pending);
  }
}

}  // namespace canvaro::screenfiles
