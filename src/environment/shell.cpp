#include "environment/shell.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/child_process.h"

namespace canvaro::environment {

namespace {

constexpr std::size_t kPage = platform::ExpandedMemory::kPageSize;
// Save and restore the cursor position (the terminal's own memory of it).
constexpr char kSaveCursor[] =
    "\x1b"
    "7";
constexpr char kRestoreCursor[] =
    "\x1b"
    "8";

std::string Interpreter(platform::Dos& dos) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    if (std::optional<std::string> value = dos.Env(name); value && !value->empty()) return *value;
  }
  return "/bin/sh";
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// The image's way out to the store and back. Every call is made with the
// values copied before the image went out, so nothing in the image is read
// while it is away.
class ImageMover {
 public:
  explicit ImageMover(SwapStores& stores)
      : dos_(stores.Dos()),
        store_(stores.Reserved()),
        image_(stores.Image().Start()),
        size_(static_cast<std::size_t>(stores.ImageSize())),
        handle_(stores.StoreHandle()),
        frame_(stores.PageFrame()),
        file_(stores.SwapFileHandle()),
        ems_(stores.ExpandedManager()),
        xms_(stores.ExtendedDriver()) {}

  bool Out() {
    switch (store_) {
      case SwapStore::Expanded: {
        ems_->SavePageMap(handle_);
        if (!ForEachPage([&](std::size_t at, std::size_t n) { std::memcpy(frame_, image_ + at, n); })) {
          ems_->RestorePageMap(handle_);
          return false;
        }
        return true;
      }
      case SwapStore::Extended:
        return xms_->Move(ToExtended()) == platform::xms_error::kOk;
      case SwapStore::File: {
        std::int64_t position = 0;
        if (dos_.Seek(file_, 0, 0, position) != platform::dos_error::kOk) return false;
        for (std::size_t at = 0; at < size_; at += kFilePiece) {
          const std::size_t n = std::min(kFilePiece, size_ - at);
          std::size_t put = 0;
          if (dos_.Write(file_, image_ + at, n, put) != platform::dos_error::kOk || put != n) return false;
        }
        // Closing a duplicate of the handle makes the system commit the file.
        platform::Handle duplicate = platform::kNoHandle;
        if (dos_.Duplicate(file_, duplicate) == platform::dos_error::kOk) dos_.Close(duplicate);
        return true;
      }
      case SwapStore::None:
        break;
    }
    return false;
  }

  bool In() {
    switch (store_) {
      case SwapStore::Expanded: {
        const bool ok =
            ForEachPage([&](std::size_t at, std::size_t n) { std::memcpy(image_ + at, frame_, n); });
        if (ok) ems_->RestorePageMap(handle_);
        return ok;
      }
      case SwapStore::Extended: {
        platform::ExtendedMove move = ToExtended();
        std::swap(move.sourceHandle, move.destHandle);
        std::swap(move.sourceOffset, move.destOffset);
        return xms_->Move(move) == platform::xms_error::kOk;
      }
      case SwapStore::File: {
        std::int64_t position = 0;
        if (dos_.Seek(file_, 0, 0, position) != platform::dos_error::kOk) return false;
        for (std::size_t at = 0; at < size_; at += kFilePiece) {
          const std::size_t n = std::min(kFilePiece, size_ - at);
          std::size_t got = 0;
          if (dos_.Read(file_, image_ + at, n, got) != platform::dos_error::kOk || got != n) return false;
        }
        return true;
      }
      case SwapStore::None:
        break;
    }
    return false;
  }

 private:
  // Maps logical pages 0, 1, 2, ... to physical page 0 and hands each 16 KB
  // of the image to `copy`; false when a mapping is refused.
  template <typename Copy>
  bool ForEachPage(Copy copy) {
    std::uint16_t logical = 0;
    for (std::size_t at = 0; at < size_; at += kPage, ++logical) {
      if (ems_->MapPage(handle_, logical, 0) != platform::ems_error::kOk) return false;
      copy(at, std::min(kPage, size_ - at));
    }
    return true;
  }

  // The whole image in one move; an odd length is made even, as the driver
  // requires.
  platform::ExtendedMove ToExtended() const {
    platform::ExtendedMove move;
    move.length = static_cast<std::uint32_t>(size_ + size_ % 2);
    move.sourceHandle = 0;
    move.sourceOffset = reinterpret_cast<std::uintptr_t>(image_);
    move.destHandle = handle_;
    move.destOffset = 0;
    return move;
  }

  platform::Dos& dos_;
  SwapStore store_;
  std::byte* image_;
  std::size_t size_;
  std::uint16_t handle_;
  std::byte* frame_;
  platform::Handle file_;
  platform::ExpandedMemory* ems_;
  platform::ExtendedMemory* xms_;
};

}  // namespace

std::uint16_t RunSwapped(SwapStores& stores, const std::string& path, const std::vector<std::string>& args,
                         const HandOver& handOver) {
  platform::Dos& dos = stores.Dos();
  platform::MemoryImage& image = stores.Image();
  const bool messages = stores.SwapMessages();
  std::uint16_t result = kSwapOutFailed;
  const platform::KeyboardInterruptsIgnored interruptsIgnored;
  // The child exists before the terminal is in its normal mode, so that no
  // interrupt typed once it is can miss the child. A failed start is told
  // after the image went out and came back, as a failed start always was.
  platform::HeldChild child;
  const int startError = child.Create(path, args);
  if (handOver) handOver();

  if (messages) dos.WriteStderr(kSwappingOut);
  ImageMover mover(stores);
  const std::uint64_t checksum = image.Checksum();
  bool cursorSaved = false;
  if (mover.Out()) {
    if (messages) dos.WriteStderr(kSwappedOut);
    // The image is safe in the store: its pages go back to the system while
    // the child runs. If they cannot, the child is not run.
    if (image.GiveBack() == platform::dos_error::kOk) {
      result = static_cast<std::uint16_t>(startError != platform::dos_error::kOk ? startError : child.Run());
    }
    if (messages) {
      cursorSaved = platform::StderrIsTerminal();
      if (cursorSaved) dos.WriteStderr(kSaveCursor);
      dos.WriteStderr(kSwappingIn);
    }
    // Without its image the program cannot go on: it ends at once.
    if (!mover.In() || image.Checksum() != checksum) platform::ExitImmediately(1);
  }
  if (messages) {
    dos.WriteStderr(kSwappedIn);
    if (cursorSaved) dos.WriteStderr(kRestoreCursor);
  }
  return result;
}

std::uint16_t SwapExec(SwapStores& stores, const std::string& command, bool viaInterpreter,
                       const ShellHook& hook, const std::string& swapFileName, const HandOver& handOver) {
  platform::MemoryImage& image = stores.Image();
  if (!stores.ReserveSwapStore(image.Top(), swapFileName)) return kNoSwapStore;
  if (command.empty()) viaInterpreter = true;

  std::string path;
  std::vector<std::string> args;
  if (viaInterpreter) {
    path = Interpreter(stores.Dos());
    if (!command.empty()) args = {"-c", command};
  } else {
    const std::size_t space = command.find(' ');
    path = command.substr(0, space);
    if (space != std::string::npos) args = Words(command.substr(space));
  }

  struct Restore {
    SwapStores& stores;
    ~Restore() {
      stores.Image().Unlimit();
      stores.ReleaseSwapStore();
    }
  } restore{stores};

  if (hook) {
    hook(0, 0);
    if (command.empty()) {
      // The kilobytes an interactive interpreter is left: the program's
      // memory above the image start, less the resident part's share.
      const auto paragraphs =
          static_cast<std::uint16_t>(std::min<std::size_t>(image.Capacity() / 16, 0xFFFF));
      hook(1, static_cast<std::uint16_t>(static_cast<std::uint16_t>(paragraphs - 241) / 64));
    }
  }
  // Nothing may be allocated in the memory the child is going to use.
  image.LimitToTop();
  const std::uint16_t result = RunSwapped(stores, path, args, handOver);
  image.Unlimit();
  if (hook) {
    if (!command.empty() || result != 0) hook(2, 0);
    hook(3, 0);
  }
  return result;
}

}  // namespace canvaro::environment
