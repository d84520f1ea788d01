#include "screenfiles/screen_file.h"

#include "core/editor.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/atomic_file.h"
#include "platform/dos.h"
#include "screenfiles/ansi_writer.h"
#include "screenfiles/avatar_writer.h"
#include "screenfiles/binary_writer.h"
#include "screenfiles/source_writer.h"
#include "screenfiles/text_writer.h"

namespace canvaro::screenfiles {

void EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start, const ByteSink& out) {
  switch (format) {
    case ScreenFormat::Text:
      EncodeTextScreen(rows, start, out);
      return;
    case ScreenFormat::Ansi:
      EncodeAnsiScreen(rows, start, out);
      return;
    case ScreenFormat::Avatar:
      EncodeAvatarScreen(rows, start, out);
      return;
    case ScreenFormat::Source:
      EncodeSourceScreen(rows, start, out);
      return;
    case ScreenFormat::Binary:
      EncodeBinaryScreen(rows, out);
      return;
  }
}

std::string EncodeScreen(ScreenFormat format, std::span<const CellRow> rows, StartAction start) {
  std::string bytes;
  EncodeScreen(format, rows, start, [&bytes](std::string_view piece) { bytes += piece; });
  return bytes;
}

ScreenFileResult WriteScreenFile(kit::Kit& kit, platform::Dos& dos, const std::string& name, ScreenFormat format,
                                 std::span<const CellRow> rows, StartAction start) {
  platform::AtomicFile file(dos);
  // A name holding a wildcard is a mask, not a file: it cannot be created,
  // as on DOS.
  const int err = name.find_first_of("*?") != std::string::npos ? platform::dos_error::kPathNotFound
                                                                 : file.Create(name);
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
  // target untouched. The screen is encoded whole first and written in one
  // go: it is small, and a write per piece would cost a system call each.
  const std::string bytes = EncodeScreen(format, rows, start);
  file.Write(bytes.data(), bytes.size());
  if (const int commitError = file.Commit(); commitError != platform::dos_error::kOk) {
    kit.Beep();
    return {ScreenFileResult::Stage::NotWritten, commitError, file.LastFailure()};
  }
  return {};
}

ScreenFileResult WriteWindowArea(kit::Kit& kit, platform::Dos& dos, kit::Window& window, const std::string& name,
                                 ScreenFormat format, const core::Area& area, StartAction start) {
  window.Select();
  const CellRows rows = ReadAreaRows(window, area.left, area.top, area.right, area.bottom);
  return WriteScreenFile(kit, dos, name, format, rows, start);
}

namespace {
void WriteEditArea(core::Editor& editor, const std::string& name, ScreenFormat format, const core::Area& area,
                   StartAction start) {
  WriteWindowArea(editor.kit, editor.dos, editor.EditWindow(), name, format, area, start);
}
}  // namespace

void WriteAnsiScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Ansi, area, start);
}
void WriteAvatarScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Avatar, area, start);
}
void WriteTextScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Text, area, start);
}
void WriteSourceScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Source, area, start);
}

}  // namespace canvaro::screenfiles
