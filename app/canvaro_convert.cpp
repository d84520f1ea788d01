// canvaro-convert: the screen converter as a program. The converting is
// done by the screen-file library; this program adds the picture renderer
// for .PNG output, which draws through libansilove, so that the image
// library is linked into the converter only.

#include <ansilove.h>
#include <sys/mman.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signal_exit.h"
#include "screenfiles/convert.h"

namespace {

using canvaro::screenfiles::PngPicture;

// The binary screen drawn by libansilove's binary-screen renderer in the
// 8 x 16 PC font (code page 437) and the 16 PC colours, one 8-pixel-wide
// character cell to each of the row's columns. The renderer is handed the
// screen in memory rather than a file it maps itself.
PngPicture RenderPng(std::string_view screen, int columns) {
  std::vector<std::uint8_t> bytes(screen.begin(), screen.end());
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) return {"", "the renderer could not be started"};
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  options.columns = static_cast<std::int16_t>(columns);
  options.icecolors = false;
  ctx.buffer = bytes.data();
  ctx.length = bytes.size();
  ctx.maplen = 0;
  PngPicture picture;
  if (ansilove_binary(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0) {
    const char* why = ansilove_error(&ctx);
    picture.error = why != nullptr && *why != '\0' ? why : "the renderer gave no picture";
  } else {
    picture.png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<std::size_t>(ctx.png.length));
  }
  // The screen is ours, not a mapping of the renderer's: the clean-up must
  // free only the picture.
  ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  ansilove_clean(&ctx);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends the program removes the file being written.
  const canvaro::platform::SignalExit signals;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const canvaro::screenfiles::ConvertTools tools{CANVARO_VERSION, RenderPng};
  const int status = canvaro::screenfiles::RunConvert(args, std::cout, std::cerr, tools);
  std::cout.flush();
  return std::cout ? status : canvaro::screenfiles::kConvertFailure;
}
