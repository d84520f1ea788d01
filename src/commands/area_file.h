#pragma once
// Writing an area of a window as a screen file: the save command and the
// converter read the marked area of the edit window and write it with the
// editor's iCE colours and SAUCE record.

#include <string>

#include "screenfiles/screen_file.h"

namespace canvaro::kit {
class Kit;
class Window;
}  // namespace canvaro::kit
namespace canvaro::core {
class Editor;
struct Area;
}  // namespace canvaro::core

namespace canvaro::commands {

using screenfiles::ScreenExtras;
using screenfiles::ScreenFileResult;
using screenfiles::ScreenFormat;
using screenfiles::StartAction;

// The editor's iCE colours and record.
ScreenExtras EditorScreenExtras(const core::Editor& editor);

// Makes the window current and reads the area's cells out of it.
screenfiles::CellRows ReadWindowArea(kit::Window& window, const core::Area& area);

// Makes the window current, reads the area's cells out of it and writes them.
ScreenFileResult WriteWindowArea(kit::Kit& kit, platform::Dos& dos, kit::Window& window, const std::string& name,
                                 ScreenFormat format, const core::Area& area, StartAction start,
                                 const ScreenExtras& extras = {});

}  // namespace canvaro::commands
