// The straightforward form of the frame: every plot pixel mapped and written on its own.
#pragma once

#include <SDL.h>

// DrawScreen with a DrawGrid that maps each of the 160,000 colours every frame through SetPixel.
void OracleDrawScreen(SDL_Surface* screen);
