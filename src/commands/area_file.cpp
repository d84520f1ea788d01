#include "commands/area_file.h"

#include "core/editor.h"
#include "kit/window.h"
#include "screenfiles/screen_rows.h"

namespace canvaro::commands {

using screenfiles::CellRows;
using screenfiles::ReadAreaRows;
using screenfiles::WriteScreenFile;

ScreenExtras EditorScreenExtras(const core::Editor& editor) { return {editor.IceColours(), editor.Sauce()}; }

ScreenFileResult WriteWindowArea(kit::Kit& kit, platform::Dos& dos, kit::Window& window, const std::string& name,
                                 ScreenFormat format, const core::Area& area, StartAction start,
                                 const ScreenExtras& extras) {
  window.Select();
  const CellRows rows = ReadAreaRows(window, area.left, area.top, area.right, area.bottom);
  return WriteScreenFile(kit, dos, name, format, rows, start, extras);
}

namespace {
void WriteEditArea(core::Editor& editor, const std::string& name, ScreenFormat format, const core::Area& area,
                   StartAction start) {
  WriteWindowArea(editor.kit, editor.dos, editor.EditWindow(), name, format, area, start, EditorScreenExtras(editor));
}
}  // namespace

void WriteAnsiScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Ansi, area, start);
}
void WriteUtf8AnsiScreen(core::Editor& editor, const std::string& name, const core::Area& area, StartAction start) {
  WriteEditArea(editor, name, ScreenFormat::Utf8Ansi, area, start);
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

}  // namespace canvaro::commands
