#pragma once
// The DOS services stand-in: files, directory searches, attributes, devices,
// free space, directories, the environment and the program's own path, on
// POSIX. Error results are DOS error numbers (0 for success) mapped from
// errno. The methods are virtual so that a test can make one of them fail
// the way a real DOS call would.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace canvaro::platform {

// DOS error numbers.
namespace dos_error {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidAccess = 12;  // an open mode with no such access
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteFault = 29;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kFileExists = 80;
}  // namespace dos_error

// Why a call failed: the DOS error it returned and the errno behind it, so
// that a message can say what happened in words.
struct Failure {
  int dosError = dos_error::kOk;
  int systemError = 0;        // the errno; 0 when the DOS error is all there is
  bool danglingLink = false;  // the name is a symbolic link to nothing
};

// errno to DOS error: ENOENT 2; ENOTDIR (and a missing directory part) 3;
// EMFILE/ENFILE 4; EACCES, EPERM, EROFS, EISDIR 5; EBADF 6; ENOMEM 8;
// ENOSPC, EIO, EFBIG 29; EEXIST 80; anything else 31.
int DosErrorFromErrno(int err);

// File attributes as DOS saw them: read-only is a file its owner may not
// write; hidden is a name starting with "."; system is an entry that is
// neither a regular file nor a directory; directory is a directory; no entry
// is a volume label.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attr

// DOS open modes used by the program.
namespace open_mode {
inline constexpr std::uint8_t kRead = 0x00;
inline constexpr std::uint8_t kWrite = 0x01;
inline constexpr std::uint8_t kReadWrite = 0x02;
inline constexpr std::uint8_t kReadDenyNone = 0x40;               // read-only, deny none
inline constexpr std::uint8_t kReadWriteDenyAllNoInherit = 0x92;  // the swap file
}  // namespace open_mode

struct FindEntry {
  std::string name;  // the entry's name within its directory
  std::uint8_t attr = 0;
  std::uint64_t size = 0;
};

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// The longest full name the system takes, its terminating NUL included.
inline constexpr std::size_t kMaxPathLength = 4096;

// What the system tells of one entry, links not followed.
struct EntryFacts {
  bool exists = false;
  bool regular = false;      // a regular file (a link to one is not)
  bool link = false;         // a symbolic link
  bool ownedByUser = false;  // its owner is the user the program runs as
  unsigned owner = 0;        // the owner's user id
  std::int64_t modifiedNs = 0;  // last change of its contents, ns since 1970
};

// True when `name` matches the DOS-style wildcard mask ("*" and "?" against
// the whole name, ignoring case; "*.*" matches every name).
bool MatchMask(const std::string& mask, const std::string& name);

class Dos {
 public:
  virtual ~Dos() = default;

  // ---- Directory search ----
  // Find-first over the directory part of `pathMask` (its last part may
  // hold wildcards), selecting entries by `attrMask` as DOS did: plain files
  // always; hidden, system and directory entries only when their bit is in
  // the mask. "." is never listed; ".." is listed for directories other than
  // "/" when the mask matches it. Fills `out` in directory order (sorted by
  // name here); returns 0 when at least one entry matched, kNoMoreFiles when
  // none did, kPathNotFound when the directory part does not exist or is not
  // a directory. A name without wildcards that exists only in another case
  // matches that entry.
  virtual int Find(const std::string& pathMask, std::uint8_t attrMask, std::vector<FindEntry>& out);

  // ---- Files ----
  // Opens in a DOS open mode (sharing bits are accepted and ignored; no
  // open ever blocks, FIFOs included). The name is resolved ignoring case.
  virtual int Open(const std::string& name, std::uint8_t mode, Handle& out);
  // Opens like Open, for reading input: only a regular file is opened. The
  // check is made on the opened descriptor, so nothing put in the name's
  // place meanwhile can make a read wait for ever; anything else (a FIFO, a
  // device, a directory) is kFileNotFound, as the program's file searches
  // do not find such entries either.
  virtual int OpenRegular(const std::string& name, std::uint8_t mode, Handle& out);
  // Creates or truncates a file for writing, owner read/write plus umask.
  virtual int Create(const std::string& name, Handle& out);
  // Creates a new file exclusively (no following of links, owner-only
  // permissions) for reading and writing: kFileExists when it is there.
  virtual int CreateExclusive(const std::string& name, Handle& out);
  virtual int Read(Handle h, void* buffer, std::size_t count, std::size_t& got);
  virtual int Write(Handle h, const void* buffer, std::size_t count, std::size_t& put);
  // whence: 0 from the start, 1 from the current position, 2 from the end.
  virtual int Seek(Handle h, std::int64_t offset, int whence, std::int64_t& position);
  virtual int Close(Handle h);
  // Makes the file's data reach the disk.
  virtual int Flush(Handle h);
  virtual int Duplicate(Handle h, Handle& out);
  // Device information (IOCTL 4400h): bit 7 set for a device (character
  // device, FIFO or socket).
  virtual int DeviceInfo(Handle h, std::uint16_t& info);

  // ---- Names ----
  virtual int GetAttributes(const std::string& name, std::uint8_t& attributes);
  // Only read-only can be changed here (the owner's write permission);
  // hidden and system are properties of the name and the entry type.
  virtual int SetAttributes(const std::string& name, std::uint8_t attributes);
  virtual int Delete(const std::string& name);
  // Renames `from` over `to` in one step.
  virtual int Rename(const std::string& from, const std::string& to);
  // The same with both names exactly as written (no matching ignoring
  // case): a link named `to` is replaced itself.
  virtual int RenameExactly(const std::string& from, const std::string& to);
  // Makes the entries of the directory holding `name` reach the disk (after
  // a rename into it).
  virtual int FlushDirectoryOf(const std::string& name);
  // Gives the open file `h`, which is to replace `replaced`, what it may
  // keep of the replaced file: its permission bits without setuid, setgid
  // and sticky; its owner and group where the process may set them (root);
  // otherwise the group where it may, and where it may not the group's
  // permissions become those of others, so that nobody gains access. With
  // no file to replace the new file gets the usual permissions.
  virtual int TakeOverMode(Handle h, const std::string& replaced);
  // Removes exactly `name` (no matching ignoring case, links not followed)
  // when it is a regular file owned by the user; kAccessDenied, and nothing
  // removed, when it is anything else.
  virtual int DeleteOwnFile(const std::string& name);
  // Removes exactly `name` when it is still the file open as `h`.
  virtual int DeleteOpenFile(const std::string& name, Handle h);
  // Gives the open file exactly these permission bits.
  virtual int SetOpenFileMode(Handle h, unsigned mode);
  // What exactly `name` is (no matching ignoring case, links not followed).
  virtual EntryFacts Inspect(const std::string& name);
  // The names of a directory's entries exactly as stored, "." and ".."
  // left out, in no particular order; none when it cannot be read.
  virtual std::vector<std::string> ListNames(const std::string& dir);
  // The login name of a user id, or the number when it has none.
  virtual std::string UserName(unsigned uid);
  // A name that does not exist as written but matches exactly one entry of
  // its directory ignoring case (component by component) is that entry; a
  // last part without such a match keeps its spelling in the directory
  // found; otherwise the name as written.
  virtual std::string ResolveName(const std::string& name);
  // Whether the name exists at all (any kind of entry), after resolution.
  virtual bool Exists(const std::string& name);
  // Whether the name is a regular file (after resolution).
  virtual bool IsRegularFile(const std::string& name);
  // Permission bits of an existing entry (after resolution), and setting
  // them. A replacement written by AtomicFile keeps its target's bits
  // through TakeOverMode instead.
  virtual std::optional<unsigned> Permissions(const std::string& name);
  virtual int SetPermissions(const std::string& name, unsigned mode);
  // The permission bits a newly created file gets (0666 less the umask).
  virtual unsigned CreatePermissions();
  // The absolute name with every symbolic link resolved, when the name (after
  // resolution) exists; otherwise the resolved name.
  virtual std::string FinalPath(const std::string& name);

  // ---- Drive and directories ----
  // Free space of the file system holding the current directory, in bytes;
  // -1 when it cannot be told.
  virtual std::int64_t FreeSpace();
  // Absolute current directory, without a trailing "/" (except "/").
  virtual std::string CurrentDirectory();
  // Absolute and lexically normalised ("." and ".." resolved, repeated
  // separators folded; symbolic links not resolved), relative to the
  // current directory. A trailing "/" of the name is kept, so that a
  // directory with its separator stays ready for a file name to follow.
  virtual std::string FullPath(const std::string& name);
  // Whether the device holding the current directory is a removable block
  // device (a diskette drive).
  virtual bool CurrentDriveRemovable();

  // ---- Process ----
  virtual std::optional<std::string> Env(const std::string& name);
  // The absolute path of the running executable.
  virtual std::string ProgramPath();
  // The command-line parameters after the program name.
  const std::vector<std::string>& Args() const { return args_; }
  void SetArgs(std::vector<std::string> args) { args_ = std::move(args); }

  // Writes bytes to standard output or standard error (the console before
  // the editor's screen exists).
  virtual void WriteStdout(const std::string& bytes);
  virtual void WriteStderr(const std::string& bytes);

  // ---- Why a call failed ----
  // The calls that return a DOS error record each failure with its errno;
  // this is the most recent one since ClearFailure.
  const Failure& LastFailure() const { return lastFailure_; }
  void ClearFailure() { lastFailure_ = {}; }
  // The recorded failure when it is the one that gave `dosError`, else
  // that DOS error alone (a call that failed without the system).
  Failure FailureFor(int dosError) const;

 private:
  // Records a failure and returns its DOS error (kOk records nothing).
  int Record(const Failure& failure);

  std::vector<std::string> args_;
  Failure lastFailure_;
};

// A fatal run-time error: the program reports "Runtime error N at PLACE" on
// standard error (after the terminal is restored) and ends with exit code N.
// Thrown by the layers; caught by the application's top level.
struct RuntimeError {
  int number;
  std::string place;
};

// The report of a fatal run-time error: "Runtime error N at PLACE".
std::string RuntimeErrorText(const RuntimeError& error);

// A request to end the program at once with an exit code (a menu the kit
// cannot create, a failed start-up check, the edit window not created).
// Thrown by the layers; caught by the application's top level.
struct ProgramExit {
  int code;
};

}  // namespace canvaro::platform
