#include "display/font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Whether `head` starts with one of the signatures of a TrueType or OpenType file: version
// 1.0 of a TrueType outline font, Apple's "true", CFF outlines ("OTTO") or a collection ("ttcf").
bool HasFontSignature(const unsigned char head[4]) {
  static const unsigned char kSignatures[][4] = {
      {0x00, 0x01, 0x00, 0x00}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
  for (const auto& signature : kSignatures) {
    if (std::memcmp(head, signature, 4) == 0) return true;
  }
  return false;
}

// Reads the regular file behind `fd` to its end; true when every byte fstat promised arrived and
// the first four are a font's signature.
bool ReadsAsFont(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 4) return false;
  unsigned char chunk[65536];
  unsigned char head[4] = {0, 0, 0, 0};
  off_t total = 0;
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t k = 0; k < n && total + k < 4; ++k) head[total + k] = chunk[k];
    total += n;
  }
  return total == info.st_size && HasFontSignature(head);
}

}  // namespace

TTF_Font* OpenFont(const char* path, int size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const bool usable = ReadsAsFont(fd);
  close(fd);
  return usable ? TTF_OpenFont(path, size) : nullptr;
}
