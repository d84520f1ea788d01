#pragma once
// End-to-end test harness: runs a real program in a pseudo-terminal and
// reads its screen back through libvterm, as a terminal would show it.
//
//   test::PtyProcess p({.program = test::BinaryPath("app/kit-demo")});
//   ASSERT_TRUE(p.WaitForText("Kit demo")) << p.ScreenText();
//   p.Send("\x1bx");                         // Alt-X as xterm sends it
//   ASSERT_TRUE(p.WaitForRowText(25, "2D00")) << p.ScreenText();
//   EXPECT_EQ(p.CellAt(1, 1).fg, 14);        // PC colour of a cell
//   p.Send("\x11");
//   EXPECT_EQ(p.WaitExit(), test::ExitStatus::Code(0));
//   EXPECT_TRUE(p.TerminalRestored());
//
// Nothing sleeps for a fixed time: every wait reads the program's output
// until its condition holds or its deadline passes, and returns false (or
// nothing) on the deadline so the test can print the screen. Rows and
// columns count from 1.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace canvaro::test {

using namespace std::chrono_literals;

// A file under the build directory (CANVARO_BINARY_DIR), e.g. "app/kit-demo".
std::string BinaryPath(std::string_view relative);

struct PtyOptions {
  std::string program;                // path of the executable
  std::vector<std::string> args;      // arguments after the program name
  std::vector<std::string> env;       // "NAME=value", added or replacing
  std::string cwd;                    // working directory; empty: unchanged
  int cols = 80;
  int rows = 25;
  std::string term = "xterm-256color";  // TERM; LANG is C.UTF-8 unless env says
  // The program leads a session of its own, where the kernel lets a stop
  // signal's default action do nothing; as a job it is the terminal's
  // foreground process group under a parent that stays in the session and
  // waits for it, as under a shell with job control, so that a stop signal
  // really stops it.
  bool asJob = false;
};

// How the program ended.
struct ExitStatus {
  bool exited = false;  // by exit(); otherwise killed by `signal`
  int code = 0;
  int signal = 0;
  static ExitStatus Code(int c) { return ExitStatus{true, c, 0}; }
  static ExitStatus Signal(int s) { return ExitStatus{false, 0, s}; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
void PrintTo(const ExitStatus& s, std::ostream* os);

// One cell as the terminal shows it. Colours are PC colour numbers (the
// terminal's ANSI colour mapped back: foreground 0..15, background 0..15),
// or -1 for the terminal's default colour.
struct ScreenCell {
  std::string glyph;  // UTF-8; a space for an empty cell
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

class PtyProcess {
 public:
  // Starts the program; a failure to start is a test failure (the program's
  // exit code is then 127).
  explicit PtyProcess(const PtyOptions& options);
  ~PtyProcess();  // ends the program (SIGTERM, then SIGKILL) if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // The program's process (a job's parent is not it).
  pid_t Pid() const { return programPid_; }

  // ---- Input ----
  void Send(std::string_view bytes);
  void SendSignal(int signal);
  // New terminal size: the program gets SIGWINCH.
  void Resize(int cols, int rows);
  // Closes the terminal, as a closed window or a dropped connection does:
  // the program gets SIGHUP and its terminal reads end. Nothing more is
  // read from it afterwards.
  void Hangup();

  // ---- Waiting (each reads the output meanwhile) ----
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = 5s);
  bool WaitForRowText(int row, std::string_view text, std::chrono::milliseconds timeout = 5s);
  // Reads until no output came for `quiet`; false if output never stopped
  // before the deadline.
  bool WaitSettled(std::chrono::milliseconds quiet = 100ms, std::chrono::milliseconds timeout = 5s);
  // Waits for the program to be stopped by a signal (true), or until it
  // ended or the deadline passed (false); reads the output meanwhile.
  bool WaitStopped(std::chrono::milliseconds timeout = 5s);
  // Waits for the program to end; nothing on the deadline.
  std::optional<ExitStatus> WaitExit(std::chrono::milliseconds timeout = 5s);

  // ---- The screen ----
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  // A row's text in UTF-8, trailing spaces removed.
  std::string RowText(int row) const;
  // Every row, each ending in '\n' (for failure messages).
  std::string ScreenText() const;
  ScreenCell CellAt(int col, int row) const;
  int CursorCol() const;
  int CursorRow() const;

  // ---- Terminal modes the program set ----
  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  // 1 block, 2 underline, 3 bar (libvterm's numbers); 0 before any change.
  int CursorShape() const { return cursorShape_; }
  bool CursorBlink() const { return cursorBlink_; }
  // libvterm's mouse mode: 0 none, 1 click, 2 drag, 3 any motion.
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  // The window title the program set last (OSC 2).
  const std::string& Title() const { return title_; }
  // Every byte the program has written to the terminal so far.
  const std::string& Received() const { return received_; }
  // The pseudo-terminal's line settings are those it started with.
  bool LineSettingsRestored() const;
  // Everything as before the start: main screen, visible cursor, no mouse
  // reporting and the line settings back.
  bool TerminalRestored() const;

 private:
  struct Callbacks;  // libvterm's callbacks into this object
  // Reads output for at most `wait`; false when nothing came.
  bool ReadOutput(std::chrono::milliseconds wait);
  bool Reap(bool block);

  int master_ = -1;
  int slave_ = -1;  // held open to read the line settings back
  pid_t pid_ = -1;         // the child the harness waits for
  pid_t programPid_ = -1;  // the program: pid_ itself, or a job's process
  std::optional<ExitStatus> status_;
  termios initialTermios_{};
  int cols_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool cursorBlink_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
  std::string title_;
  std::string received_;
};

}  // namespace canvaro::test
