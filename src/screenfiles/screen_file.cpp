/*
 * Encodes rows of cells in a chosen format and puts the result on disk as a whole file.
 * EncodeScreen passes the rows to the writer of the format, EncodeScreenFile adds the SAUCE record
 * after the picture, and WriteScreenFile collects the bytes and commits them through an
 * AtomicFile. The encoders push pieces into a ByteSink, and the string overloads take the same
 * path with a sink that appends to a string, so both forms give the same bytes.
 */
#include "screenfiles/screen_file.h"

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
  // The record follows the picture but states its size, so the bytes are counted as they pass to
  // the sink.
  std::uint64_t pictureSize = 0;
  EncodeScreen(
      format, rows, start,
      [&](std::string_view piece) {
        pictureSize += piece.size();
        out(piece);
      },
      EncodeOptions{extras.iceColours});
  const std::optional<SauceFileType> type = SauceFileTypeOf(format);
  if (!extras.sauce || !type) return;
  // Width and height count the cells of the area, not the bytes written: 25 rows of 40 cells give
  // 40 by 25 even when trailing spaces were trimmed. With no rows front() would be undefined,
  // hence the test that gives 0.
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
    // For a mask Create was never called, so LastFailure need not hold this code. Its errno detail
    // is taken over only when its DOS error agrees; otherwise the failure is built from the code
    // alone.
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
  // A default result has stage Written and no error.
  return {};
}

}  // namespace canvaro::screenfiles
