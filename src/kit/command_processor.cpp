#include "kit/command_processor.h"

#include "kit/kit.h"

namespace canvaro::kit {

CommandProcessor::CommandProcessor(Kit& kit) : kit_(kit) {}

void CommandProcessor::Bind(KeyWord key, std::uint8_t code) {
  // A binding to the typed-character command makes the key plain again.
  const std::uint8_t stored = code == cmd::kChar ? 0 : code;
  if (KeyChar(key) != 0)
    charTable_[KeyChar(key)] = stored;
  else
    scanTable_[KeyScan(key)] = stored;
}

std::uint8_t CommandProcessor::Lookup(KeyWord key) const {
  // A character that came as text is typed, whatever its byte is bound to.
  if (IsMarkedText(key)) return cmd::kChar;
  const std::uint8_t ch = KeyChar(key);
  if (ch == 0) return scanTable_[KeyScan(key)];
  if (charTable_[ch] != 0) return charTable_[ch];
  if ((ch >= 32 && ch <= 126) || ch >= 128) return cmd::kChar;
  if (ch <= 31 && controlCharsTyped_) return cmd::kChar;
  return cmd::kNone;
}

Command CommandProcessor::GetNext() {
  const KeyWord key = kit_.WaitKey(mouseKeys_);
  return Command{Lookup(key), key};
}

}  // namespace canvaro::kit
