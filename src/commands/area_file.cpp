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

}  // namespace canvaro::commands
