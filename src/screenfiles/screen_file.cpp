#include "screenfiles/screen_file.h"

#include <algorithm>
#include <vector>

#include "kit/kit.h"
#include "platform/atomic_file.h"
#include "platform/dos.h"
#include "screenfiles/ansi_writer.h"
#include "screenfiles/avatar_writer.h"
#include "screenfiles/binary_writer.h"
#include "screenfiles/load.h"
#include "screenfiles/source_writer.h"
#include "screenfiles/text_writer.h"

namespace canvaro::screenfiles {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kBackquote = 0x60;

// The characters a loaded format cannot carry as cells (ESC aside, which
// depends on what follows it).
struct ActingBytes {
  bool acts[256];
};
template <std::size_t N>
constexpr ActingBytes MakeActingBytes(const std::uint8_t (&bytes)[N]) {
  ActingBytes a{};
  for (const std::uint8_t b : bytes) a.acts[b] = true;
  return a;
}
// ANSI and plain text: BEL, BS, TAB, LF, FF, CR, and the backquote, which
// the loader reads as ESC.
constexpr std::uint8_t kActInAnsi[] = {0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x60};
// Avatar: the bytes that act even inside a repeat.
constexpr std::uint8_t kActInAvatar[] = {0x07, 0x08, 0x0A, 0x0D};
constexpr ActingBytes kAnsiActing = MakeActingBytes(kActInAnsi);
constexpr ActingBytes kAvatarActing = MakeActingBytes(kActInAvatar);

// One byte of a written picture as the loader meets it: a cell's
// character, or the first byte of a code the writer put between cells (an
// attribute change begins with ESC, a line end with CR).
struct WrittenByte {
  bool cell;
  std::uint8_t ch;
};

// The cells of rows as the ANSI or plain-text writer puts them into the
// file, with the codes between them, in file order.
std::vector<WrittenByte> WrittenBytes(ScreenFormat format, std::span<const CellRow> rows,
                                      const EncodeOptions& options) {
  const bool colours = format == ScreenFormat::Ansi;
  std::vector<WrittenByte> bytes;
  std::uint8_t remembered = kAnsiStartAttr;
  for (const CellRow& row : rows) {
    const std::size_t length = colours ? TrimmedLength(row, options) : TextTrimmedLength(row);
    for (const kit::Cell cell : std::span(row).first(length)) {
      if (colours && NeedsAttrChange(remembered, cell, options)) {
        bytes.push_back({false, kEsc});
        remembered = cell.attr;
      }
      bytes.push_back({true, cell.ch});
    }
    if (!LineEnd(row.size(), length).empty()) bytes.push_back({false, kCr});
  }
  return bytes;
}

// The loader takes part of the end of these bytes (the end of a picture)
// as metadata.
bool EndReadAsMetadata(std::string_view end, std::uint64_t size) {
  const SauceTail tail = FindSauce({reinterpret_cast<const std::uint8_t*>(end.data()), end.size()}, size);
  return tail.record || tail.dataSize != size;
}

}  // namespace

std::size_t CellsActingAsCodes(ScreenFormat format, std::span<const CellRow> rows, const EncodeOptions& options) {
  const ActingBytes* acting = nullptr;
  switch (format) {
    case ScreenFormat::Text:
    case ScreenFormat::Ansi:
      acting = &kAnsiActing;
      break;
    case ScreenFormat::Avatar:
      acting = &kAvatarActing;
      break;
    case ScreenFormat::Source:
    case ScreenFormat::Binary:
    case ScreenFormat::Utf8Ansi:
      return 0;
  }
  // The Avatar writer puts any ESC, TAB, FF or backquote into a repeat,
  // where it is stored whatever comes next.
  if (format == ScreenFormat::Avatar) {
    std::size_t count = 0;
    for (const CellRow& row : rows)
      for (const kit::Cell cell : std::span(row).first(TrimmedLength(row, options))) count += acting->acts[cell.ch];
    return count;
  }
  const std::vector<WrittenByte> bytes = WrittenBytes(format, rows, options);
  const auto cellIs = [&](std::size_t k, std::uint8_t ch) { return k < bytes.size() && bytes[k].cell && bytes[k].ch == ch; };
  // An ESC as the loader reads it: an ESC cell, a backquote cell or an
  // attribute change of the writer.
  const auto escape = [&](std::size_t k) {
    return k < bytes.size() && (bytes[k].ch == kEsc || (bytes[k].cell && bytes[k].ch == kBackquote));
  };
  std::size_t count = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (!bytes[k].cell) continue;
    const std::uint8_t ch = bytes[k].ch;
    if (ch == kEsc) {
      // It starts a sequence with the byte after it. An ESC before FF is
      // dropped by the clear, one before "[" lost to the sequence, unless an
      // ESC follows at once and writes both back; the picture may end in it.
      if (k + 1 == bytes.size() || cellIs(k + 1, kFormFeed) || (cellIs(k + 1, '[') && !escape(k + 2))) ++count;
      continue;
    }
    // After an ESC, a TAB is written as a character.
    if (ch == kTab && k > 0 && escape(k - 1) && bytes[k - 1].cell) continue;
    count += acting->acts[ch];
  }
  return count;
}

void EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                  const EncodeOptions& options) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a format is added.
  switch (format) {
    case ScreenFormat::Text:
      EncodeTextScreen(rows, start, out);
      return;
    case ScreenFormat::Ansi:
      EncodeAnsiScreen(rows, start, out, options);
      return;
    case ScreenFormat::Avatar:
      EncodeAvatarScreen(rows, start, out, options);
      return;
    case ScreenFormat::Source:
      EncodeSourceScreen(rows, start, out, options);
      return;
    case ScreenFormat::Binary:
      EncodeBinaryScreen(rows, out);
      return;
    case ScreenFormat::Utf8Ansi:
      EncodeUtf8AnsiScreen(rows, start, out, options);
      return;
  }
}

std::string EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                         const EncodeOptions& options) {
  std::string bytes;
  EncodeScreen(format, rows, start, [&bytes](std::string_view piece) { bytes += piece; }, options);
  return bytes;
}

std::optional<SauceFileType> SauceFileTypeOf(ScreenFormat format) {
  switch (format) {
    case ScreenFormat::Text:
      return SauceFileType::Ascii;
    case ScreenFormat::Ansi:
      return SauceFileType::Ansi;
    case ScreenFormat::Avatar:
      return SauceFileType::Avatar;
    case ScreenFormat::Source:
    case ScreenFormat::Binary:
    case ScreenFormat::Utf8Ansi:
      return std::nullopt;
  }
  // Reached only with a value outside the enumerators, since each of them returns above.
  return std::nullopt;
}

void EncodeScreenFile(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                      const ScreenExtras& extras, const ByteSink& out) {
  std::uint64_t pictureSize = 0;
  // The picture's last bytes, as many as a record takes.
  std::string end;
  EncodeScreen(
      format, rows, start,
      [&](std::string_view piece) {
        pictureSize += piece.size();
        end.append(piece.substr(piece.size() - std::min(piece.size(), kSauceRecordSize)));
        if (end.size() > kSauceRecordSize) end.erase(0, end.size() - kSauceRecordSize);
        out(piece);
      },
      EncodeOptions{extras.iceColours});
  const std::optional<SauceFileType> type = SauceFileTypeOf(format);
  if (!type) return;
  if (!extras.sauce) {
    if (EndReadAsMetadata(end, pictureSize)) out(std::string(1, static_cast<char>(kEndOfFile)));
    return;
  }
  const SaucePicture picture{*type, static_cast<std::uint32_t>(pictureSize),
                             static_cast<std::uint16_t>(rows.empty() ? 0 : rows.front().size()),
                             static_cast<std::uint16_t>(rows.size()), extras.iceColours};
  out(SauceForPicture(*extras.sauce, picture).Serialize());
}

std::string EncodeScreenFile(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                             const ScreenExtras& extras) {
  std::string bytes;
  EncodeScreenFile(format, rows, start, extras, [&bytes](std::string_view piece) { bytes += piece; });
  return bytes;
}

ScreenFileResult WriteScreenFile(kit::Kit& kit, platform::Dos& dos, const std::string& name, ScreenFormat format,
                                 std::span<const CellRow> rows, StartAction start, const ScreenExtras& extras) {
  platform::AtomicFile file(dos);
  // A name holding a wildcard is a mask, not a file: it cannot be created,
  // as on DOS.
  const int err = HasWildcard(name) ? platform::dos_error::kPathNotFound : file.Create(name);
  if (err != platform::dos_error::kOk) {
    kit.Beep();
    kit.Beep();
    // Nothing can be written to a file that never opened, and its close
    // fails as well.
    kit.Beep();
    return {ScreenFileResult::Stage::NotCreated, err, file.LastFailure().dosError == err ? file.LastFailure()
                                                                                           : platform::Failure{err}};
  }
  // A write error is not told at once: the commit reports it, leaving the
  // target untouched. The file is encoded whole first and written in one
  // go: it is small, and a write per piece would cost a system call each.
  const std::string bytes = EncodeScreenFile(format, rows, start, extras);
  file.Write(bytes.data(), bytes.size());
  if (const int commitError = file.Commit(); commitError != platform::dos_error::kOk) {
    kit.Beep();
    return {ScreenFileResult::Stage::NotWritten, commitError, file.LastFailure()};
  }
  ScreenFileResult written;
  written.codeCells = CellsActingAsCodes(format, rows, EncodeOptions{extras.iceColours});
  return written;
}

}  // namespace canvaro::screenfiles
