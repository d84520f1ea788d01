#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/dos.h"
#include "platform/signal_exit.h"

extern char** environ;

namespace canvaro::platform {

namespace {

// DOS error 11: the file is not a program ("invalid format").
constexpr int kInvalidFormat = 11;

int StartError(int err) {
  if (err == ENOEXEC) return kInvalidFormat;
  if (err == EAGAIN) return dos_error::kNotEnoughMemory;
  return DosErrorFromErrno(err);
}

// The signals whose handling the child must not inherit from the editor
// (ignored ones stay ignored across exec otherwise).
constexpr int kDefaultedSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN,  SIGTTOU, SIGPIPE,
                                     SIGHUP, SIGTERM, SIGCHLD, SIGWINCH, SIGALRM};

// The search path when PATH is not set (the system's own default).
constexpr char kDefaultSearchPath[] = "/bin:/usr/bin";

bool Defaulted(int sig) {
  for (const int s : kDefaultedSignals)
    if (s == sig) return true;
  return false;
}

// The file a program name stands for: a name with "/" as it is, otherwise
// the first executable regular file of that name in a directory of PATH.
// 0, or the DOS error when there is none (5 when one was found that may
// not be executed).
int FindProgram(const std::string& path, std::string& program) {
  if (path.find('/') != std::string::npos) {
    program = path;
    return dos_error::kOk;
  }
  const char* searchPath = std::getenv("PATH");
  const std::string_view dirs = searchPath != nullptr ? searchPath : kDefaultSearchPath;
  bool deniedOne = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = dirs.find(':', start);
    const std::string_view dir = dirs.substr(start, colon == std::string_view::npos ? colon : colon - start);
    // An empty entry is the current directory.
    const std::string candidate = std::string(dir.empty() ? std::string_view(".") : dir) + "/" + path;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (access(candidate.c_str(), X_OK) == 0) {
        program = candidate;
        return dos_error::kOk;
      }
      deniedOne = true;
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return deniedOne ? dos_error::kAccessDenied : dos_error::kFileNotFound;
}

// Gives the terminal's foreground back to the program's process group when
// the child (an interactive shell with job control) kept it.
void TakeBackTerminal(bool wasForeground) {
  if (!wasForeground || tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The child between its creation and the program: only calls that are safe
// in a child of a forked process. Every signal the editor handles gets its
// default handling (and those of kDefaultedSignals even when ignored), all
// signals are let through, and the child waits for the byte that lets it
// run; the end of the pipe without it dismisses the child. A failed start
// sends its errno back.
[[noreturn]] void HeldChildMain(int go, int report, const char* program, char* const* argv) {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
    const bool caught = (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_IGN;
    if (!caught && !Defaulted(sig)) continue;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char byte = 0;
  ssize_t n = 0;
  while ((n = read(go, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (n != 1) _exit(127);
  execve(program, argv, environ);
  const int err = errno;
  [[maybe_unused]] const ssize_t w = write(report, &err, sizeof err);
  _exit(127);
}

// Writes the byte that lets the child run. A child that is gone already
// (ended by a signal while it was held) closed its end: the write fails
// without the SIGPIPE that would end the program.
void LetRun(int go) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeSignal, &old);
  const char byte = 'g';
  ssize_t n = 0;
  while ((n = write(go, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (n < 0 && errno == EPIPE) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void WaitFor(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

HeldChild::~HeldChild() { Dismiss(); }

int HeldChild::Create(const std::string& path, const std::vector<std::string>& args) {
  Dismiss();
  if (path.empty()) return dos_error::kFileNotFound;
  std::string program;
  if (const int err = FindProgram(path, program); err != dos_error::kOk) return err;
  std::vector<std::string> argvText;
  argvText.reserve(args.size() + 1);
  argvText.push_back(path);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int go[2], report[2];
  if (pipe2(go, O_CLOEXEC) != 0) return StartError(errno);
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int err = errno;
    close(go[0]);
    close(go[1]);
    return StartError(err);
  }
  wasForeground_ = isatty(STDIN_FILENO) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp();
  // No signal is handled between the fork and the child's own handling: the
  // editor's handlers must never run in the child.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &old);
  const pid_t pid = fork();
  if (pid == 0) {
    close(go[1]);
    close(report[0]);
    HeldChildMain(go[0], report[1], program.c_str(), argv.data());
  }
  const int forkError = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  close(go[0]);
  close(report[1]);
  go_ = go[1];
  report_ = report[0];
  if (pid < 0) {
    CloseFd(go_);
    CloseFd(report_);
    return StartError(forkError);
  }
  pid_ = pid;
  // A termination or hang-up the program defers meanwhile is passed on to
  // the child.
  SignalExit::WatchChild(pid_);
  return dos_error::kOk;
}

int HeldChild::Run() {
  if (!Held()) return dos_error::kFileNotFound;
  LetRun(go_);
  CloseFd(go_);
  // The pipe ends without a word when the program starts (or the child is
  // gone); otherwise it tells why the start failed.
  int startErrno = 0;
  ssize_t n = 0;
  while ((n = read(report_, &startErrno, sizeof startErrno)) < 0 && errno == EINTR) {
  }
  CloseFd(report_);
  WaitFor(pid_);
  pid_ = 0;
  SignalExit::WatchChild(0);
  TakeBackTerminal(wasForeground_);
  return n == static_cast<ssize_t>(sizeof startErrno) ? StartError(startErrno) : dos_error::kOk;
}

void HeldChild::Dismiss() {
  if (!Held()) return;
  CloseFd(go_);
  CloseFd(report_);
  WaitFor(pid_);
  pid_ = 0;
  SignalExit::WatchChild(0);
}

int RunChild(const std::string& path, const std::vector<std::string>& args, const std::function<void()>& handOver) {
  HeldChild child;
  const int err = child.Create(path, args);
  if (handOver) handOver();
  return err != dos_error::kOk ? err : child.Run();
}

struct KeyboardInterruptsIgnored::Saved {
  struct sigaction interrupt {};
  struct sigaction quit {};
};

KeyboardInterruptsIgnored::KeyboardInterruptsIgnored() : saved_(std::make_unique<Saved>()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_->interrupt);
  sigaction(SIGQUIT, &ignore, &saved_->quit);
}

KeyboardInterruptsIgnored::~KeyboardInterruptsIgnored() {
  sigaction(SIGINT, &saved_->interrupt, nullptr);
  sigaction(SIGQUIT, &saved_->quit, nullptr);
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void ExitImmediately(int code) { _exit(code); }

}  // namespace canvaro::platform
