#pragma once
// The command processor: a key table that maps key words to command codes.

#include <array>
#include <cstdint>

#include "kit/keys.h"

namespace canvaro::kit {

class Kit;

// A command read from the processor: its code and the key word that gave it.
struct Command {
  std::uint8_t code = 0;
  KeyWord key = 0;
};

// Command codes with a fixed meaning to the kit's own widgets.
namespace cmd {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kChar = 1;     // a plain typed character
inline constexpr std::uint8_t kSelect = 3;
inline constexpr std::uint8_t kQuit = 4;
inline constexpr std::uint8_t kMouseSelect = 6;
inline constexpr std::uint8_t kHome = 8;
inline constexpr std::uint8_t kEnd = 9;
inline constexpr std::uint8_t kLeft = 10;
inline constexpr std::uint8_t kRight = 11;
inline constexpr std::uint8_t kUp = 12;
inline constexpr std::uint8_t kDown = 13;
inline constexpr std::uint8_t kPgUp = 18;
inline constexpr std::uint8_t kPgDn = 19;
}  // namespace cmd

class CommandProcessor {
 public:
  // Starts with an empty key table and both options off.
  explicit CommandProcessor(Kit& kit);

  // Binds a key word to a command code 1..255; rebinding replaces. Binding
  // to 1 (or Unbind) makes the key plain again. A key word whose low byte is
  // not 0 is matched by its character alone; an extended key by its scan
  // code.
  void Bind(KeyWord key, std::uint8_t code);
  void Unbind(KeyWord key) { Bind(key, cmd::kChar); }

  // Unbound control characters 1..31 give command 1 (typed characters).
  void SetControlCharsTyped(bool on) { controlCharsTyped_ = on; }
  // Mouse buttons are keys: 0xEF00 and 0xEE00 are read like other keys
  // (otherwise they are skipped while waiting).
  void SetMouseButtonsAreKeys(bool on) { mouseKeys_ = on; }
  bool MouseButtonsAreKeys() const { return mouseKeys_; }

  // The code a key word gives: 1 for a character that came as text with
  // the text mark (whatever its byte is bound to); its binding; otherwise 1
  // for a character 32..126 or 128..255 (and 1..31 with the option on),
  // else 0.
  std::uint8_t Lookup(KeyWord key) const;

  // Waits for the next key (or mouse button) and returns its command.
  Command GetNext();

  Kit& kit() const { return kit_; }

 private:
  Kit& kit_;
  std::array<std::uint8_t, 256> charTable_{};  // by character, 0 = unbound
  std::array<std::uint8_t, 256> scanTable_{};  // by scan code, 0 = unbound
  bool controlCharsTyped_ = false;
  bool mouseKeys_ = false;
};

}  // namespace canvaro::kit
