// Opening the panel's font in the browser build.
#pragma once

#include <SDL_ttf.h>

// The font at `path` (in the virtual file system) at point size `size`, or null when the file
// cannot be read or does not begin like a TrueType or OpenType font. The toolchain's TTF_OpenFont
// only records the name for the canvas and never fails, so the file is checked here first.
TTF_Font* OpenFont(const char* path, int size);
