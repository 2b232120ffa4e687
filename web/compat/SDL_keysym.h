// The key symbols, for the sources that include SDL 1.2's SDL_keysym.h. The browser toolchain's
// SDL has no such header: its SDL.h declares the symbols, with the same names and, for every key
// the program reads, the same codes as SDL 1.2 except the arrows, which it numbers from 1024 on.
#pragma once

#include <SDL.h>
