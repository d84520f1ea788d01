#include "platform/signal_exit.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace canvaro::platform {

namespace {

// Signals whose default action ends the program and that can be caught.
constexpr std::array<int, 19> kEndingSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,
                                             SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE,  SIGALRM, SIGUSR1,
                                             SIGUSR2, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM};

constexpr std::size_t kFileSlots = 8;

bool Deferrable(int sig) { return sig == SIGTERM || sig == SIGHUP; }

}  // namespace

// Plain data only, so that the handlers touch it async-signal-safely. A
// file slot is used by the handler only while `ready` is set; it is filled
// and emptied with `ready` clear.
struct SignalExit::State {
  struct FileSlot {
    std::atomic<int> taken{0};  // claimed by one thread at a time
    volatile sig_atomic_t ready = 0;
    dev_t device = 0;
    ino_t inode = 0;
    char path[PATH_MAX] = {};
  };

  std::array<struct sigaction, kEndingSignals.size()> oldActions{};
  Restore restore = nullptr;
  void* restoreContext = nullptr;
  // The ending text, in two buffers as the end note is: a stream sets a
  // new one with every frame, and a signal between two must find one whole.
  struct EndingText {
    int fd = -1;
    std::size_t size = 0;
    char text[kEndingTextMax] = {};
  };
  std::array<EndingText, 2> endings{};
  std::atomic<int> ending{-1};  // the buffer to write; -1 for none
  volatile sig_atomic_t deferred = 0;
  volatile sig_atomic_t pending = 0;
  volatile sig_atomic_t child = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::array<FileSlot, kFileSlots> files{};

  // The end note, in two buffers: a new note is written into the one the
  // handler is not told to read, then `note` points the handler at it.
  struct NoteText {
    char text[kEndNoteMax + 1] = {};
    std::size_t length = 0;
  };
  std::array<NoteText, 2> notes{};
  std::atomic<int> note{-1};  // the buffer to tell; -1 for none
  std::mutex noteWriters;     // never taken by a handler
};

namespace {

// The installed SignalExit's state (nullptr while none is installed).
constinit std::atomic<SignalExit::State*> gInstalled{nullptr};
static_assert(std::atomic<SignalExit::State*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: the terminal, then every registered file that is still
// the file it was.
void CleanUp(SignalExit::State& s) {
  if (const int index = s.ending.load(); index >= 0) {
    const SignalExit::State::EndingText& ending = s.endings[static_cast<std::size_t>(index)];
    [[maybe_unused]] const ssize_t w = write(ending.fd, ending.text, ending.size);
  }
  if (s.restore != nullptr) s.restore(s.restoreContext);
  for (SignalExit::State::FileSlot& slot : s.files) {
    if (!slot.ready) continue;
    struct stat st {};
    if (lstat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode) unlink(slot.path);
    slot.ready = 0;
  }
}

// Async-signal-safe: the end note on standard error.
void TellEndNote(SignalExit::State& s) {
  const int index = s.note.load();
  if (index < 0) return;
  const SignalExit::State::NoteText& note = s.notes[static_cast<std::size_t>(index)];
  const char* p = note.text;
  std::size_t left = note.length;
  while (left > 0) {
    const ssize_t w = write(STDERR_FILENO, p, left);
    if (w <= 0 && errno != EINTR) break;
    if (w > 0) {
      p += w;
      left -= static_cast<std::size_t>(w);
    }
  }
}

void DefaultAction(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

void OnEndingSignal(int sig) {
  const int savedErrno = errno;
  SignalExit::State* s = gInstalled.load();
  if (s != nullptr && s->deferred && Deferrable(sig)) {
    if (s->pending == 0) s->pending = sig;
    if (s->child > 0) kill(static_cast<pid_t>(s->child), sig);
    const char wake = 'T';
    [[maybe_unused]] const ssize_t w = write(s->wakeWrite, &wake, 1);
    errno = savedErrno;
    return;
  }
  if (s != nullptr) {
    CleanUp(*s);
    TellEndNote(*s);
  }
  // The signal is blocked while its handler runs: raised again, it takes its
  // default action as soon as this returns (a fault recurs at once).
  DefaultAction(sig);
  raise(sig);
  errno = savedErrno;
}

void SetKeyboardInterrupts(bool ignored) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = ignored ? SIG_IGN : &OnEndingSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
}

}  // namespace

SignalExit::SignalExit() : state_(new State) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    delete state_;
    throw std::runtime_error("cannot create the signal pipe");
  }
  state_->wakeRead = wake[0];
  state_->wakeWrite = wake[1];
  State* none = nullptr;
  if (!gInstalled.compare_exchange_strong(none, state_)) {
    close(wake[0]);
    close(wake[1]);
    delete state_;
    throw std::logic_error("the signal handlers are installed already");
  }
  std::size_t i = 0;
  for (const int sig : kEndingSignals) {
    struct sigaction sa {};
    sa.sa_handler = &OnEndingSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &state_->oldActions[i++]);
  }
}

SignalExit::~SignalExit() {
  std::size_t i = 0;
  for (const int sig : kEndingSignals) sigaction(sig, &state_->oldActions[i++], nullptr);
  State* ours = state_;
  gInstalled.compare_exchange_strong(ours, nullptr);
  close(state_->wakeRead);
  close(state_->wakeWrite);
  delete state_;
}

void SignalExit::SetRestore(Restore restore, void* context) {
  // The pair changes while no handler can see half of it.
  state_->restore = nullptr;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  state_->restoreContext = context;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  state_->restore = restore;
}

void SignalExit::DeferTermination(bool on) { state_->deferred = on ? 1 : 0; }

int SignalExit::PendingTermination() const { return state_->pending; }

int SignalExit::WakeFd() const { return state_->wakeRead; }

void SignalExit::IgnoreKeyboardInterrupts(bool on) { SetKeyboardInterrupts(on); }

void SignalExit::EndBySignal(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  CleanUp(*state_);
  DefaultAction(signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal whose default action does not end the program.
  _exit(128 + signal);
}

int SignalExit::RememberFile(Handle handle, const std::string& path) {
  State* s = gInstalled.load();
  struct stat st {};
  if (s == nullptr || path.empty() || path.size() >= PATH_MAX || fstat(handle, &st) != 0) return -1;
  for (std::size_t i = 0; i < s->files.size(); ++i) {
    State::FileSlot& slot = s->files[i];
    int free = 0;
    if (!slot.taken.compare_exchange_strong(free, 1)) continue;
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.ready = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void SignalExit::ForgetFile(int slot) {
  State* s = gInstalled.load();
  if (s == nullptr || slot < 0 || static_cast<std::size_t>(slot) >= s->files.size()) return;
  s->files[static_cast<std::size_t>(slot)].ready = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  s->files[static_cast<std::size_t>(slot)].taken.store(0);
}

void SignalExit::SetEndNote(std::string_view note) {
  State* s = gInstalled.load();
  if (s == nullptr) return;
  const std::lock_guard<std::mutex> lock(s->noteWriters);
  if (note.empty()) {
    s->note.store(-1);
    return;
  }
  const int index = s->note.load() == 0 ? 1 : 0;
  State::NoteText& text = s->notes[static_cast<std::size_t>(index)];
  text.length = std::min(note.size(), kEndNoteMax - 1);
  std::memcpy(text.text, note.data(), text.length);
  text.text[text.length++] = '\n';
  s->note.store(index);
}

void SignalExit::WatchChild(pid_t child) {
  State* s = gInstalled.load();
  if (s == nullptr) return;
  s->child = static_cast<sig_atomic_t>(child);
  // A signal that came before the child was known is passed on now.
  if (child > 0 && s->pending != 0) kill(child, s->pending);
}

void SignalExit::SetEndingText(int fd, std::string_view text) {
  State* s = gInstalled.load();
  if (s == nullptr) return;
  if (text.empty() || text.size() > kEndingTextMax) {
    s->ending.store(-1);
    return;
  }
  const int index = s->ending.load() == 0 ? 1 : 0;
  State::EndingText& ending = s->endings[static_cast<std::size_t>(index)];
  std::memcpy(ending.text, text.data(), text.size());
  ending.size = text.size();
  ending.fd = fd;
  s->ending.store(index);
}

HeldSignals::HeldSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int sig : kEndingSignals) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace canvaro::platform
