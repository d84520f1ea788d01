#pragma once
// The size of the terminal an output goes to.

#include <optional>

namespace canvaro::platform {

struct TerminalSize {
  int cols = 0;
  int rows = 0;
};

// The columns and rows of the terminal behind the file descriptor, or
// nothing when it is not a terminal (a pipe, a file) or tells no size.
std::optional<TerminalSize> TerminalSizeOf(int fd);

}  // namespace canvaro::platform
