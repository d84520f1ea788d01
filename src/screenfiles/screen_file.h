#pragma once
// Writing a marked rectangle of the edit window as a screen file. The new
// contents go to a file beside the target, which takes the target's place
// only when every byte was written and the file closed: a failure leaves
// the old file as it was. Failures are told by beeps only: two when the
// file cannot be created (and one more for the close of a file that never
// opened), one when writing or closing fails.

#include <optional>
#include <span>
#include <string>

#include "platform/dos.h"
#include "screenfiles/sauce.h"
#include "screenfiles/screen_rows.h"

namespace canvaro::kit {
class Kit;
}

namespace canvaro::screenfiles {

// Utf8Ansi is the ANSI form in UTF-8 for today's terminals.
enum class ScreenFormat { Text, Ansi, Avatar, Source, Binary, Utf8Ansi };

// The bytes of rows in a format (the binary format has no start sequence).
void EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                  const EncodeOptions& options = {});
std::string EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                         const EncodeOptions& options = {});

// What a saved file carries besides the cells: the screen's iCE colours and
// its SAUCE record.
struct ScreenExtras {
  bool iceColours = false;
  std::optional<SauceRecord> sauce;
};

// The SAUCE file type of a format that carries the record after its
// picture: plain text, ANSI and Avatar, the files shown through a terminal.
// The program source (a text for a compiler), the binary screen (cell bytes
// only) and the UTF-8 form (for today's terminals, which would show the
// record as text) carry none.
std::optional<SauceFileType> SauceFileTypeOf(ScreenFormat format);

// The whole file: the picture, then, when the extras hold a record and the
// format carries one, 0x1A, the comments and the record, updated for the
// picture written (its size, the file type, width, height, iCE colours).
// Without a record, a picture whose end the loader would take as metadata
// (a last byte 0x1A, which it drops as the end-of-file mark, or last 128
// bytes that begin "SAUCE00") gets one 0x1A more, which the loader drops
// instead.
void EncodeScreenFile(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                      const ScreenExtras& extras, const ByteSink& out);
std::string EncodeScreenFile(ScreenFormat format, std::span<const CellRow> rows, StartAction start,
                             const ScreenExtras& extras);

// The cells of the rows that the format cannot carry: written as they are,
// they act as codes when the file is loaded. In ANSI and plain text: BEL,
// BS, TAB (except right after an ESC, which writes it as a character), LF,
// FF, CR, the backquote (read as ESC), and an ESC whose next byte in the
// file is "[" or FF or that ends the picture. In Avatar, which writes the
// others as repeats: BEL, BS, LF and CR. The other formats are not loaded:
// none.
std::size_t CellsActingAsCodes(ScreenFormat format, std::span<const CellRow> rows, const EncodeOptions& options = {});

// How writing one screen file went.
struct ScreenFileResult {
  enum class Stage { Written, NotCreated, NotWritten };
  Stage stage = Stage::Written;
  int dosError = 0;           // the DOS error of the failing step
  platform::Failure failure;  // the same with the errno behind it
  std::size_t codeCells = 0;  // cells written that act as codes (CellsActingAsCodes)
  bool ok() const { return stage == Stage::Written; }
};

// Writes the rows to the named file in the format, beeping on the kit's
// console as described above. A name holding "*" or "?" is a mask and
// cannot be created.
ScreenFileResult WriteScreenFile(kit::Kit& kit, platform::Dos& dos, const std::string& name, ScreenFormat format,
                                 std::span<const CellRow> rows, StartAction start, const ScreenExtras& extras = {});

}  // namespace canvaro::screenfiles
