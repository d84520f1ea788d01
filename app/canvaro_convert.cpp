// canvaro-convert: the screen converter as a program. The converting is
// done by the converter library; this program adds the picture renderer
// for .PNG output, which draws through libansilove. The library (with the
// image libraries it needs) is opened only when a picture is to be drawn,
// so that every other conversion starts as fast as a program without it.

#include <ansilove.h>
#include <sys/mman.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/convert.h"
#include "platform/shared_library.h"
#include "platform/signal_exit.h"
#include "platform/terminal_size.h"

namespace {

using canvaro::converter::PngPicture;

// libansilove's functions the renderer calls, found in the library once it
// is open.
struct AnsiloveFunctions {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_binary) binary = nullptr;
  decltype(&ansilove_error) error = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
};

// The picture renderer: opens libansilove the first time it draws.
class AnsiloveRenderer {
 public:
  // The binary screen drawn by libansilove's binary-screen renderer in the
  // 8 x 16 PC font (code page 437) and the 16 PC colours, one 8-pixel-wide
  // character cell to each of the row's columns. The renderer is handed the
  // screen in memory rather than a file it maps itself.
  PngPicture Render(std::string_view screen, int columns) {
    if (!Open()) return {"", problem_};
    std::vector<std::uint8_t> bytes(screen.begin(), screen.end());
    ansilove_ctx ctx;
    ansilove_options options;
    if (functions_.init(&ctx, &options) != 0) return {"", "the renderer could not be started"};
    options.font = ANSILOVE_FONT_CP437;
    options.bits = 8;
    options.columns = static_cast<std::int16_t>(columns);
    options.icecolors = false;
    ctx.buffer = bytes.data();
    ctx.length = bytes.size();
    ctx.maplen = 0;
    PngPicture picture;
    if (functions_.binary(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0) {
      const char* why = functions_.error(&ctx);
      picture.error = why != nullptr && *why != '\0' ? why : "the renderer gave no picture";
    } else {
      picture.png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<std::size_t>(ctx.png.length));
    }
    // The screen is ours, not a mapping of the renderer's: the clean-up must
    // free only the picture.
    ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
    functions_.clean(&ctx);
    return picture;
  }

 private:
  // Opens the library and finds its functions, once; false (with the
  // reason in problem_) when that cannot be done.
  bool Open() {
    if (library_) return problem_.empty();
    library_.emplace(CANVARO_PNG_LIBRARY);
    if (library_->ok()) {
      functions_.init = reinterpret_cast<decltype(functions_.init)>(library_->Function("ansilove_init"));
      functions_.binary = reinterpret_cast<decltype(functions_.binary)>(library_->Function("ansilove_binary"));
      functions_.error = reinterpret_cast<decltype(functions_.error)>(library_->Function("ansilove_error"));
      functions_.clean = reinterpret_cast<decltype(functions_.clean)>(library_->Function("ansilove_clean"));
    }
    if (!library_->ok() || !functions_.init || !functions_.binary || !functions_.error || !functions_.clean)
      problem_ = "the picture library " CANVARO_PNG_LIBRARY " cannot be loaded (" + library_->error() + ")";
    return problem_.empty();
  }

  std::optional<canvaro::platform::SharedLibrary> library_;
  AnsiloveFunctions functions_;
  std::string problem_;
};

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends the program removes the file being written.
  const canvaro::platform::SignalExit signals;
  const std::vector<std::string> args(argv + 1, argv + argc);
  AnsiloveRenderer renderer;
  canvaro::converter::ConvertTools tools;
  tools.version = CANVARO_VERSION;
  tools.renderPng = [&renderer](std::string_view screen, int columns) { return renderer.Render(screen, columns); };
  constexpr int kStandardOutput = 1;
  if (const auto size = canvaro::platform::TerminalSizeOf(kStandardOutput)) {
    tools.terminalCols = size->cols;
    tools.terminalRows = size->rows;
  }
  tools.setEndingText = [](std::string_view text) {
    canvaro::platform::SignalExit::SetEndingText(kStandardOutput, text);
  };
  const int status = canvaro::converter::RunConvert(args, std::cout, std::cerr, tools);
  std::cout.flush();
  return std::cout ? status : canvaro::converter::kConvertFailure;
}
