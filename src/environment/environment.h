#pragma once
// The environment subsystem's state for one run, owned by the application:
// the program's image (from which the board records are allocated), the
// memory stand-ins the machine offers, the swap stores over them, and what
// the board check found.

#include <optional>

#include "environment/board_config.h"
#include "environment/swap_stores.h"
#include "platform/dos.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"

namespace canvaro::environment {

struct Environment {
  // The memory stand-ins are chosen by the platform's settings.
  explicit Environment(platform::Dos& dos)
      : drivers(platform::MemoryDrivers::FromSettings(dos)), swap(dos, image, drivers) {}

  platform::MemoryImage image;
  platform::MemoryDrivers drivers;
  SwapStores swap;
  std::optional<BoardConfig> board;
};

}  // namespace canvaro::environment
