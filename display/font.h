// Opening the panel's font. The desktop build's is display/font.cpp; the browser build's is
// web/font.cpp, which reads the toolchain's virtual file system and, as the toolchain's
// TTF_OpenFont parses nothing, checks the file's signature itself.
#pragma once

#include <SDL_ttf.h>

// Opens the TrueType font at `path` (links followed) at point size `size`, for the text library,
// which must already be initialised. Only a regular file is accepted: a FIFO, a device, a socket
// or a folder is refused without waiting on it, and the file checked is the file read, however
// the path changes meanwhile. Null on any failure (library not initialised, missing, unreadable,
// not a regular file, not a font), with nothing left open; otherwise the font owns the file,
// which TTF_CloseFont closes.
TTF_Font* OpenFont(const char* path, int size);
