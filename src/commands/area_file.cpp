/*
 * Reads a rectangle of window cells into rows and passes them to the screen-file writer, together
 * with extras such as the editor's iCE flag and SAUCE record.
 */
#include "commands/area_file.h"

#include "core/editor.h"
#include "kit/window.h"
#include "screenfiles/screen_rows.h"

namespace canvaro::commands {

using screenfiles::CellRows;
using screenfiles::ReadAreaRows;
using screenfiles::WriteScreenFile;

ScreenExtras EditorScreenExtras(const core::Editor& editor) { return {editor.IceColours(), editor.Sauce()}; }

CellRows ReadWindowArea(kit::Window& window, const core::Area& area) {
  window.Select();
  return ReadAreaRows(window, area.left, area.top, area.right, area.bottom);
}

ScreenFileResult WriteWindowArea(kit::Kit& kit, platform::Dos& dos, kit::Window& window, const std::string& name,
                                 ScreenFormat format, const core::Area& area, StartAction start,
                                 const ScreenExtras& extras) {
  // The rows are an argument, so the window is selected and read before WriteScreenFile starts.
  return WriteScreenFile(kit, dos, name, format, ReadWindowArea(window, area), start, extras);
}

}  // namespace canvaro::commands
