#pragma once
// A shared library opened while the program runs, for a part that only some
// runs need: the program pays for loading it (and everything it depends on)
// only when it is used. Closed when the object goes.

#include <string>

namespace canvaro::platform {

class SharedLibrary {
 public:
  // Opens the library by its file name, searched for as the dynamic linker
  // searches (for example "libansilove.so.1"). Whether that worked is
  // told by ok(); why not, by error().
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  // The dynamic linker's reason for the last failure (opening, or finding a
  // symbol).
  const std::string& error() const { return error_; }

  // The address of a function of the library, or nullptr (with error()
  // set) when it has none of that name.
  void* Function(const char* name);

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace canvaro::platform
