#include "converter/convert.h"

#include <cerrno>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/area_file.h"
#include "converter/caller_stream.h"
#include "commands/load.h"
#include "commands/save.h"
#include "core/editor.h"
#include "environment/file_helpers.h"
#include "kit/cp437.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/screen_frames.h"
#include "kit/window.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/error_text.h"
#include "platform/speaker.h"
#include "screenfiles/asciicast.h"
#include "screenfiles/caller_screen.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "shell/application.h"
#include "shell/command_shell.h"

namespace canvaro::converter {

using commands::EditorScreenExtras;
using commands::IsExtension;
using commands::LoadScreenFile;
using commands::ReadWindowArea;
using commands::SaveTarget;
using commands::SaveTargets;
using commands::SplitName;
using commands::WriteWindowArea;
using screenfiles::CellRows;
using screenfiles::EncodeScreenFile;
using screenfiles::HasWildcard;
using screenfiles::LineSpeed;
using screenfiles::LineTime;
using screenfiles::ScreenExtras;
using screenfiles::ScreenFileResult;
using screenfiles::ScreenFormat;
using screenfiles::StartAction;

namespace {

// The binary screen fed to the PNG renderer for rows of cells: the
// attribute's bit 7 (blink) is cleared, so that the picture shows the
// background as a PC text screen with blinking enabled does (colours 0 to
// 7) and a blinking character in its visible phase.
std::string PngScreenBytes(std::span<const CellRow> rows) {
  std::string bytes;
  for (const CellRow& row : rows) {
    for (const kit::Cell& cell : row) {
      bytes += static_cast<char>(cell.ch);
      bytes += static_cast<char>(cell.attr & 0x7F);
    }
  }
  return bytes;
}

constexpr char kUsage[] =
    "Usage: canvaro-convert [options] INPUT... OUTPUT\n"
    "\n"
    "Loads each INPUT in order into the picture, exactly as the editor's load\n"
    "command does (every file cleared and executed as ANSI and text, a .AVT\n"
    "file, in any case, also with its Avatar codes; a binary screen, .BIN or\n"
    "a record saying binary text, read straight into the cells; the picture\n"
    "has 80 columns and the rows the file stores, 23 to 999; the\n"
    "interpreter's colour and saved cursor carry from one file to the next),\n"
    "then writes the area, by default every row, to OUTPUT as the save\n"
    "command does. The extension of OUTPUT (what follows the last dot of its\n"
    "last part), in any case, selects the writer:\n"
    "  .ANS  ANSI          .AVT  Avatar       .PAS, .INC  program source\n"
    "  .BIN  binary (each cell as character and attribute byte, row by row)\n"
    "  .UTF8ANS  ANSI in UTF-8 for today's terminals (no SAUCE record)\n"
    "  .PNG  a picture of the area as a PC text screen shows it (8 x 16 pixel\n"
    "        characters in the 16 PC colours; blinking cells shown steady)\n"
    "  none  OUTPUT.ASC, OUTPUT.ANS and OUTPUT.AVT (.asc, .ans and .avt when\n"
    "        the name has a small letter)\n"
    "  any other: plain text\n"
    "OUTPUT \"-\" writes the UTF-8 form to standard output.\n"

    "The SAUCE record of the last INPUT is written after a plain-text, ANSI\n"
    "or Avatar picture, updated for it.\n"
    "An existing output file is replaced only once the new one is complete.\n"
    "\n"
    "Played as a caller sees it, one INPUT on a caller's 80 x 25 terminal at\n"
    "a line speed (drawn as it arrives, with its cursor moves and redraws):\n"
    "  --bps N INPUT -       streams it to standard output at N bps, as\n"
    "                        positioned UTF-8 writes for today's terminals (a\n"
    "                        terminal of 24 rows shows the caller's rows 2..25)\n"
    "  [--bps N] INPUT X.cast  an asciinema recording (asciicast version 2) of\n"
    "                        it at N bps (default 9600)\n"
    "N is bits per second, ten to a byte; 0 plays everything at once. A\n"
    "sequence ESC [ Ps1 ; Ps2 * r in the file changes the speed on the way.\n"
    "\n"
    "Options:\n"
    "  --area L,T,R,B          columns L..R and rows T..B of the picture to\n"
    "                          write (default the whole picture: 1,1,80 and\n"
    "                          its last row)\n"
    "  --start none|home|clear what the file begins with (default none; a\n"
    "                          picture or a binary file begins with nothing)\n"
    "  --no-sauce              write no SAUCE record (a recording: no title)\n"
    "  --avatar                read every INPUT as an Avatar file, whatever\n"
    "                          its name (Avatar screens kept under other names)\n"
    "  --ansi                  read every INPUT as ANSI: 0x16 and 0x19 are\n"
    "                          characters, also in a .AVT file\n"
    "  --bps N                 the line speed of a stream or recording\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "Cells a written format cannot carry (they act as codes when the file is\n"
    "loaded: a form feed in a .ANS file, a line feed in any) are written as\n"
    "they are and counted in a note on standard error.\n"
    "\n"
    "Exit status: 0 written, 1 an input could not be read or an output not\n"
    "written, 2 wrong usage.\n";

struct Options {
  std::optional<core::Area> area;  // none: the whole picture
  StartAction start = StartAction::None;
  bool startGiven = false;
  std::optional<LineSpeed> bps;
  std::vector<std::string> inputs;
  std::string output;
  bool noSauce = false;
  // How every input is read; nothing: each as its name says.
  std::optional<screenfiles::ScreenReading> reading;
  bool help = false;
  bool version = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int ParseNumber(const std::string& text, const std::string& what) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--area: " + what + " is not a number: \"" + platform::QuoteName(text) + "\"");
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
  if (parts.size() != 4) throw UsageError("--area needs L,T,R,B, four numbers: \"" + platform::QuoteName(text) + "\"");
  const core::Area area{ParseNumber(parts[0], "L"), ParseNumber(parts[1], "T"), ParseNumber(parts[2], "R"),
                        ParseNumber(parts[3], "B")};
  if (area.left < 1 || area.left > area.right || area.right > core::kEditCols)
    throw UsageError("--area: columns must satisfy 1 <= L <= R <= 80");
  if (area.top < 1 || area.top > area.bottom || area.bottom > core::kMaxPictureRows)
    throw UsageError("--area: rows must satisfy 1 <= T <= B <= 999");
  return area;
}

// The fastest line a stream or recording may be given, in bits per second.
constexpr LineSpeed kFastestBps = 10'000'000;

LineSpeed ParseBps(const std::string& text) {
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(text) > kFastestBps)
    throw UsageError("--bps needs bits per second from 0 to " + std::to_string(kFastestBps) + ": \"" + text + "\"");
  return static_cast<LineSpeed>(std::stoul(text));
}

StartAction ParseStart(const std::string& text) {
  if (text == "none") return StartAction::None;
  if (text == "home") return StartAction::Home;
  if (text == "clear") return StartAction::ClearScreen;
  throw UsageError("--start must be none, home or clear: \"" + platform::QuoteName(text) + "\"");
}

// OUTPUT "-": the UTF-8 form to standard output.
constexpr char kStandardOutput[] = "-";

// A recording's extension (compared ignoring case).
constexpr char kCastExtension[] = ".CAST";

bool IsCastOutput(const std::string& output) {
  return output != kStandardOutput && IsExtension(SplitName(output).extension, kCastExtension);
}

// A stream or a recording plays one file as a caller sees it: it takes no
// area or start action, and --bps means nothing for any other output.
void CheckPlayOptions(const Options& options) {
  const bool cast = IsCastOutput(options.output);
  const bool stream = options.bps && options.output == kStandardOutput;
  if (options.bps && !cast && !stream) throw UsageError("--bps needs OUTPUT \"-\" or a .cast recording");
  if (!cast && !stream) return;
  const char* what = cast ? "a .cast recording" : "a stream (--bps with OUTPUT \"-\")";
  if (options.inputs.size() != 1) throw UsageError(std::string(what) + " takes one INPUT");
  if (options.area || options.startGiven) throw UsageError(std::string("--area and --start do not apply to ") + what);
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
    } else if (arg == "--no-sauce") {
      options.noSauce = true;
    } else if (arg == "--avatar" || arg == "--ansi") {
      const auto reading = arg == "--avatar" ? screenfiles::ScreenReading::Avatar : screenfiles::ScreenReading::Ansi;
      if (options.reading && *options.reading != reading) throw UsageError("--avatar and --ansi exclude each other");
      options.reading = reading;
    } else if (arg == "--area" || arg.rfind("--area=", 0) == 0) {
      options.area = ParseArea(value("--area"));
    } else if (arg == "--start" || arg.rfind("--start=", 0) == 0) {
      options.start = ParseStart(value("--start"));
      options.startGiven = true;
    } else if (arg == "--bps" || arg.rfind("--bps=", 0) == 0) {
      options.bps = ParseBps(value("--bps"));
    } else {
      throw UsageError("unknown option " + platform::QuoteName(arg));
    }
  }
  if (options.help || options.version) return options;
  if (names.size() < 2) throw UsageError("needs at least one INPUT and the OUTPUT");
  options.output = names.back();
  names.pop_back();
  if (options.output.empty() || options.output.back() == '/')
    throw UsageError("OUTPUT must name a file: \"" + platform::QuoteName(options.output) + "\"");
  options.inputs = std::move(names);
  CheckPlayOptions(options);
  return options;
}

// Why an input cannot be loaded as a file, or nothing when it can: it must
// be a regular file that can be opened. It is not read here: the load reads
// it, once.
std::optional<std::string> InputProblem(platform::Dos& dos, const std::string& name) {
  if (HasWildcard(name)) return "a name with * or ? is a mask to the editor, not a file";
  platform::Handle handle = platform::kNoHandle;
  if (const int err = dos.OpenRegular(name, platform::open_mode::kReadDenyNone, handle);
      err != platform::dos_error::kOk)
    return platform::FailureText(dos.FailureFor(err));
  dos.Close(handle);
  return std::nullopt;
}

// How one output file is written: a screen-file writer, or the picture.
struct OutputTarget {
  std::string file;
  std::optional<ScreenFormat> format;  // nothing for the picture
};

// The outputs the converter has besides the save command's writers, by
// extension (compared ignoring case).
struct ConverterForm {
  const char* extension;
  std::optional<ScreenFormat> format;  // nothing for the picture
};
constexpr ConverterForm kConverterForms[] = {
    {".BIN", ScreenFormat::Binary},
    {".PNG", std::nullopt},
};

// The files OUTPUT stands for: the save command's rules, the extension
// taken and compared as the save command takes and compares it; .BIN is
// binary and .PNG the picture.
std::vector<OutputTarget> OutputTargets(const std::string& output) {
  if (output == kStandardOutput) return {{output, ScreenFormat::Utf8Ansi}};
  const std::string extension = SplitName(output).extension;
  for (const ConverterForm& form : kConverterForms)
    if (IsExtension(extension, form.extension)) return {{output, form.format}};
  std::vector<OutputTarget> targets;
  for (const SaveTarget& target : SaveTargets(output)) targets.push_back({target.file, target.format});
  return targets;
}

// Draws the area as a picture and writes it beside the target, putting it
// in the target's place only once it is complete. Returns the message of a
// failure, or nothing.
std::optional<std::string> WritePicture(platform::Dos& dos, kit::Window& window, const std::string& file,
                                        const core::Area& area, const PngRenderer& render) {
  const CellRows rows = ReadWindowArea(window, area);
  const PngPicture picture = render(PngScreenBytes(rows), area.right - area.left + 1);
  if (!picture.ok()) return "cannot draw " + platform::QuoteName(file) + ": " + platform::QuoteName(picture.error);
  platform::AtomicFile out(dos);
  if (out.Create(file) != platform::dos_error::kOk)
    return "cannot create " + platform::QuoteName(file) + ": " + platform::FailureText(out.LastFailure());
  out.Write(picture.png.data(), picture.png.size());
  if (out.Commit() != platform::dos_error::kOk)
    return "cannot write " + platform::QuoteName(file) + ": " + platform::FailureText(out.LastFailure());
  return std::nullopt;
}

// Flushes standard output. A full disk or a closed descriptor behind it is
// told in words, with the reason the system gave for the failed write;
// false then.
bool FlushStandardOutput(std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (out) return true;
  const int cause = errno;
  err << "canvaro-convert: cannot write to standard output";
  if (cause != 0) err << ": " << platform::FailureText({platform::DosErrorFromErrno(cause), cause, false});
  err << "\n";
  return false;
}

// A record's title as UTF-8 (its padding already gone).
std::string TitleText(const screenfiles::SauceRecord& record) {
  std::string text;
  for (const char c : record.Title()) text += kit::Cp437GlyphUtf8(static_cast<std::uint8_t>(c));
  return text;
}

// How the one INPUT of a stream or recording is read: as --avatar or
// --ansi says, else as its name says.
screenfiles::ScreenReading InputReading(const Options& options) {
  return options.reading.value_or(screenfiles::ReadingForName(options.inputs.front()));
}

// Writes the recording of the file played at the speed, beside the target
// first. Returns the exit status.
int RecordCast(platform::Dos& dos, const Options& options, std::vector<std::uint8_t> file, std::ostream& err) {
  const std::string& target = options.output;
  std::string title;
  if (const screenfiles::SauceTail tail = screenfiles::FindFileSauce(file); tail.record && !options.noSauce)
    title = TitleText(*tail.record);
  platform::AtomicFile cast(dos);
  if (cast.Create(target) != platform::dos_error::kOk) {
    err << "canvaro-convert: cannot create " << target << ": " << platform::FailureText(cast.LastFailure()) << "\n";
    return kConvertFailure;
  }
  const std::string header = screenfiles::CastHeader(title);
  cast.Write(header.data(), header.size());
  // The recording's time is the play's own: each frame is due at once.
  LineTime now = 0;
  CallerStreamPlayer player;
  player.now = [&now] { return now; };
  player.waitUntil = [&now](LineTime until) { now = until; };
  player.frame = [&cast](LineTime time, std::string_view text) {
    const std::string line = screenfiles::CastFrame(time, text);
    cast.Write(line.data(), line.size());
  };
  PlayCallerStream(std::move(file), InputReading(options), options.bps.value_or(screenfiles::kDefaultLineSpeed),
                   player);
  if (cast.Commit() != platform::dos_error::kOk) {
    err << "canvaro-convert: cannot write " << target << ": " << platform::FailureText(cast.LastFailure()) << "\n";
    return kConvertFailure;
  }
  return 0;
}

// Thrown by a frame that could not be written: the stream stops.
struct StreamStopped {};

// Streams the file played at the speed to standard output in real time.
// Returns the exit status.
int StreamCallerScreen(const Options& options, std::vector<std::uint8_t> file, std::ostream& out,
                       std::ostream& err, const ConvertTools& tools) {
  int rows = kit::kScreenHeight;
  if (tools.terminalRows > 0) {
    if (tools.terminalCols < kit::kScreenWidth || tools.terminalRows < kit::kSmallestRows) {
      err << "canvaro-convert: the terminal is too small for the stream: it needs at least 80 columns and 24 "
             "rows\n";
      return kConvertFailure;
    }
    rows = tools.terminalRows;
  }
  // Stopped half-way by a signal, the stream still leaves the terminal's
  // colours reset and the cursor below what the terminal shows of the
  // picture (at first, the cleared screen's first row).
  if (tools.setEndingText) tools.setEndingText(kit::ScreenFrames(rows).End());
  platform::RealClock clock;
  CallerStreamPlayer player = RealTimePlayer(clock);
  player.frame = [&](LineTime, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!FlushStandardOutput(out, err)) throw StreamStopped{};
  };
  player.rows = rows;
  player.endStream = true;
  player.ending = tools.setEndingText;
  int status = 0;
  try {
    PlayCallerStream(std::move(file), InputReading(options), *options.bps, player);
  } catch (const StreamStopped&) {
    status = kConvertFailure;
  }
  if (tools.setEndingText) tools.setEndingText("");
  return status;
}

// Plays the one INPUT as a caller sees it: streamed to standard output or
// recorded. Returns the exit status.
int PlayConvert(const Options& options, std::ostream& out, std::ostream& err, const ConvertTools& tools) {
  platform::Dos dos;
  const std::string& input = options.inputs.front();
  std::optional<std::string> problem = InputProblem(dos, input);
  std::vector<std::uint8_t> bytes;
  if (!problem) {
    environment::TextFile file;
    environment::PrepareFile(file, input);
    dos.ClearFailure();
    if (!environment::ReadWholeFile(dos, file, bytes, screenfiles::kPlayableBytesMax))
      problem = platform::FailureText(dos.LastFailure());
    else if (bytes.size() > screenfiles::kPlayableBytesMax)
      problem = "too large to play (more than 64 MiB)";
  }
  if (problem) {
    err << "canvaro-convert: cannot read " << input << ": " << *problem << "\n";
    return kConvertFailure;
  }
  if (IsCastOutput(options.output)) return RecordCast(dos, options, std::move(bytes), err);
  return StreamCallerScreen(options, std::move(bytes), out, err, tools);
}

int Convert(const Options& options, std::ostream& out, std::ostream& err, const ConvertTools& tools) {
  if (IsCastOutput(options.output) || (options.bps && options.output == kStandardOutput))
    return PlayConvert(options, out, err, tools);
  const std::vector<OutputTarget> targets = OutputTargets(options.output);
  for (const OutputTarget& target : targets) {
    if (!target.format && !tools.renderPng) {
      err << "canvaro-convert: cannot write " << platform::QuoteName(target.file) << ": PNG output is not available\n";
      return kConvertFailure;
    }
  }
  platform::Dos dos;
  // An OUTPUT that is a directory or a device is refused before anything is
  // read or written: nothing is written beside it either.
  if (options.output != kStandardOutput) {
    if (const std::optional<commands::OutputRefusal> refusal =
            commands::RefuseOutput(dos, options.output, ConvertOutputFiles(options.output))) {
      err << "canvaro-convert: " << platform::QuoteName(refusal->name) << " " << refusal->reason << "\n";
      return kConvertFailure;
    }
  }
  for (const std::string& input : options.inputs) {
    if (const std::optional<std::string> problem = InputProblem(dos, input)) {
      err << "canvaro-convert: cannot read " << platform::QuoteName(input) << ": " << *problem << "\n";
      return kConvertFailure;
    }
  }

  kit::HeadlessBackend backend(/*colour=*/true, /*mouse=*/false);
  platform::RealClock clock;
  kit::Kit kit(backend, clock);
  // Screens are converted, not performed: their music is not played.
  platform::SilentSpeaker speaker;
  core::Editor editor(kit, dos, clock, speaker);
  // Each input is loaded as the editor's load command does, in order. The
  // load reads the file once; a failure (a close too) is taken from the DOS
  // calls it made.
  shell::StartUnits(editor);
  shell::CommandShell shell(editor);
  shell.OpenEditArea();
  for (const std::string& input : options.inputs) {
    editor.SetCurrentFileName(dos.FullPath(input));
    dos.ClearFailure();
    LoadScreenFile(editor, editor.CurrentFileName(), options.reading);
    if (const platform::Failure& failure = dos.LastFailure(); failure.dosError != platform::dos_error::kOk) {
      err << "canvaro-convert: cannot read " << platform::QuoteName(input) << ": " << platform::FailureText(failure)
          << "\n";
      shell.Shutdown();
      return kConvertFailure;
    }
  }

  // The area lies within the picture the files made.
  const core::Area area = options.area.value_or(editor.WholePicture());
  if (area.bottom > editor.PictureRows()) {
    err << "canvaro-convert: --area: rows must satisfy 1 <= T <= B <= " << editor.PictureRows()
        << ", the picture's rows\n\n"
        << kUsage;
    shell.Shutdown();
    return kConvertUsage;
  }
  ScreenExtras extras = EditorScreenExtras(editor);
  if (options.noSauce) extras.sauce.reset();
  int status = 0;
  for (const OutputTarget& target : targets) {
    if (target.file == kStandardOutput) {
      const CellRows rows = ReadWindowArea(editor.EditWindow(), area);
      EncodeScreenFile(*target.format, rows, options.start, extras, [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      });
      if (!FlushStandardOutput(out, err)) status = kConvertFailure;
      continue;
    }
    if (!target.format) {
      if (const std::optional<std::string> problem =
              WritePicture(dos, editor.EditWindow(), target.file, area, tools.renderPng)) {
        err << "canvaro-convert: " << *problem << "\n";
        status = kConvertFailure;
      }
      continue;
    }
    const ScreenFileResult result =
        WriteWindowArea(kit, dos, editor.EditWindow(), target.file, *target.format, area, options.start,
                        extras);
    if (!result.ok()) {
      const char* what = result.stage == ScreenFileResult::Stage::NotCreated ? "create" : "write";
      err << "canvaro-convert: cannot " << what << " " << platform::QuoteName(target.file) << ": "
          << platform::FailureText(result.failure) << "\n";
      status = kConvertFailure;
    } else if (result.codeCells > 0) {
      err << "canvaro-convert: " << target.file << ": " << result.codeCells
          << (result.codeCells == 1 ? " cell acts as code\n" : " cells act as codes\n");
    }
  }
  shell.Shutdown();
  return status;
}

}  // namespace

std::vector<std::string> ConvertOutputFiles(const std::string& output) {
  if (IsCastOutput(output)) return {output};
  std::vector<std::string> files;
  for (const OutputTarget& target : OutputTargets(output))
    if (target.file != kStandardOutput) files.push_back(target.file);
  return files;
}

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const ConvertTools& tools) {
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& error) {
    err << "canvaro-convert: " << error.what() << "\n\n" << kUsage;
    return kConvertUsage;
  }
  if (options.help) {
    out << kUsage;
    return 0;
  }
  if (options.version) {
    out << "canvaro-convert " << tools.version << "\n";
    return 0;
  }
  try {
    return Convert(options, out, err, tools);
  } catch (const platform::RuntimeError& error) {
    err << platform::RuntimeErrorText(error) << "\n";
    return error.number;
  } catch (const platform::ProgramExit& exit) {
    err << "canvaro-convert: the edit area could not be opened\n";
    return exit.code == 0 ? kConvertFailure : exit.code;
  }
}

}  // namespace canvaro::converter
