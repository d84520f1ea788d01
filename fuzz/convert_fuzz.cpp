// The converter's command line: the input's first byte chooses the picture
// renderer (none, one that draws, one that fails), the rest is split at NUL
// bytes into the arguments. Arguments the converter reads as options or
// option values are passed as they are; names are turned into names of
// files in a private directory that holds a few screens, so that every file
// the converter writes lands there. Each run must end with exit code 0, 1
// or 2 and leave nothing behind but the inputs and the files the output
// name stands for; a run that fails leaves an output that stands for one
// file as it was before.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "converter/convert.h"
#include "fuzz_support.h"

namespace {

using canvaro::fuzz::Require;
using canvaro::fuzz::ScratchDir;
namespace converter = canvaro::converter;

constexpr std::size_t kMaxArgs = 12;
constexpr std::size_t kMaxArgLength = 64;

// The screens the names can refer to, by file name.
const std::map<std::string, std::string>& Screens() {
  static const std::map<std::string, std::string> screens = {
      {"A.ANS", "\x1b[2J\x1b[1;33;44m Hello \x1b[5;31m\xdb\xdb\x1b[0m\r\n\x1b[3;10Hthere"},
      {"B.AVT", "\x16\x01\x1e" "Avatar\x19\xdb\x08\r\n\x16\x01\x4f\xb0\xb1\xb2"},
      {"C.TXT", "plain text\r\nover two lines\r\n"},
      {"EMPTY", ""},
  };
  return screens;
}

// The one directory of this process, set back to the screens before a run.
const ScratchDir& Dir() {
  static const ScratchDir dir;
  return dir;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The directory's entries, upper-cased (a file is replaced ignoring case),
// with their contents.
std::map<std::string, std::string> Entries() {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(Dir().PathOf(""))) {
    const std::string name = e.path().filename().string();
    entries[Upper(name)] = e.is_regular_file() ? ReadFile(e.path().string()) : std::string("<not a file>");
  }
  return entries;
}

void ResetDir() {
  for (const auto& e : std::filesystem::directory_iterator(Dir().PathOf(""))) std::filesystem::remove_all(e.path());
  for (const auto& [name, bytes] : Screens())
    Dir().Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A name as a file of the directory: no directory part of its own, and
// never "." or "..".
std::string FileName(std::string name) {
  for (char& c : name)
    if (c == '/') c = '_';
  if (name == "." || name == "..") name = "_" + name;
  return Dir().PathOf(name);
}

struct Command {
  std::vector<std::string> args;
  std::string lastName;  // the directory's file the last name became
};

// The arguments, read the way the converter reads them: after "--", and
// for anything not beginning with "-" (or just "-"), a name; the word after
// an option that takes a value is that value.
Command BuildCommand(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{""};
  for (std::size_t i = 0; i < size && words.size() <= kMaxArgs; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else if (words.back().size() < kMaxArgLength)
      words.back() += static_cast<char>(data[i]);
  }
  if (words.size() > kMaxArgs) words.resize(kMaxArgs);
  Command command;
  bool optionsEnded = false;
  bool valueNext = false;
  for (const std::string& word : words) {
    if (valueNext) {
      command.args.push_back(word);
      valueNext = false;
    } else if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      command.lastName = word.empty() ? word : FileName(word);
      command.args.push_back(command.lastName);
    } else {
      if (word == "--") optionsEnded = true;
      valueNext = word == "--area" || word == "--start" || word == "--bps";
      command.args.push_back(word);
    }
  }
  return command;
}

// Draws nothing real: the picture's bytes are the screen's, so that a
// picture is written like any file.
converter::PngPicture EchoRenderer(std::string_view screen, int columns) {
  Require(columns >= 1 && columns <= 80, "the picture's rows are 1 to 80 cells long");
  Require(screen.size() % (2 * static_cast<std::size_t>(columns)) == 0, "the screen holds whole rows");
  return {std::string(screen), ""};
}

converter::PngPicture FailingRenderer(std::string_view, int) { return {"", "the picture cannot be drawn"}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  converter::ConvertTools tools{"fuzz", {}};
  if (data[0] % 3 == 1) tools.renderPng = EchoRenderer;
  if (data[0] % 3 == 2) tools.renderPng = FailingRenderer;
  const Command command = BuildCommand(data + 1, size - 1);

  ResetDir();
  const std::map<std::string, std::string> before = Entries();
  std::ostringstream out, err;
  const int status = converter::RunConvert(command.args, out, err, tools);
  Require(status == 0 || status == converter::kConvertFailure || status == converter::kConvertUsage,
          "the exit code is 0, 1 or 2");

  const std::map<std::string, std::string> after = Entries();
  std::set<std::string> outputs;
  if (!command.lastName.empty())
    for (const std::string& file : converter::ConvertOutputFiles(command.lastName))
      outputs.insert(Upper(std::filesystem::path(file).filename().string()));
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    const bool unchanged = old != before.end() && old->second == bytes;
    Require(unchanged || (status != converter::kConvertUsage && outputs.count(name) != 0),
            "only the output's files are new or changed, and none on wrong usage");
  }
  for (const auto& [name, bytes] : before) Require(after.count(name) != 0, "no file is removed");
  if (status != 0 && outputs.size() == 1) {
    const std::string& name = *outputs.begin();
    const auto old = before.find(name), now = after.find(name);
    Require((old == before.end()) == (now == after.end()), "a failed run creates no output file");
    Require(old == before.end() || old->second == now->second, "a failed run leaves the old output as it was");
  }
  return 0;
}
