#include "session/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings/journal.h"

namespace {

// Writes all of `bytes`, across short writes and signals; false with errno set otherwise.
bool WriteBytes(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes out the line so far. A journal that fails is closed, once said so.
void Flush(JournalWriter& writer) {
  if (writer.fd < 0 || writer.length == 0) return;
  const bool written = WriteBytes(writer.fd, writer.line, writer.length);
  writer.length = 0;
  if (written) return;
  std::fprintf(stderr, "series-explorer: cannot write the journal '%s': %s; it ends here\n",
               writer.path.c_str(), std::strerror(errno));
  close(writer.fd);
  writer.fd = -1;
}

// Appends `count` bytes to the line, writing out what it holds first when they would not fit.
void Append(JournalWriter& writer, const char* bytes, std::size_t count) {
  if (writer.length + count > sizeof writer.line) Flush(writer);
  std::memcpy(writer.line + writer.length, bytes, count);
  writer.length += count;
}

}  // namespace

std::string OpenJournal(const std::string& path, const StartView& view, JournalWriter& writer) {
  writer.path = path;
  int fd = -1;
  // Made new, as a saved view is: an existing name (a link too, even one that leads nowhere) is
  // refused, so that no session, picture or file a link names is ever written over.
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  const std::string complaint = "cannot write the journal '" + path + "': ";
  if (fd < 0 && errno == EEXIST) {
    return complaint + "it exists already, and a journal never replaces a file";
  }
  if (fd < 0) return complaint + std::strerror(errno);
  const std::string header = JournalHeader(view);
  if (!WriteBytes(fd, header.data(), header.size())) {
    const int error = errno;
    close(fd);
    unlink(path.c_str());
    return complaint + std::strerror(error);
  }
  writer.fd = fd;
  return "";
}

void AbandonJournal(JournalWriter& writer) {
  if (writer.fd < 0) return;
  close(writer.fd);
  writer.fd = -1;
  unlink(writer.path.c_str());
}

void RecordInput(JournalWriter& writer, const Input& input) {
  if (writer.fd < 0) return;
  char word[JOURNAL_WORD_SIZE + 16];
  int length = 0;
  if (!writer.has_input) {
    writer.has_input = true;
    length = std::snprintf(word, sizeof word, "%d", writer.frame);
  }
  word[length++] = ' ';
  length += JournalWord(input, word + length);
  Append(writer, word, static_cast<std::size_t>(length));
}

void EndJournalFrame(JournalWriter& writer, bool last) {
  if (writer.fd < 0) return;
  if (writer.has_input) Append(writer, "\n", 1);
  writer.has_input = false;
  // A replay takes frames up to MAX_JOURNAL_FRAME: there the journal ends, and says so, while the
  // window goes on.
  const bool at_bound = writer.frame == MAX_JOURNAL_FRAME;
  if (last || at_bound) {
    char end[32];
    const int length = std::snprintf(end, sizeof end, "end %d\n", writer.frame);
    Append(writer, end, static_cast<std::size_t>(length));
  }
  Flush(writer);
  if (at_bound && !last && writer.fd >= 0) {
    std::fprintf(stderr,
                 "series-explorer: the journal '%s' ends at frame %d, the last a replay takes (a "
                 "day of frames)\n",
                 writer.path.c_str(), writer.frame);
    close(writer.fd);
    writer.fd = -1;
  }
  ++writer.frame;
}
