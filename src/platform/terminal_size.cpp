/*
 * Asks the terminal driver for the window size behind a descriptor.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace canvaro::platform {

std::optional<TerminalSize> TerminalSizeOf(int fd) {
  if (isatty(fd) == 0) return std::nullopt;
  winsize ws{};
  // A terminal whose size was never set reports 0.
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace canvaro::platform
