/*
 * Wraps dlopen, dlsym and dlclose in an object that owns the handle and keeps the text of the last
 * failure.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace canvaro::platform {
namespace {
std::string LinkerError(const char* fallback) {
  const char* why = dlerror();
  return why != nullptr ? why : fallback;
}
}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) {
  // RTLD_NODELETE keeps the library in memory after dlclose, so addresses obtained from Function
  // stay valid once this object is gone.
  handle_ = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) error_ = LinkerError("the library cannot be opened");
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Function(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();  // a symbol may be null by right: only dlerror tells a failure
  void* address = dlsym(handle_, name);
  if (address == nullptr) error_ = LinkerError("the function is missing");
  return address;
}

}  // namespace canvaro::platform
