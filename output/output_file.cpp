#include "output/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit along one path
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file's name while it exists, for the signal handler: in `own_name`, or in the slot
// a worker shares with its parent (KeepTemporaryNameIn). The name and the flag change only with
// the ending signals blocked, so the handler never sees a name half written.
char own_name[PATH_MAX];
char* temporary_name = own_name;
std::size_t temporary_size = sizeof own_name;
std::atomic<int>* temporary_renamed = nullptr;  // set to 1 at a rename, when kept for a parent
volatile sig_atomic_t temporary_exists = 0;

// The folder part of `path` with its slash ("plots/", "/"), or "" for a bare name.
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// What stat gives that is neither a file, a character device nor a FIFO: stat follows links, so
// a socket is all that is left after a folder and a block device.
std::string NotWritable(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  if (S_ISBLK(mode)) return "Is a block device";
  return "Is a socket";
}

// Follows `path` through its symbolic links to the first name that is not one: `name`, with
// `found` telling whether anything stands there and `st` its lstat. Returns "" or the reason.
std::string FinalName(const std::string& path, std::string& name, struct stat& st, bool& found) {
  name = path;
  for (int links = 0;; ++links) {
    if (lstat(name.c_str(), &st) != 0) {
      found = false;
      return errno == ENOENT ? "" : Reason(errno);
    }
    found = true;
    if (!S_ISLNK(st.st_mode)) return "";
    if (links == kMostLinks) return Reason(ELOOP);
    char target[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), target, sizeof target);
    if (length < 0) return Reason(errno);
    if (length == static_cast<ssize_t>(sizeof target)) return Reason(ENAMETOOLONG);
    const std::string next(target, static_cast<std::size_t>(length));
    name = next[0] == '/' ? next : FolderPrefix(name) + next;
  }
}

extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  if (temporary_exists) unlink(temporary_name);
  signal(signal_number, SIG_DFL);
  // Delivered once the handler returns and the signal is unblocked, so the exit status shows it.
  raise(signal_number);
}

sigset_t BlockEndingSignals() {
  sigset_t block;
  sigemptyset(&block);
  for (int s : kEndingSignals) sigaddset(&block, s);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  return old;
}

void RestoreSignals(const sigset_t& old) {
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A signal that was ignored when the program started (nohup) stays ignored.
void CatchEndingSignals() {
  struct sigaction caught = {};
  caught.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&caught.sa_mask);
  for (int s : kEndingSignals) sigaddset(&caught.sa_mask, s);
  for (int s : kEndingSignals) {
    struct sigaction old = {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(s, &caught, nullptr);
  }
}

// Creates the temporary file in `folder` (a prefix as FolderPrefix gives) and records its name.
std::string MakeTemporary(const std::string& folder, int& fd) {
  const std::string pattern = folder + ".series-render-XXXXXX";
  if (pattern.size() >= temporary_size) return Reason(ENAMETOOLONG);
  const sigset_t old = BlockEndingSignals();
  CatchEndingSignals();
  // The name is made where it is kept, so that a process ended by SIGKILL at any point after the
  // file exists has left its name there.
  std::memcpy(temporary_name, pattern.c_str(), pattern.size() + 1);
  fd = mkostemp(temporary_name, O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) {
    temporary_exists = 1;
  } else {
    temporary_name[0] = '\0';
  }
  RestoreSignals(old);
  return fd >= 0 ? "" : Reason(error);
}

// Renames the temporary file over `name`, or with `name` null removes it.
std::string EndTemporary(const std::string* name) {
  const sigset_t old = BlockEndingSignals();
  const bool renamed = name != nullptr && rename(temporary_name, name->c_str()) == 0;
  const int error = errno;
  if (!renamed) unlink(temporary_name);
  if (renamed && temporary_renamed != nullptr) temporary_renamed->store(1);
  temporary_exists = 0;
  temporary_name[0] = '\0';
  RestoreSignals(old);
  return renamed || name == nullptr ? "" : Reason(error);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the temporary file the replaced file's owner and group, as far as this process may: root
// gives both; another user only the group, and only one they belong to (chown's own rule), the
// file staying theirs. Returns whether either was given.
bool KeepOwner(int fd, const OutputTarget& target) {
  if (fchown(fd, target.owner, target.group) == 0) return true;
  return fchown(fd, static_cast<uid_t>(-1), target.group) == 0;
}

std::string Replace(const OutputTarget& target, const std::vector<uint8_t>& bytes) {
  // The folder is opened first, so that one that cannot be synced stops the run before any change.
  const std::string folder = FolderPrefix(target.name);
  const int folder_fd =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return Reason(errno);
  int fd = -1;
  std::string reason = MakeTemporary(folder, fd);
  if (reason.empty()) {
    // Owner first: a change of owner may clear permission bits that fchmod then sets.
    if (target.exists) KeepOwner(fd, target);
    if (fchmod(fd, target.exists ? target.mode : NewFileMode()) != 0) reason = Reason(errno);
    if (reason.empty()) reason = WriteAll(fd, bytes.data(), bytes.size());
    if (reason.empty() && fsync(fd) != 0) reason = Reason(errno);
    if (close(fd) != 0 && reason.empty()) reason = Reason(errno);
    const std::string renamed = EndTemporary(reason.empty() ? &target.name : nullptr);
    if (reason.empty()) reason = renamed;
    // A file system that cannot sync a folder (EINVAL) keeps its renames as well as it can.
    if (reason.empty() && fsync(folder_fd) != 0 && errno != EINVAL) reason = Reason(errno);
  }
  close(folder_fd);
  return reason;
}

std::string WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = -1;
  do {
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Reason(errno);
  // Whatever was opened is written only if it is still what was looked at.
  struct stat st;
  std::string reason;
  if (fstat(fd, &st) != 0) {
    reason = Reason(errno);
  } else if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    reason = "Changed while being opened";
  } else {
    reason = WriteAll(fd, bytes.data(), bytes.size());
  }
  if (close(fd) != 0 && reason.empty()) reason = Reason(errno);
  return reason;
}

}  // namespace

std::string Reason(int error) {
  return std::strerror(error);
}

OutputTarget ResolveOutput(const std::string& path) {
  OutputTarget target;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    target.reason = Reason(errno);
    return target;
  }
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    target.kind = OutputKind::kStream;
    target.name = path;
    return target;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    target.reason = NotWritable(st.st_mode);
    return target;
  }
  struct stat final_st;
  bool found = false;
  target.reason = FinalName(path, target.name, final_st, found);
  if (!target.reason.empty()) return target;
  if (exists && !found) {
    target.reason = Reason(ENOENT);
  } else if (found && (!exists || final_st.st_dev != st.st_dev || final_st.st_ino != st.st_ino)) {
    target.reason = "Changed while being resolved";
  } else {
    target.kind = OutputKind::kReplace;
    target.exists = found;
    target.mode = found ? final_st.st_mode & 0777 : 0;
    target.owner = found ? final_st.st_uid : 0;
    target.group = found ? final_st.st_gid : 0;
  }
  return target;
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat out;
  struct stat named;
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 &&
         out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

void KeepTemporaryNameIn(char* slot, std::size_t size, std::atomic<int>* renamed) {
  const sigset_t old = BlockEndingSignals();
  slot[0] = '\0';
  temporary_name = slot;
  temporary_size = size;
  temporary_renamed = renamed;
  RestoreSignals(old);
}

std::string WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  const OutputTarget target = ResolveOutput(path);
  switch (target.kind) {
    case OutputKind::kReplace: return Replace(target, bytes);
    case OutputKind::kStream: return WriteInPlace(target.name, bytes);
    case OutputKind::kRefused: break;
  }
  return target.reason;
}

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos || slash == 0 ? "" : name.substr(0, slash);
}

std::string MakeLastFolder(const std::string& name) {
  const std::string folder = FolderOf(name);
  struct stat st;
  if (folder.empty() || stat(folder.c_str(), &st) == 0 || errno != ENOENT) return "";
  if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return "";
  return std::strerror(errno);
}

std::string WriteAll(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd, next, size);
    if (n > 0) {
      next += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    // Nothing written and no error: no way to make progress.
    if (n == 0) return Reason(EIO);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Reason(errno);
    pollfd room = {fd, POLLOUT, 0};
    if (poll(&room, 1, -1) < 0 && errno != EINTR) return Reason(errno);
  }
  return "";
}
