#include "kit/dir_list.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kit/cp437.h"
#include "kit/kit.h"
#include "platform/dos.h"

namespace canvaro::kit {

namespace {

constexpr char kNoMatchText[] = "No matching files";
constexpr char kUnreadableText[] = "Directory not found";
// The longest full name the list hands back (the system's text limit); a
// longer one is refused rather than cut, since a cut name is another file.
constexpr std::size_t kMaxFullName = 255;

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The last part of a directory name with its trailing "/" ("b" for "/a/b/").
std::string LastPart(const std::string& directory) {
  const std::size_t end = directory.find_last_not_of('/');
  if (end == std::string::npos) return "";
  const std::size_t slash = directory.rfind('/', end);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return directory.substr(start, end + 1 - start);
}

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Orders names ignoring case; names equal but for case by their bytes, so
// that the order never depends on the directory's.
bool NameBefore(const std::string& a, const std::string& b) {
  const auto cmp = [](char x, char y) { return Lower(x) < Lower(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp)) return false;
  return a < b;
}

}  // namespace

std::unique_ptr<DirList> DirList::Create(Kit& kit, platform::Dos& dos, const PickListConfig& config) {
  if (!kit.AllowCreation()) return nullptr;
  PickListConfig listConfig = config;
  // Names of any length: a blank between columns and a mark on a name cut
  // short, so that one name never runs into the next.
  listConfig.separateColumns = true;
  listConfig.itemCount = 0;
  listConfig.itemText = nullptr;
  listConfig.initialItem = 1;
  std::unique_ptr<PickList> list = PickList::Create(kit, listConfig);
  if (!list) return nullptr;
  try {
    return std::unique_ptr<DirList>(new DirList(kit, dos, std::move(list)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DirList::DirList(Kit& kit, platform::Dos& dos, std::unique_ptr<PickList> list)
    : kit_(kit), dos_(dos), list_(std::move(list)), directory_(WithSlash(dos.CurrentDirectory())), pattern_("*") {
  list_->SetItems(0, [this](int item) { return ItemText(item); });
  list_->SetEmptyText(kNoMatchText);
}

DirList::~DirList() = default;

std::size_t DirList::EntryCount() const { return entries_.size(); }

// A directory's name cut short keeps its "/" after the mark, so that it
// still shows as a directory.
// Names show one cell to a character (kit/cp437.h).
std::string DirList::ItemText(int item) const {
  if (item < 1 || item > static_cast<int>(entries_.size())) return "";
  const Entry& entry = entries_[static_cast<std::size_t>(item - 1)];
  const std::string shown = NameGlyphs(entry.name);
  if (!entry.directory) return shown;
  const std::size_t width = static_cast<std::size_t>(list_->TextWidth());
  if (shown.size() + 1 <= width || width < 3) return shown + "/";
  return shown.substr(0, width - 2) + kCutMark + "/";
}

// The directory part is taken as written, not upper-cased: names on this
// system keep their case, and every name is matched ignoring case anyway.
void DirList::SetMask(const std::string& mask, std::uint8_t attrMask) {
  const std::size_t slash = mask.rfind('/');
  const std::string dirPart = slash == std::string::npos ? "." : mask.substr(0, slash + 1);
  pattern_ = slash == std::string::npos ? mask : mask.substr(slash + 1);
  if (pattern_.empty()) pattern_.assign(1, '*');
  directory_ = WithSlash(dos_.FullPath(dirPart));
  attrMask_ = attrMask;
}

bool DirList::Read() {
  entries_.clear();
  std::vector<platform::FindEntry> found;
  // Directories are always offered, so that the user can walk; files by
  // the attribute mask and the name pattern.
  const int err = dos_.Find(directory_ + "*", attrMask_ | platform::attr::kDirectory, found);
  const bool readable = err == platform::dos_error::kOk || err == platform::dos_error::kNoMoreFiles;
  if (readable) {
    for (platform::FindEntry& f : found) {
      const bool directory = (f.attr & platform::attr::kDirectory) != 0;
      if (!directory && !platform::MatchMask(pattern_, f.name)) continue;
      entries_.push_back(Entry{std::move(f.name), directory});
    }
  }
  // Files first, then directories, the parent last; each by name.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.directory != b.directory) return b.directory;
    const bool aParent = a.name == "..", bParent = b.name == "..";
    if (aParent != bParent) return bParent;
    return NameBefore(a.name, b.name);
  });
  list_->SetEmptyText(readable ? kNoMatchText : kUnreadableText);
  list_->SetItems(static_cast<int>(entries_.size()), [this](int item) { return ItemText(item); });
  list_->SetChoice(1);
  return readable;
}

// Goes into a directory of the list (".." the parent) and reads it; when it
// cannot be read the list stays where it was, with a beep.
void DirList::Enter(const std::string& name) {
  const std::string previous = directory_;
  directory_ = WithSlash(dos_.FullPath(directory_ + name + "/"));
  if (!Read()) {
    kit_.Beep();
    directory_ = previous;
    Read();
    return;
  }
  if (name != "..") return;
  // Back in the parent, the directory just left is highlighted.
  const std::string left = LastPart(previous);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].directory && entries_[i].name == left) list_->SetChoice(static_cast<int>(i) + 1);
}

std::string DirList::Run() {
  for (;;) {
    const std::uint8_t code = list_->Run();
    if (code != cmd::kSelect || entries_.empty()) return "";
    const Entry entry = entries_[static_cast<std::size_t>(list_->Choice() - 1)];
    if (entry.directory) {
      Enter(entry.name);
      continue;
    }
    std::string full = directory_ + entry.name;
    if (full.size() <= kMaxFullName) return full;
    kit_.Beep();
  }
}

}  // namespace canvaro::kit
