// The border pass over a whole image of the window's size, for the tests and benchmarks that
// compare it with the straightforward one of oracle/; the program itself runs the pass inside its
// colouring (ColourPicture), with the colouring's own marks.
#pragma once

#include "app/state.h"

// DarkenAllBorders over `image` with static marks of its own, on the calling thread.
void DarkenBorders(Color image[GRID_SIZE][GRID_SIZE]);
