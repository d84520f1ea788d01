#pragma once
// The screen converter run from the command line: loads screen files into
// an 80 x 23 edit area exactly as the editor's load does, and writes the
// area with the writer the output name's extension selects, as the save
// command does. It runs the editor on the headless kit: no terminal is
// needed. An output file is replaced only once the new one is complete.
//
// A .PNG output is a picture of the area; the picture itself is drawn by a
// renderer the program hands in, so that the editor carries no image
// library.

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screenfiles/screen_rows.h"

namespace canvaro::converter {

using screenfiles::CellRow;

// A picture as the bytes of a PNG file, or why it could not be drawn.
struct PngPicture {
  std::string png;    // the whole file; empty on failure
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Draws a binary screen (each cell as its character byte and attribute
// byte, row by row, `columns` cells to a row) as a PC text screen shows it.
using PngRenderer = std::function<PngPicture(std::string_view screen, int columns)>;

// What the converter gets from the program that runs it.
struct ConvertTools {
  std::string_view version;  // told by --version
  PngRenderer renderPng;     // empty: .PNG output is not available
  // The columns and rows of the terminal standard output goes to; 0 when
  // it goes to none (a pipe, a file).
  int terminalCols = 0;
  int terminalRows = 0;
  // Asks that the text be written to standard output should a signal end
  // the program (an empty text: nothing); empty: not available.
  std::function<void(std::string_view)> setEndingText = {};
};

// The exit codes besides 0 (everything written) and the editor's runtime
// error numbers.
inline constexpr int kConvertFailure = 1;  // an input not read or an output not written
inline constexpr int kConvertUsage = 2;    // wrong usage

// Runs the converter with the arguments after the program name; the usage
// text, the version and the messages go to `out` and `err`. Returns the
// exit code.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const ConvertTools& tools);

// The files the converter writes for an OUTPUT name, in the order written
// (none for "-", standard output).
std::vector<std::string> ConvertOutputFiles(const std::string& output);

}  // namespace canvaro::converter
