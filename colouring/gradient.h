// The plot image from a grid of values: colour by rank, not by value (histogram equalisation).
//
// Invariant: after MakeGradient every cell of the image has been written, `a` = 0 throughout;
// a cell whose value is NaN or within 1e-8 of zero is black, every other cell has the ramp
// colour of its rank (or of its rank's band), darkened where the border pass marked it.
#pragma once

#include "app/state.h"

// Ramp colour at t in [0, 1]: (230, 190, 0) scaled by 1 - t plus (110, 25, 22) scaled by t,
// each product truncated toward zero and each sum capped at 255; `a` = 0.
Color RampColor(double t);

// t moved to the nearest of the L values 0, 1/(L-1), ..., 1, halves away from zero. L >= 2.
double BandT(double t, int L);

// Colours `image` from `values`: every cell with |value| > 1e-8 (NaN never, infinities do) is
// ranked by (value, column, row), position k of n gets t = k / n, banded into LEVELS bands when
// LEVELS_IS_ON; the others are black. With `border_on` the border pass follows. Writes
// "Calc gradient: %lf\n", the border pass included, on every call. Reads LEVELS_IS_ON and LEVELS.
void MakeGradient(const double values[GRID_SIZE][GRID_SIZE], Color image[GRID_SIZE][GRID_SIZE],
                  bool border_on);
