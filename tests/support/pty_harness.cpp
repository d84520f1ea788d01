/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm screen, which tests
 * then read as cells and text. The constructor forks the program; from then on output moves only
 * when a method calls ReadOutput, as the waits and a blocked Send do, so the screen is as current
 * as the last of these. Replies from libvterm go back to the program through the callbacks. The
 * end of the child is collected once, in Reap, and kept in status_, which the other methods check
 * before they signal or wait.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kit/cp437.h"
#include "support/vterm_cells.h"

extern char** environ;

namespace canvaro::test {

namespace {

using Clock = std::chrono::steady_clock;


// An entry without '=' is returned whole, as find then gives npos.
std::string EnvName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: the test's own, without the terminal and locale
// settings, then TERM, a UTF-8 locale and the options' entries.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = EnvName(entry);
    // COLUMNS and LINES could override the size of the pseudo-terminal, and an LC_ variable the
    // LANG set below.
    if (name == "TERM" || name == "LANG" || name == "LANGUAGE" || name == "COLUMNS" ||
        name == "LINES" || name.rfind("LC_", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("TERM=" + options.term);
  env.push_back("LANG=C.UTF-8");
  for (const std::string& extra : options.env) {
    const std::string name = EnvName(extra);
    // The old entry is removed first, so a name stands in the list once and the option wins:
    // "TERM=dumb" here replaces the TERM pushed above.
    std::erase_if(env, [&](const std::string& e) { return EnvName(e) == name; });
    env.push_back(extra);
  }
  return env;
}

// Without this the started program would inherit the descriptors, and its copy of the master would
// keep the terminal from hanging up when the harness closes its own.
void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// An array, not a pointer, so that sizeof gives the length for write; the 1 taken off there is the
// closing zero.
constexpr char kExecFailed[] = "pty harness: cannot start the program\r\n";

// execve returns only when it fails. Standard error is the terminal by then, so the message
// appears on the emulated screen. _exit leaves alone the exit handlers and stdio buffers copied
// from the test.
[[noreturn]] void Exec(char* const* argv, char* const* envp) {
  execve(argv[0], argv, envp);
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, kExecFailed, sizeof kExecFailed - 1);
  _exit(127);
}

// In the forked child that leads the terminal's session: runs the program
// as its foreground job, in a process group of its own, tells the harness
// the job's process through `pidFd`, and waits for it as a shell does,
// deaf to the hang-up, ending as it ended. Async-signal-safe calls only.
[[noreturn]] void ExecAsJob(char* const* argv, char* const* envp, int pidFd) {
  const pid_t job = fork();
  if (job < 0) _exit(127);
  if (job == 0) {
    // Made the foreground group from the background, which stops the
    // process with SIGTTOU unless that is blocked.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    // The job needs a group of its own before that group can be put in the foreground.
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    const pid_t self = getpid();
    // Told only now, so that once the harness knows the process it is already the foreground job.
    [[maybe_unused]] ssize_t told = write(pidFd, &self, sizeof self);
    Exec(argv, envp);
  }
  // With this copy closed, a job that dies before it writes leaves the pipe without a writer, and
  // the harness reads end of file instead of waiting.
  close(pidFd);
  // Set after the fork, so the job does not inherit it and still gets the hang-up.
  signal(SIGHUP, SIG_IGN);
  int st = 0;
  // Without WUNTRACED a stopped job does not end this wait, only a finished one does.
  while (waitpid(job, &st, 0) < 0 && errno == EINTR) {
  }
  // The leader dies of the same signal: a job ended by SIGTERM makes the harness's waitpid report
  // signal 15, not an exit code.
  if (WIFSIGNALED(st)) {
    signal(WTERMSIG(st), SIG_DFL);
    kill(getpid(), WTERMSIG(st));
  }
  _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 127);
}

// The state letter of a process in /proc (T: stopped by a signal); a space
// when it cannot be read.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name stands in parentheses and may itself hold spaces or a ')', so the last one is looked
  // for. In "12 (a) b) T 1" the state is two places after it.
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : ' ';
}

}  // namespace

std::string BinaryPath(std::string_view relative) {
  return std::string(CANVARO_BINARY_DIR) + "/" + std::string(relative);
}

// GoogleTest finds this by its name and prints a status in words when a comparison fails.
void PrintTo(const ExitStatus& s, std::ostream* os) {
  if (s.exited)
    *os << "exit code " << s.code;
  else
    *os << "killed by signal " << s.signal << " (" << strsignal(s.signal) << ")";
}

// What libvterm calls back into. `user` is the PtyProcess the constructor registered, so the
// object has to stay at its address while the emulator lives.
struct PtyProcess::Callbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* p = static_cast<PtyProcess*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: p->cursorVisible_ = val->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: p->cursorBlink_ = val->boolean != 0; break;
      case VTERM_PROP_ALTSCREEN: p->altScreen_ = val->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: p->cursorShape_ = val->number; break;
      case VTERM_PROP_MOUSE: p->mouseMode_ = val->number; break;
      case VTERM_PROP_TITLE: p->title_ = val->string != nullptr ? val->string : ""; break;
      default: break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyProcess*>(user)->bells_;
    return 1;
  }
  // Answers libvterm gives to the program's queries go back to it.
  static void Output(const char* bytes, std::size_t len, void* user) {
    auto* p = static_cast<PtyProcess*>(user);
    // A short write goes on with the rest; an error, which a full buffer also gives on the
    // non-blocking master, ends the reply.
    while (len > 0) {
      const ssize_t n = write(p->master_, bytes, len);
      if (n <= 0) return;
      bytes += n;
      len -= static_cast<std::size_t>(n);
    }
  }
  static VTermScreenCallbacks Table() {
    VTermScreenCallbacks cb{};
    cb.settermprop = &SetTermProp;
    cb.bell = &Bell;
    return cb;
  }
  // libvterm keeps the pointer to the table, not a copy, so it has to outlive every emulator.
  static inline const VTermScreenCallbacks kScreen = Table();
};

PtyProcess::PtyProcess(const PtyOptions& options) : cols_(options.cols), rows_(options.rows) {
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
  // Without this libvterm refuses the switch to the alternate screen. The callbacks are set before
  // the reset because the reset reports the cursor's starting state through them.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols_);
  ws.ws_row = static_cast<unsigned short>(rows_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    // A status set here makes later calls treat the program as ended: Reap returns at once and no
    // signal is sent.
    status_ = ExitStatus::Code(127);
    return;
  }
  SetCloseOnExec(master_);
  SetCloseOnExec(slave_);
  // Lets ReadOutput read until nothing is left, and Send notice a full buffer, without blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the program can change anything; LineSettingsRestored compares with it.
  tcgetattr(slave_, &initialTermios_);

  // Everything the child needs is built before fork: after it only
  // async-signal-safe calls.
  std::vector<std::string> argStrings{options.program};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  const std::vector<std::string> envStrings = ChildEnvironment(options);
  std::vector<char*> argv, envp;
  // These pointers lead into argStrings, and those in envp into envStrings, so neither vector may
  // change before the fork.
  for (const std::string& a : argStrings) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
  std::array<int, 2> jobPipe{-1, -1};  // a job's process, told by the job
  if (options.asJob && pipe2(jobPipe.data(), O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    status_ = ExitStatus::Code(127);
    return;
  }

  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    status_ = ExitStatus::Code(127);
    return;
  }
  if (pid_ == 0) {
    // The signal mask passes through fork and exec, so one blocked in the test would stay blocked
    // in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Starts a new session with the slave as its controlling terminal and as standard input,
    // output and error.
    if (login_tty(slave_) != 0) _exit(127);
    if (cwd != nullptr && chdir(cwd) != 0) _exit(127);
    if (options.asJob) {
      close(jobPipe[0]);
      ExecAsJob(argv.data(), envp.data(), jobPipe[1]);
    }
    Exec(argv.data(), envp.data());
  }
  // pid_ is the child to wait for, programPid_ the one to signal. They differ only for a job,
  // where pid_ is the session leader.
  programPid_ = pid_;
  if (options.asJob) {
    // Closed before the read, since the harness's own writing end would keep the pipe open and a
    // job that failed would never give end of file.
    close(jobPipe[1]);
    pid_t job = -1;
    ssize_t n;
    while ((n = read(jobPipe[0], &job, sizeof job)) < 0 && errno == EINTR) {
    }
    close(jobPipe[0]);
    if (n == static_cast<ssize_t>(sizeof job))
      programPid_ = job;
    else
      ADD_FAILURE() << "the job did not start";
  }
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !status_) {
    // Ended as a termination ends it, so that it takes away what it keeps
    // beside the files it opened (the editor's lock file), even in the
    // source tree; killed when it does not end.
    kill(programPid_, SIGTERM);
    // WaitExit goes on reading, so a program held up by a full terminal can still write its last
    // output and end.
    WaitExit(5s);
    if (!status_) {
      kill(programPid_, SIGKILL);
      // After SIGKILL the wait may block; it collects the child so that no zombie stays behind.
      Reap(true);
    }
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void PtyProcess::Send(std::string_view bytes) {
  // One limit for the whole text, not for each piece written.
  const auto deadline = Clock::now() + 5s;
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    } else {
      // The program is not reading: keep taking its output meanwhile.
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the program does not read its input";
        return;
      }
      ReadOutput(10ms);
    }
  }
}

void PtyProcess::SendSignal(int signal) {
  if (programPid_ > 0 && !status_) kill(programPid_, signal);
}

bool PtyProcess::WaitStopped(std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return !status_ && ProcessState(programPid_) == 'T'; }, timeout);
}

void PtyProcess::Hangup() {
  if (master_ < 0) return;
  // Closing the master hangs up the terminal, and the kernel sends SIGHUP. With -1 in its place
  // ReadOutput returns false and the destructor does not close it again.
  close(master_);
  master_ = -1;
}

void PtyProcess::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // The emulator changes size first, because the ioctl makes the kernel send SIGWINCH and the
  // redrawing that follows must meet the new size.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Waits at most `wait` for the first bytes, then takes all that is there without waiting. False
// means nothing came.
bool PtyProcess::ReadOutput(std::chrono::milliseconds wait) {
  if (master_ < 0) return false;
  pollfd pfd{master_, POLLIN, 0};
  const int ready = poll(&pfd, 1, static_cast<int>(wait.count()));
  if (ready <= 0 || !(pfd.revents & POLLIN)) return false;
  bool any = false;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    any = true;
    received_.append(buf, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
  }
  return any;
}

// True once the end is known. A collected child is not waited for again, and with WNOHANG a
// running one gives 0 and so false.
bool PtyProcess::Reap(bool block) {
  if (status_) return true;
  if (pid_ <= 0) return false;
  int st = 0;
  const pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
  if (r != pid_) return false;
  if (WIFEXITED(st))
    status_ = ExitStatus::Code(WEXITSTATUS(st));
  else if (WIFSIGNALED(st))
    status_ = ExitStatus::Signal(WTERMSIG(st));
  else
    return false;
  return true;
}

bool PtyProcess::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return condition();
    // Waits in slices of at most 50 ms, so a condition that does not depend on output, such as a
    // stopped process, is still looked at in time.
    const bool read = ReadOutput(std::min(left, std::chrono::milliseconds(50)));
    // The last read comes after the end is known, for bytes written just before it. If it brings
    // some, the loop tests the condition again.
    if (!read && Reap(false) && !ReadOutput(0ms)) return condition();  // it ended: nothing more comes
  }
}

bool PtyProcess::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

bool PtyProcess::WaitForRowText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return RowText(row).find(text) != std::string::npos; }, timeout);
}

// Settled means that no output came for `quiet`. A wait begun just before the deadline can run
// past it by that much.
bool PtyProcess::WaitSettled(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline)
    if (!ReadOutput(quiet)) return true;
  return false;
}

std::optional<ExitStatus> PtyProcess::WaitExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Reap(false)) {
      // Takes what the program wrote before it ended, so the screen is final when the status is
      // returned.
      while (ReadOutput(0ms)) {
      }
      return status_;
    }
    if (Clock::now() > deadline) return std::nullopt;
    ReadOutput(10ms);
  }
}

ScreenCell PtyProcess::CellAt(int col, int row) const {
  ScreenCell out;
  // Outside the screen there is a plain space, so callers need no range check of their own.
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return ScreenCell{" "};
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  // A cell may hold a base character and combining ones; all of them go into the glyph.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    kit::AppendUtf8(out.glyph, static_cast<char32_t>(cell.chars[i]));
  if (out.glyph.empty()) out.glyph = " ";
  out.fg = PcColourOf(cell.fg, true);
  out.bg = PcColourOf(cell.bg, false);
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  out.underline = cell.attrs.underline != 0;
  return out;
}

std::string PtyProcess::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col) text += CellAt(col, row).glyph;
  const std::size_t end = text.find_last_not_of(' ');
  // "ab  " has its last non-space at 1 and is cut from 2; a blank row gives npos and is emptied.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string PtyProcess::ScreenText() const {
  std::string text;
  // The line end after each row keeps WaitForText from finding a text that runs from one row into
  // the next.
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

int PtyProcess::CursorCol() const { return CursorOf(vt_).col; }

int PtyProcess::CursorRow() const { return CursorOf(vt_).row; }

bool PtyProcess::LineSettingsRestored() const {
  termios now{};
  // Asked of the slave the harness keeps open, so it works after the program has ended. The four
  // flag words are compared, the control characters are not.
  if (tcgetattr(slave_, &now) != 0) return false;
  return now.c_iflag == initialTermios_.c_iflag && now.c_oflag == initialTermios_.c_oflag &&
         now.c_lflag == initialTermios_.c_lflag && now.c_cflag == initialTermios_.c_cflag;
}

bool PtyProcess::TerminalRestored() const {
  // Mouse mode 0 is libvterm's value for no mouse reporting.
  return !altScreen_ && cursorVisible_ && mouseMode_ == 0 && LineSettingsRestored();
}

}  // namespace canvaro::test
