// Where the renderer's bytes go: what an output path names, and writing it so that a file is
// never left half written under its name and nothing but a regular file is ever replaced.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a path is written, by what it names once its symbolic links are followed.
enum class OutputKind {
  kReplace,  // a regular file or a new name: written beside it under a temporary name, renamed
  kStream,   // a character device or a FIFO: opened as it stands and written in place
  kRefused,  // a folder, a block device, a socket, or a path that cannot be followed
};

struct OutputTarget {
  OutputKind kind = OutputKind::kRefused;
  // kReplace: the name to rename over, every link followed (the temporary file goes in its
  // folder). kStream: the path as given, which the system follows when opening it.
  std::string name;
  bool exists = false;  // kReplace: a regular file stands under `name`
  mode_t mode = 0;      // kReplace with `exists`: that file's permission bits (0777 at most)
  uid_t owner = 0;      // kReplace with `exists`: that file's owner
  gid_t group = 0;      // kReplace with `exists`: that file's group
  std::string reason;   // kRefused: why, as the system words it ("Is a directory")
};

// Decides what `path` names; looks only, never creates, opens or changes anything.
// Symbolic links are followed one at a time, at most 40 ("Too many levels of symbolic links"),
// a relative one from its own folder; a dangling link names a new file where its target points.
// A character device or FIFO is named as given and followed by the system when opened (a link of
// /proc to a pipe names no file). A regular file must be met again at the end of the links: one
// that has lost its name (a link of /proc to a deleted file) is "No such file or directory", one
// changed while the links are followed "Changed while being resolved".
OutputTarget ResolveOutput(const std::string& path);

// Writes `bytes` to what `path` names, as ResolveOutput decides:
// - kReplace: a temporary file ".series-render-XXXXXX" in the folder of the final name, with the
//   replaced file's owner, group and permission bits or, for a new name, 0666 less the umask; its
//   data synced, renamed over the name, the folder synced (so a folder that cannot be opened for
//   reading is a failure before anything is written). The owner and group are given back where
//   the system lets this process do so (root, or the group alone when the process belongs to it);
//   otherwise the new file has this process's, which is no failure. Other hard links to a
//   replaced file keep its old contents. SIGINT, SIGTERM and SIGHUP (unless ignored) remove the
//   temporary file and then end the program as they would have.
// - kStream: opened for writing without creating or truncating; a FIFO waits for a reader as a
//   shell redirection does, and the signals end that wait with their usual effect.
// Returns "" on success, otherwise the reason (the system's words). On failure no temporary file
// remains and nothing was replaced, except that a failed sync of the folder is reported after the
// rename, and a device or FIFO may have taken part of the bytes.
std::string WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes);

// Whether `path` names the file that standard output is open on (the same device and inode):
// "-", /dev/stdout, /proc/self/fd/1, or any other name of that file. False when standard output
// is closed.
bool IsStandardOutput(const std::string& path);

// Makes WriteOutput keep the name of its temporary file, while that file exists, in `slot` (of
// `size` bytes, at least PATH_MAX) instead of memory of its own, and "" there otherwise, and set
// `renamed` to 1 when it has renamed that file over its final name: a worker process passes
// memory it shares with its parent, which can then remove a file that a worker ended by SIGKILL
// has left, and tell a frame written from one begun. The slot holds the name from just before the
// file is made to just after it is renamed or removed; the rename and the setting of `renamed`
// happen with the ending signals blocked, so that neither is seen without the other.
void KeepTemporaryNameIn(char* slot, std::size_t size, std::atomic<int>* renamed);

// The folder part of `name`, or "" for a name in the working folder or in "/".
std::string FolderOf(const std::string& name);

// The folder of `name`, if it has one and that folder is missing, made as mkdir does (0777 less
// the umask): only the last folder, so that a mistyped path does not grow a tree. Returns ""
// (also when another process made it first) or why it could not be made.
std::string MakeLastFolder(const std::string& name);

// The C library's words for the system's error number `error` (an errno), as every message about
// a file, a pipe or a process quotes them.
std::string Reason(int error);

// Writes all `size` bytes to `fd`, going on after interruptions and, on a non-blocking
// descriptor, waiting for room (poll) instead of stopping at EAGAIN. Returns "" or the reason.
std::string WriteAll(int fd, const void* bytes, std::size_t size);
