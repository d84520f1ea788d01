#pragma once
// A temporary directory for file tests, removed with everything in it, and
// a guard that makes a directory current for the length of a test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace canvaro::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "canvaro-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // With symbolic links resolved, the path compares equal to what current_path reports inside
    // the directory.
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempDir() {
    std::error_code ignored;
    // Read-only entries must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      // chmod follows symbolic links, so they are skipped to leave targets outside the directory
      // alone. A directory gets its permissions back before the iterator descends into it.
      if (!entry.is_symlink()) chmod(entry.path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = Path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
  }
  std::string MakeDir(const std::string& name) const {
    const std::string p = Path(name);
    std::filesystem::create_directories(p);
    return p;
  }
  // A copy of a file from elsewhere (a fixture, a corpus screen) under its
  // own name, for a program that keeps files beside what it opens (the
  // editor's lock file) and must not do so in a shared directory.
  std::string Copy(const std::string& source) const {
    const std::string p = Path(std::filesystem::path(source).filename().string());
    std::filesystem::copy_file(source, p, std::filesystem::copy_options::overwrite_existing);
    return p;
  }
  std::string MakeFifo(const std::string& name) const {
    const std::string p = Path(name);
    if (mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return p;
  }

 private:
  std::string path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  // Drops the file type bits: 0100644 becomes 0644.
  return st.st_mode & 07777;
}

// Makes a directory current; the previous one comes back at the end.
class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::string& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Declare the guard after the TempDir it enters, so the directory is left before it is removed.
  ~CurrentDirectoryGuard() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace canvaro::test
