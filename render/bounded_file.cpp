/*
 * Copies a file block by block into the caller's string until end of file, a read error or one
 * byte past the bound.
 */
#include "render/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

std::string ReadFileUpTo(const std::string& path, std::size_t most, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  char buffer[65536];
  std::size_t read = 0;
  while (bytes.size() <= most && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // With `most` 10 and 8 bytes held, at most 3 are appended; the resulting 11 end the loop.
    bytes.append(buffer, std::min(read, most + 1 - bytes.size()));
  }
  const bool failed = std::ferror(file) != 0;
  // Saved first, since fclose may change errno.
  const int error = errno;
  std::fclose(file);
  return failed ? std::strerror(error) : "";
}
