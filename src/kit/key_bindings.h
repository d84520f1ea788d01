#pragma once
// A widget's own keys as data: the key words and the command codes they
// are bound to when the widget is created.

#include <cstdint>
#include <span>

#include "kit/command_processor.h"
#include "kit/keys.h"

namespace canvaro::kit {

struct KeyBinding {
  KeyWord key;
  std::uint8_t code;
};

inline void BindAll(CommandProcessor& commands, std::span<const KeyBinding> bindings) {
  for (const KeyBinding& binding : bindings) commands.Bind(binding.key, binding.code);
}

}  // namespace canvaro::kit
