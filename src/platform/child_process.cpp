#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/signal_exit.h"

extern char** environ;

namespace canvaro::platform {

namespace {

// DOS error 11: the file is not a program ("invalid format").
constexpr int kInvalidFormat = 11;

int SpawnError(int err) {
  if (err == ENOEXEC) return kInvalidFormat;
  if (err == EAGAIN) return dos_error::kNotEnoughMemory;
  return DosErrorFromErrno(err);
}

// The signals whose handling the child must not inherit from the editor
// (ignored ones stay ignored across exec otherwise).
constexpr int kDefaultedSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN,  SIGTTOU, SIGPIPE,
                                     SIGHUP, SIGTERM, SIGCHLD, SIGWINCH, SIGALRM};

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

}  // namespace

int RunChild(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return dos_error::kFileNotFound;
  std::vector<std::string> argvText;
  argvText.reserve(args.size() + 1);
  argvText.push_back(path);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return dos_error::kNotEnoughMemory;
  sigset_t defaulted, empty;
  sigemptyset(&defaulted);
  for (const int sig : kDefaultedSignals) sigaddset(&defaulted, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaulted);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const bool wasForeground = isatty(STDIN_FILENO) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp();
  pid_t pid = 0;
  const bool search = path.find('/') == std::string::npos;
  const int err = search ? posix_spawnp(&pid, path.c_str(), nullptr, &attr, argv.data(), environ)
                         : posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return SpawnError(err);

  // A termination or hang-up the program defers meanwhile is passed on to
  // the child, which is waited for all the same.
  SignalExit::WatchChild(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  SignalExit::WatchChild(0);
  TakeBackTerminal(wasForeground);
  return dos_error::kOk;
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
