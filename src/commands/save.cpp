#include "commands/save.h"

#include <algorithm>
#include <cctype>

#include "areas/mark_area.h"
#include "commands/area_file.h"
#include "core/editor.h"
#include "dialogs/boxes.h"
#include "dialogs/menu.h"
#include "environment/file_helpers.h"
#include "kit/cp437.h"
#include "platform/error_text.h"

namespace canvaro::commands {
namespace {

constexpr char kSavePrompt[] = "FileName: ";
// Names as long as the platform allows; the field scrolls sideways.
constexpr int kSaveNameLength = static_cast<int>(environment::kMaxText);
constexpr char kOverwriteHeader[] = "[ Overwrite File ]";

struct ExtensionFormat {
  const char* extension;
  ScreenFormat format;
};
// The writer of each extension (compared ignoring case); any other
// extension is plain text.
constexpr ExtensionFormat kExtensionFormats[] = {
    {".AVT", ScreenFormat::Avatar},
    {".ANS", ScreenFormat::Ansi},
    {".INC", ScreenFormat::Source},
    {".PAS", ScreenFormat::Source},
    {".UTF8ANS", ScreenFormat::Utf8Ansi},
};

// A name without extension saves the same area in these three forms.
constexpr ExtensionFormat kAllForms[] = {
    {".ASC", ScreenFormat::Text},
    {".ANS", ScreenFormat::Ansi},
    {".AVT", ScreenFormat::Avatar},
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  return text;
}

bool HasSmallLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

using kit::ShortenMiddle;

constexpr auto kMessageWidth = static_cast<std::size_t>(core::Editor::kTitleMessageWidth);
constexpr std::string_view kSaved = "Saved ";

std::string Fit(std::string text) {
  if (text.size() > kMessageWidth) text.resize(kMessageWidth);
  return text;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "Saved " and the names, made to fit: the forms of one name told once
// ("NAME.ASC, .ANS, .AVT"), else every name shortened alike.
std::string SavedMessage(const std::vector<std::string>& names) {
  const std::string all = std::string(kSaved) + Joined(names);
  if (all.size() <= kMessageWidth || names.empty()) return all;
  std::vector<NameParts> parts;
  for (const std::string& name : names) parts.push_back(SplitName(name));
  const bool oneStem =
      std::all_of(parts.begin(), parts.end(), [&](const NameParts& p) { return p.name == parts[0].name; });
  if (names.size() > 1 && oneStem) {
    std::string tail = parts[0].extension;
    for (std::size_t i = 1; i < parts.size(); ++i) tail += ", " + parts[i].extension;
    if (kSaved.size() + tail.size() < kMessageWidth)
      return std::string(kSaved) + ShortenMiddle(parts[0].name, kMessageWidth - kSaved.size() - tail.size()) + tail;
  }
  const std::size_t separators = 2 * (names.size() - 1);
  const std::size_t each = (kMessageWidth - kSaved.size() - std::min(separators, kMessageWidth - kSaved.size())) /
                           names.size();
  std::vector<std::string> shortened;
  for (const std::string& name : names) shortened.push_back(ShortenMiddle(name, each));
  return Fit(std::string(kSaved) + Joined(shortened));
}

// The title row's message when the typed name, or a file it stands for,
// is no file to write ("tmp is a directory"); nothing when all may be
// written.
std::optional<std::string> RefusedOutput(platform::Dos& dos, const std::string& saveName,
                                         const std::vector<SaveTarget>& targets) {
  std::vector<std::string> files;
  for (const SaveTarget& target : targets) files.push_back(target.file);
  const std::optional<OutputRefusal> refusal = RefuseOutput(dos, saveName, files);
  if (!refusal) return std::nullopt;
  const std::string tail = " " + refusal->reason;
  return NameMessage(kit::NameGlyphs(LastPart(refusal->name)), tail).value_or(Fit("Not saved: " + refusal->reason));
}

// After a save whose cells act as codes in a file (the most in any one of
// them): "Saved PIC.ANS; 3 cells act as codes", the name shortened to make
// room; several files are told by their number.
std::string CodesSavedMessage(const std::vector<std::string>& names, std::size_t codes) {
  const std::string tail =
      "; " + std::to_string(codes) + (codes == 1 ? " cell acts as code" : " cells act as codes");
  if (names.size() != 1) return std::string(kSaved) + std::to_string(names.size()) + " files" + tail;
  const std::size_t room = kMessageWidth - std::min(kMessageWidth, kSaved.size() + tail.size());
  return std::string(kSaved) + ShortenMiddle(names.front(), room) + tail;
}

}  // namespace

std::optional<OutputRefusal> RefuseOutput(platform::Dos& dos, const std::string& output,
                                          const std::vector<std::string>& files) {
  std::vector<std::string> names{output};
  names.insert(names.end(), files.begin(), files.end());
  for (const std::string& name : names)
    if (std::optional<std::string> reason = environment::NotAFileToWrite(dos, name)) return OutputRefusal{name, *reason};
  return std::nullopt;
}

NameParts SplitName(const std::string& fullName) {
  const std::size_t slash = fullName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = fullName.rfind('.');
  const std::size_t nameEnd = dot == std::string::npos || dot < nameStart ? fullName.size() : dot;
  return {fullName.substr(0, nameStart), fullName.substr(nameStart, nameEnd - nameStart), fullName.substr(nameEnd)};
}

bool IsExtension(std::string_view extension, std::string_view wanted) {
  return extension.size() == wanted.size() &&
         std::equal(extension.begin(), extension.end(), wanted.begin(),
                    [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

ScreenFormat FormatForExtension(const std::string& extension) {
  for (const ExtensionFormat& entry : kExtensionFormats)
    if (IsExtension(extension, entry.extension)) return entry.format;
  return ScreenFormat::Text;
}

std::vector<SaveTarget> SaveTargets(const std::string& saveName) {
  const NameParts parts = SplitName(saveName);
  if (!parts.extension.empty()) return {{saveName, FormatForExtension(parts.extension)}};
  const bool small = HasSmallLetter(parts.name);
  std::vector<SaveTarget> targets;
  for (const ExtensionFormat& form : kAllForms)
    targets.push_back({saveName + (small ? Lower(form.extension) : form.extension), form.format});
  return targets;
}

std::string OfferedSaveName(const std::string& currentFileName) {
  const NameParts parts = SplitName(currentFileName);
  return parts.directory + parts.name;
}

std::string SaveMessage(const std::vector<std::string>& files, const std::vector<ScreenFileResult>& results) {
  std::vector<std::string> names;
  // Names as they show on the screen, one cell to a character.
  for (const std::string& file : files) names.push_back(kit::NameGlyphs(LastPart(file)));
  const auto failed = std::find_if(results.begin(), results.end(), [](const ScreenFileResult& r) { return !r.ok(); });
  if (failed == results.end()) {
    std::size_t codes = 0;
    for (const ScreenFileResult& r : results) codes = std::max(codes, r.codeCells);
    if (codes == 0) return SavedMessage(names);
    return Fit(CodesSavedMessage(names, codes));
  }

  const std::string reason = platform::FailureText(failed->failure);
  const bool allFailed = std::none_of(results.begin(), results.end(), [](const ScreenFileResult& r) { return r.ok(); });
  if (!allFailed) return FailureMessage(names[static_cast<std::size_t>(failed - results.begin())], "not saved", reason);
  return Fit("Not saved: " + reason);
}

std::string FailureMessage(const std::string& shownName, std::string_view what, const std::string& reason) {
  const std::string tail = " " + std::string(what) + ": " + reason;
  if (std::optional<std::string> named = NameMessage(shownName, tail)) return *named;
  std::string alone = tail.substr(1);
  if (!alone.empty() && alone[0] >= 'a' && alone[0] <= 'z') alone[0] = static_cast<char>(alone[0] - 'a' + 'A');
  return Fit(alone);
}

std::optional<std::string> NameMessage(const std::string& shownName, std::string_view tail) {
  constexpr std::size_t kShortestName = 5;
  if (tail.size() + std::min(kShortestName, shownName.size()) > kMessageWidth) return std::nullopt;
  return ShortenMiddle(shownName, kMessageWidth - tail.size()) + std::string(tail);
}

void SaveScreen(core::Editor& editor) {
  kit::Kit& kit = editor.kit;
  std::string saveName = OfferedSaveName(editor.CurrentFileName());
  // The name is kept as typed: board software on Linux looks for the names
  // it was given.
  if (!dialogs::PromptFileName(kit, kSavePrompt, kSaveNameLength, saveName)) return;
  // An empty name, or one that names only a directory, names no file:
  // nothing to save (it would otherwise make the hidden files ".ASC",
  // ".ANS" and ".AVT").
  const NameParts typed = SplitName(saveName);
  if (typed.name.empty() && typed.extension.empty()) return;

  const std::vector<SaveTarget> targets = SaveTargets(saveName);
  // A directory or a device is no file to write, nor to write beside: two
  // beeps, as for a file that cannot be created, and the title row says so.
  if (const std::optional<std::string> refused = RefusedOutput(editor.dos, saveName, targets)) {
    kit.Write("\a\a");
    editor.ShowTitleMessage(*refused);
    return;
  }
  const bool exists = std::any_of(targets.begin(), targets.end(),
                                  [&](const SaveTarget& t) { return environment::FileExists(editor.dos, t.file); });
  if (exists && dialogs::ConfirmBox(kit, kOverwriteHeader, false) != dialogs::kConfirmYes) return;

  const std::optional<core::Area> area = areas::MarkArea(editor);
  if (!area) return;
  const int action = dialogs::ActionMenu(kit);
  if (action == 0) return;

  editor.HideMouse();
  // A failing file does not stop the others; each tells its own beeps. An
  // existing file is written under its own name, whatever case was typed.
  std::vector<std::string> written;
  std::vector<ScreenFileResult> results;
  for (const SaveTarget& target : targets) {
    written.push_back(editor.dos.ResolveName(target.file));
    results.push_back(WriteWindowArea(kit, editor.dos, editor.EditWindow(), target.file, target.format, *area,
                                      static_cast<StartAction>(action), EditorScreenExtras(editor)));
  }
  editor.ShowMouse();
  // Only the whole picture written puts it in a file; after a part, the
  // rest is still unsaved work.
  const bool wholeArea = *area == editor.WholePicture();
  if (wholeArea && std::all_of(results.begin(), results.end(), [](const ScreenFileResult& r) { return r.ok(); }))
    editor.MarkSaved();
  editor.ShowTitleMessage(SaveMessage(written, results));
}

}  // namespace canvaro::commands
