#pragma once
// Arithmetic on PC text attributes (bits 0-2 foreground, bit 3 intensity,
// bits 4-6 background, bit 7 blink).

#include <cstdint>

namespace canvaro::core {

inline constexpr std::uint8_t kBlinkBit = 0x80;
inline constexpr std::uint8_t kIntensityBit = 0x08;

constexpr std::uint8_t SwitchBlink(std::uint8_t a) { return static_cast<std::uint8_t>(a ^ kBlinkBit); }
constexpr std::uint8_t SwitchIntensity(std::uint8_t a) { return static_cast<std::uint8_t>(a ^ kIntensityBit); }
// The two halves exchanged: foreground with intensity becomes background
// with blink and the other way round. Applying it twice gives a back.
constexpr std::uint8_t ReverseAttribute(std::uint8_t a) {
  return static_cast<std::uint8_t>(((a >> 4) | (a << 4)) & 0xFF);
}

static_assert(ReverseAttribute(0x1E) == 0xE1);
static_assert(ReverseAttribute(0x9F) == 0xF9);
static_assert(SwitchBlink(0x1E) == 0x9E);
static_assert(SwitchIntensity(0x1E) == 0x16);

}  // namespace canvaro::core
