/*
 * Turns a typed name into a list of files and carries the save from prompt to disk. SaveScreen
 * gathers the name, the overwrite answer, the area and the start action in that order, and each of
 * these steps can end the command before a file is touched. SplitName supplies both the extension
 * that picks a format and the name that the prompt offers. SaveTargets makes the one list that the
 * overwrite check and the writing loop both walk, so the question covers the same files that are
 * written.
 */
#include "screenfiles/save.h"

#include <algorithm>
#include <cctype>

#include "areas/mark_area.h"
#include "core/editor.h"
#include "dialogs/boxes.h"
#include "dialogs/menu.h"
#include "environment/file_helpers.h"

namespace canvaro::screenfiles {
namespace {

constexpr char kSavePrompt[] = "FileName: ";
constexpr int kSaveNameLength = 55;
constexpr char kOverwriteHeader[] = "[ Overwrite File ]";

struct ExtensionFormat {
  const char* extension;
  ScreenFormat format;
};
constexpr ExtensionFormat kExtensionFormats[] = {
    {".AVT", ScreenFormat::Avatar},
    {".ANS", ScreenFormat::Ansi},
    {".INC", ScreenFormat::Source},
    {".PAS", ScreenFormat::Source},
};

// A name without extension saves the same area in these three forms.
constexpr ExtensionFormat kAllForms[] = {
    {".ASC", ScreenFormat::Text},
    {".ANS", ScreenFormat::Ansi},
    {".AVT", ScreenFormat::Avatar},
};

}  // namespace

NameParts SplitName(const std::string& fullName) {
  const std::size_t slash = fullName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // The first dot after the directory starts the extension, so "art/pic.v2.ANS" gives "art/",
  // "pic" and ".v2.ANS", which matches no table entry and is therefore saved as plain text.
  const std::size_t dot = fullName.find('.', nameStart);
  const std::size_t nameEnd = dot == std::string::npos ? fullName.size() : dot;
  return {fullName.substr(0, nameStart), fullName.substr(nameStart, nameEnd - nameStart), fullName.substr(nameEnd)};
}

ScreenFormat FormatForExtension(const std::string& extension) {
  // The UTF-8 form is asked for in any case.
  constexpr std::string_view kUtf8Ansi = ".UTF8ANS";
  // The four-iterator form also compares lengths, so ".UTF8" does not match. Only the typed side
  // is raised to capitals, so the constant has to stay in capitals.
  if (std::equal(extension.begin(), extension.end(), kUtf8Ansi.begin(), kUtf8Ansi.end(),
                 [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
    return ScreenFormat::Utf8Ansi;
  for (const ExtensionFormat& entry : kExtensionFormats)
    if (extension == entry.extension) return entry.format;
  return ScreenFormat::Text;
}

std::vector<SaveTarget> SaveTargets(const std::string& saveName) {
  if (saveName.find('.') == std::string::npos) {
    std::vector<SaveTarget> targets;
    for (const ExtensionFormat& form : kAllForms) targets.push_back({saveName + form.extension, form.format});
    return targets;
  }
  return {{saveName, FormatForExtension(SplitName(saveName).extension)}};
}

std::string OfferedSaveName(const std::string& currentFileName) {
  const NameParts parts = SplitName(currentFileName);
  return parts.directory + parts.name;
}

void SaveScreen(core::Editor& editor) {
  kit::Kit& kit = editor.kit;
  std::string saveName = OfferedSaveName(editor.currentFileName);
  if (!dialogs::PromptLine(kit, kSavePrompt, true, kSaveNameLength, saveName)) return;
  // An empty name, or one that names only a directory, names no file:
  // nothing to save (it would otherwise make the hidden files ".ASC",
  // ".ANS" and ".AVT").
  const NameParts typed = SplitName(saveName);
  if (typed.name.empty() && typed.extension.empty()) return;

  const std::vector<SaveTarget> targets = SaveTargets(saveName);
  // One file in the way is enough to ask, and the single answer counts for all targets.
  const bool exists = std::any_of(targets.begin(), targets.end(),
                                  [&](const SaveTarget& t) { return environment::FileExists(editor.dos, t.file); });
  if (exists && dialogs::ConfirmBox(kit, kOverwriteHeader, false) != dialogs::kConfirmYes) return;

  const std::optional<core::Area> area = areas::MarkArea(editor);
  if (!area) return;
  const int action = dialogs::ActionMenu(kit);
  // Past this check the number is cast straight to StartAction, whose values 1 to 3 are the menu's
  // own numbering.
  if (action == 0) return;

  editor.HideMouse();
  // A failing file does not stop the others; each tells its own beeps.
  for (const SaveTarget& target : targets) {
    WriteWindowArea(kit, editor.dos, editor.EditWindow(), target.file, target.format, *area,
                    static_cast<StartAction>(action), EditorScreenExtras(editor));
  }
  editor.ShowMouse();
}

}  // namespace canvaro::screenfiles
