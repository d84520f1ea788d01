// canvaro-convert: loads screen files into an 80 x 23 edit area exactly as
// the editor's load does, and writes the area with the writer the output
// name's extension selects, as the save command does. It runs the editor
// on the headless kit: no terminal is needed.

#include <cctype>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/application.h"
#include "core/editor.h"
#include "environment/file_helpers.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"
#include "screenfiles/load.h"
#include "screenfiles/save.h"
#include "screenfiles/screen_file.h"

namespace {

using namespace canvaro;

constexpr char kUsage[] =
    "Usage: canvaro-convert [options] INPUT... OUTPUT\n"
    "\n"
    "Loads each INPUT in order into the 80 x 23 edit area, exactly as the\n"
    "editor's load command does (every file cleared and executed as ANSI,\n"
    "Avatar and text; the interpreter's colour and saved cursor carry from one\n"
    "file to the next), then writes the area to OUTPUT as the save command\n"
    "does. The extension of OUTPUT, in any case, selects the writer:\n"
    "  .ANS  ANSI          .AVT  Avatar       .PAS, .INC  program source\n"
    "  .BIN  binary (each cell as character and attribute byte, row by row)\n"
    "  none  OUTPUT.ASC, OUTPUT.ANS and OUTPUT.AVT\n"
    "  any other: plain text\n"
    "An existing output file is replaced only once the new one is complete.\n"
    "\n"
    "Options:\n"
    "  --area L,T,R,B          edit-area columns L..R and rows T..B to write\n"
    "                          (default 1,1,80,23)\n"
    "  --start none|home|clear what the file begins with (default none)\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "Exit status: 0 written, 1 an input could not be read or an output not\n"
    "written, 2 wrong usage.\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Screens are converted, not performed: their music is not played.
class SilentSpeaker : public platform::Speaker {
 public:
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned) override {}
};

struct Options {
  core::Area area{1, 1, core::kEditCols, core::kEditRows};
  screenfiles::StartAction start = screenfiles::StartAction::None;
  std::vector<std::string> inputs;
  std::string output;
  bool help = false;
  bool version = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string DosErrorText(int error) {
  switch (error) {
    case platform::dos_error::kFileNotFound:
      return "file not found";
    case platform::dos_error::kPathNotFound:
      return "path not found";
    case platform::dos_error::kTooManyOpenFiles:
      return "too many open files";
    case platform::dos_error::kAccessDenied:
      return "access denied";
    case platform::dos_error::kNotEnoughMemory:
      return "not enough memory";
    case platform::dos_error::kWriteFault:
      return "write fault (disk full or input/output error)";
    default:
      return "DOS error " + std::to_string(error);
  }
}

int ParseNumber(const std::string& text, const std::string& what) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--area: " + what + " is not a number: \"" + text + "\"");
  return std::stoi(text);
}

core::Area ParseArea(const std::string& text) {
  std::vector<std::string> parts{""};
  for (char c : text) {
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() != 4) throw UsageError("--area needs L,T,R,B, four numbers: \"" + text + "\"");
  const core::Area area{ParseNumber(parts[0], "L"), ParseNumber(parts[1], "T"), ParseNumber(parts[2], "R"),
                        ParseNumber(parts[3], "B")};
  if (area.left < 1 || area.left > area.right || area.right > core::kEditCols)
    throw UsageError("--area: columns must satisfy 1 <= L <= R <= 80");
  if (area.top < 1 || area.top > area.bottom || area.bottom > core::kEditRows)
    throw UsageError("--area: rows must satisfy 1 <= T <= B <= 23");
  return area;
}

screenfiles::StartAction ParseStart(const std::string& text) {
  if (text == "none") return screenfiles::StartAction::None;
  if (text == "home") return screenfiles::StartAction::Home;
  if (text == "clear") return screenfiles::StartAction::ClearScreen;
  throw UsageError("--start must be none, home or clear: \"" + text + "\"");
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const std::string& option) -> std::string {
      const std::string prefix = option + "=";
      if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
      if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
      return args[++i];
    };
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      names.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--area" || arg.rfind("--area=", 0) == 0) {
      options.area = ParseArea(value("--area"));
    } else if (arg == "--start" || arg.rfind("--start=", 0) == 0) {
      options.start = ParseStart(value("--start"));
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (options.help || options.version) return options;
  if (names.size() < 2) throw UsageError("needs at least one INPUT and the OUTPUT");
  options.output = names.back();
  names.pop_back();
  if (options.output.empty() || options.output.back() == '/')
    throw UsageError("OUTPUT must name a file: \"" + options.output + "\"");
  options.inputs = std::move(names);
  return options;
}

// Why an input cannot be loaded as a file, or nothing when it can: it must
// be a regular file that reads to its end.
std::optional<std::string> InputProblem(platform::Dos& dos, const std::string& name) {
  if (screenfiles::HasWildcard(name)) return "a name with * or ? is a mask to the editor, not a file";
  if (!dos.Exists(name)) return "file not found";
  if (!dos.IsRegularFile(name)) return "not a regular file";
  platform::Handle handle = platform::kNoHandle;
  if (const int err = dos.Open(name, platform::open_mode::kReadDenyNone, handle); err != platform::dos_error::kOk)
    return DosErrorText(err);
  std::vector<char> block(screenfiles::kLoadBlockSize);
  int err = platform::dos_error::kOk;
  for (;;) {
    std::size_t got = 0;
    err = dos.Read(handle, block.data(), block.size(), got);
    if (err != platform::dos_error::kOk || got == 0) break;
  }
  dos.Close(handle);
  if (err != platform::dos_error::kOk) return DosErrorText(err);
  return std::nullopt;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The files OUTPUT stands for: the save command's rules applied to its last
// path component, the extension compared as capitals; .BIN is binary.
std::vector<screenfiles::SaveTarget> OutputTargets(const std::string& output) {
  const screenfiles::NameParts parts = screenfiles::SplitName(output);
  if (parts.extension.empty()) {
    std::vector<screenfiles::SaveTarget> targets = screenfiles::SaveTargets(parts.name);
    for (screenfiles::SaveTarget& target : targets) target.file = parts.directory + target.file;
    return targets;
  }
  const std::string extension = Upper(parts.extension);
  if (extension == ".BIN") return {{output, screenfiles::ScreenFormat::Binary}};
  return {{output, screenfiles::FormatForExtension(extension)}};
}

int Convert(const Options& options) {
  platform::Dos dos;
  for (const std::string& input : options.inputs) {
    if (const std::optional<std::string> problem = InputProblem(dos, input)) {
      std::fprintf(stderr, "canvaro-convert: cannot read %s: %s\n", input.c_str(), problem->c_str());
      return kExitFailure;
    }
  }

  kit::HeadlessBackend backend(/*colour=*/true, /*mouse=*/false);
  platform::RealClock clock;
  kit::Kit kit(backend, clock);
  SilentSpeaker speaker;
  core::Editor editor(kit, dos, clock, speaker);
  // The first input is the editor's start screen, the others are loaded
  // after it, one by one.
  dos.SetArgs({options.inputs.front()});
  core::StartUnits(editor);
  editor.Startup();
  for (std::size_t i = 1; i < options.inputs.size(); ++i) {
    editor.currentFileName = dos.FullPath(options.inputs[i]);
    screenfiles::LoadScreenFile(editor, editor.currentFileName);
  }

  int status = 0;
  for (const screenfiles::SaveTarget& target : OutputTargets(options.output)) {
    const screenfiles::ScreenFileResult result = screenfiles::WriteWindowArea(
        kit, dos, editor.EditWindow(), target.file, target.format, options.area, options.start);
    if (!result.ok()) {
      const char* what = result.stage == screenfiles::ScreenFileResult::Stage::NotCreated ? "create" : "write";
      std::fprintf(stderr, "canvaro-convert: cannot %s %s: %s\n", what, target.file.c_str(),
                   DosErrorText(result.dosError).c_str());
      status = kExitFailure;
    }
  }
  editor.Shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "canvaro-convert: %s\n\n%s", error.what(), kUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("canvaro-convert " CANVARO_VERSION);
    return 0;
  }
  try {
    return Convert(options);
  } catch (const platform::RuntimeError& error) {
    std::fprintf(stderr, "%s\n", platform::RuntimeErrorText(error).c_str());
    return error.number;
  } catch (const platform::ProgramExit& exit) {
    std::fprintf(stderr, "canvaro-convert: the edit area could not be opened\n");
    return exit.code == 0 ? kExitFailure : exit.code;
  }
}
