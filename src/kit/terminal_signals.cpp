#include "kit/terminal_signals.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/signal_exit.h"

namespace canvaro::kit {

namespace {

// The one mutable global: the signal handlers' way to the state of the
// backend that holds the terminal (nullptr while none does).
constinit std::atomic<SignalState*> gSignalState{nullptr};
static_assert(std::atomic<SignalState*>::is_always_lock_free);

// Signals the backend handles and lives on: resize, stop and continue.
constexpr std::array<int, kLivingSignalCount> kLivingSignals{SIGWINCH, SIGTSTP, SIGCONT};

// The restore the program's SignalExit runs before a signal ends it.
void GiveBackOnSignal(void* state) { GiveBack(*static_cast<SignalState*>(state)); }

void OnLivingSignal(int sig) {
  const int savedErrno = errno;
  SignalState* s = gSignalState.load();
  if (s != nullptr && sig == SIGTSTP) {
    // The stop is raised before the terminal is given back: it stays
    // pending while this handler blocks it, so a continue sent the moment
    // the terminal is seen given back discards it, as it discards a stop
    // of the default action. Raised after the give-back, it would stop
    // the program for good once that continue had come and gone.
    raise(SIGTSTP);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    if (s->holding) {
      // Marked first: a continue's wake-up read after the give-back finds
      // the terminal to take again.
      s->stopped = 1;
      GiveBack(*s);
    }
    // Stop now with the default action (unless a continue came first),
    // and come back here on SIGCONT.
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
  } else if (s != nullptr) {
    const char wake = sig == SIGWINCH ? kWakeResize : kWakeContinue;
    [[maybe_unused]] const ssize_t w = write(s->wakeFd, &wake, 1);
  }
  errno = savedErrno;
}

}  // namespace

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
    } else {
      return;
    }
  }
}

void GiveBack(SignalState& s) {
  if (!s.holding) return;
  WriteAll(s.outFd, s.leave, s.leaveLength);
  tcsetattr(s.inFd, TCSANOW, &s.saved);
  s.holding = 0;
}

void GiveBackAtExit() {
  if (SignalState* s = gSignalState.load()) GiveBack(*s);
}

void SetLeaveSequence(SignalState& s, std::string_view leave) {
  const std::size_t length = std::min(leave.size(), sizeof s.leave);
  std::memcpy(s.leave, leave.data(), length);
  s.leaveLength = length;
}

bool ClaimSignalState(SignalState& s) {
  SignalState* none = nullptr;
  return gSignalState.compare_exchange_strong(none, &s);
}

void ReleaseSignalState(SignalState& s) {
  SignalState* ours = &s;
  gSignalState.compare_exchange_strong(ours, nullptr);
}

StopSignalHold::StopSignalHold() {
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &tstp, &previous_);
}

StopSignalHold::~StopSignalHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void LivingSignalHandlers::Install(platform::SignalExit& signals, SignalState& state) {
  signals.SetRestore(&GiveBackOnSignal, &state);
  std::size_t i = 0;
  for (int s : kLivingSignals) {
    struct sigaction sa {};
    sa.sa_handler = &OnLivingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(s, &sa, &oldActions_[i++]);
  }
  installed_ = true;
}

void LivingSignalHandlers::Remove(platform::SignalExit& signals) {
  if (!installed_) return;
  signals.SetRestore(nullptr, nullptr);
  std::size_t i = 0;
  for (int s : kLivingSignals) sigaction(s, &oldActions_[i++], nullptr);
  installed_ = false;
}

}  // namespace canvaro::kit
