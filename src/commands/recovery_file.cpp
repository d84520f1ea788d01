#include "commands/recovery_file.h"

#include "commands/area_file.h"
#include "commands/save.h"
#include "core/editor.h"
#include "platform/dos.h"
#include "platform/error_text.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "screenfiles/screen_rows.h"

namespace canvaro::commands {

namespace {

namespace dos_error = platform::dos_error;

// Creates `path` exclusively and writes all of `bytes` to the disk; a file
// that could not be written whole is removed again.
int WriteNewFile(platform::Dos& dos, const std::string& path, const std::string& bytes) {
  platform::Handle handle = platform::kNoHandle;
  if (const int err = dos.CreateExclusive(path, handle); err != dos_error::kOk) return err;
  std::size_t put = 0;
  int err = dos.Write(handle, bytes.data(), bytes.size(), put);
  if (err == dos_error::kOk && put != bytes.size()) err = dos_error::kWriteFault;
  if (err == dos_error::kOk) err = dos.Flush(handle);
  if (err != dos_error::kOk) dos.DeleteOpenFile(path, handle);
  const int closeError = dos.Close(handle);
  if (err == dos_error::kOk && closeError != dos_error::kOk) {
    dos.Delete(path);
    err = closeError;
  }
  return err;
}

// The first free name of base.save, base.save.1 ... in the directory (with
// its trailing "/"); an error other than "the name is taken" ends the search.
RecoveryResult WriteInDirectory(platform::Dos& dos, const std::string& dir, const std::string& base,
                                const std::string& bytes) {
  RecoveryResult result;
  for (int n = 0; n < kRecoveryAttempts; ++n) {
    std::string path = dir + base + kRecoverySuffix;
    if (n > 0) path += "." + std::to_string(n);
    result.dosError = WriteNewFile(dos, path, bytes);
    if (result.dosError == dos_error::kOk) {
      result.file = path;
      return result;
    }
    if (result.dosError != dos_error::kFileExists) return result;
  }
  return result;
}

}  // namespace

RecoveryResult WriteRecoveryFile(core::Editor& editor) {
  platform::Dos& dos = editor.dos;
  // The picture as the last finished command left it: a command cut short
  // (a move half dragged) is not in it.
  std::vector<kit::Cell> cells = editor.FinishedPicture();
  if (cells.empty()) cells = editor.PictureCells();
  screenfiles::CellRows rows;
  for (auto row = cells.begin(); row + core::kEditCols <= cells.end(); row += core::kEditCols)
    rows.emplace_back(row, row + core::kEditCols);
  // Written as a save of it would be: with the screen's iCE colours and its
  // SAUCE record, so nothing of the screen is lost.
  const std::string bytes = screenfiles::EncodeScreenFile(screenfiles::ScreenFormat::Ansi, rows,
                                                          screenfiles::StartAction::None, EditorScreenExtras(editor));

  const std::string full =
      editor.CurrentFileName().empty() ? dos.FullPath(kUntitled) : dos.FullPath(editor.CurrentFileName());
  const NameParts parts = SplitName(full);
  const std::string& dir = parts.directory;
  std::string base = parts.name + parts.extension;
  if (base.empty() || screenfiles::HasWildcard(base)) base = kUntitled;

  RecoveryResult result = WriteInDirectory(dos, dir, base, bytes);
  std::string here = dos.CurrentDirectory();
  if (!here.ends_with('/')) here += '/';
  if (!result.file && here != dir) result = WriteInDirectory(dos, here, base, bytes);
  return result;
}

std::string RecoveryNote(const RecoveryResult& result) {
  if (result.file) return "canvaro: the unsaved picture was written to " + platform::QuoteName(*result.file);
  return "canvaro: the unsaved picture could not be written (DOS error " + std::to_string(result.dosError) +
         ")";
}

}  // namespace canvaro::commands
