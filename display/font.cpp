#include "display/font.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

TTF_Font* OpenFont(const char* path, int size) {
  // The text library drops a stream handed to it before it is initialised without closing it.
  if (TTF_WasInit() == 0) return nullptr;
  // A FIFO opens at once without a writer when the open cannot block; O_NOCTTY keeps a terminal
  // under the name from becoming the program's controlling terminal.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromFP(file, 1);
  if (stream == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  // With freesrc set the library closes the stream itself when the font fails to load.
  return TTF_OpenFontRW(stream, 1, size);
}
