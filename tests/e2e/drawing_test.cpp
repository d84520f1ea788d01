// The canvaro binary in a pseudo-terminal: a box drawn with the arrow keys
// in drawing mode, a framed area, and the picture saved as plain text,
// checked against the bytes of the file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/editor_in_terminal.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

// Keys as xterm sends them.
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kEnter = "\r";
constexpr const char* kAltD =
    "\x1b"
    "d";
constexpr const char* kAltE =
    "\x1b"
    "e";
constexpr const char* kAltS =
    "\x1b"
    "s";
constexpr const char* kAltF2 = "\x1b[1;3Q";
constexpr const char* kCtrlY = "\x19";

std::string Times(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

using DrawingInTerminal = EditorInTerminalTest;

TEST_F(DrawingInTerminal, DrawAFrameAndSaveThePicture) {
  // To (3, 2) with drawing off: the arrows only move.
  p().Send(std::string(kDown) + kRight + kRight);
  ASSERT_TRUE(p().WaitForRowText(2, "(  3,  2)")) << p().ScreenText();
  EXPECT_EQ(p().RowText(4), "");

  // Single lines from the drawing-mode menu; the title row shows them.
  p().Send(kAltD);
  ASSERT_TRUE(p().WaitForText("[ Drawing Mode ]")) << p().ScreenText();
  p().Send(std::string(kHome) + kEnter);
  ASSERT_TRUE(p().WaitUntil([&] {
    return p().RowText(1).find("\u250C\u2510\u2514\u2518\u2500\u2502") == 45;
  })) << p().ScreenText();

  // A closed box around (3, 2)..(7, 4), back to the start and one step on.
  p().Send(Times(kRight, 4) + Times(kDown, 2) + Times(kLeft, 4) + Times(kUp, 2) + kRight);
  ASSERT_TRUE(p().WaitForRowText(2, "(  4,  2)")) << p().ScreenText();
  EXPECT_EQ(p().RowText(4), "  \u250C\u2500\u2500\u2500\u2510");
  EXPECT_EQ(p().RowText(5), "  \u2502   \u2502");
  EXPECT_EQ(p().RowText(6), "  \u2514\u2500\u2500\u2500\u2518");

  // Drawing off again; to (10, 2) and frame (10, 2)..(14, 4) in double
  // lines (character set 2).
  p().Send(kAltD);
  ASSERT_TRUE(p().WaitForText("[ Drawing Mode ]")) << p().ScreenText();
  p().Send(std::string(kEnd) + kEnter + kAltF2 + Times(kRight, 6));
  ASSERT_TRUE(p().WaitForRowText(2, "( 10,  2) Colour  Ovr  Set  2")) << p().ScreenText();
  p().Send(kAltE);
  ASSERT_TRUE(p().WaitForText("Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kEnter) + Times(kRight, 4) + Times(kDown, 2) + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  ASSERT_TRUE(p().WaitSettled()) << p().ScreenText();
  EXPECT_EQ(p().RowText(4), "  \u250C\u2500\u2500\u2500\u2510  \u2554\u2550\u2550\u2550\u2557");
  EXPECT_EQ(p().RowText(5), "  \u2502   \u2502  \u2551   \u2551");
  EXPECT_EQ(p().RowText(6), "  \u2514\u2500\u2500\u2500\u2518  \u255A\u2550\u2550\u2550\u255D");
  // Drawn in the current attribute: yellow on blue.
  EXPECT_EQ(p().CellAt(3, 4).fg, 14);
  EXPECT_EQ(p().CellAt(3, 4).bg, 1);
  EXPECT_EQ(p().CellAt(14, 6).fg, 14);

  // Save rows 1..5, columns 1..16 as plain text, with no start action.
  p().Send(kAltS);
  ASSERT_TRUE(p().WaitForText("FileName: ")) << p().ScreenText();
  p().Send(std::string(kCtrlY) + "box.asc" + kEnter);
  ASSERT_TRUE(p().WaitForText("Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kPgUp) + kHome + kEnter + Times(kDown, 4) + Times(kRight, 15) + kEnter);
  ASSERT_TRUE(p().WaitForText("[ Action ]")) << p().ScreenText();
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForText("Saved box.asc")) << p().ScreenText();
  ASSERT_TRUE(p().WaitUntil([&] { return std::filesystem::exists(dir() + "/box.asc"); })) << p().ScreenText();
  ASSERT_TRUE(p().WaitSettled()) << p().ScreenText();

  EXPECT_EQ(ReadWholeFile(dir() + "/box.asc"),
            "\r\n"
            "  \xDA\xC4\xC4\xC4\xBF  \xC9\xCD\xCD\xCD\xBB\r\n"
            "  \xB3   \xB3  \xBA   \xBA\r\n"
            "  \xC0\xC4\xC4\xC4\xD9  \xC8\xCD\xCD\xCD\xBC\r\n"
            "\r\n");
  EXPECT_EQ(p().Bells(), 0);
}

}  // namespace
}  // namespace canvaro::test
