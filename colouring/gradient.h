// The plot image from a grid of values: colour by rank, not by value (histogram equalisation).
//
// Invariant: after a colouring every cell of the image has been written, `a` = 0 throughout;
// a cell whose value is NaN or within 1e-8 of zero is black, every other cell has the ramp
// colour of its rank (or of its rank's band), darkened where the border pass marked it.
#pragma once

#include <cstdint>

#include "app/state.h"
#include "base/spread.h"
#include "base/timing.h"
#include "colouring/palette.h"
#include "colouring/ranking.h"

// Ramp colour at t in [0, 1]: (230, 190, 0) scaled by 1 - t plus (110, 25, 22) scaled by t,
// each product truncated toward zero and each sum capped at 255; `a` = 0.
Color RampColor(double t);

// t moved to the nearest of the L values 0, 1/(L-1), ..., 1, halves away from zero. L >= 2.
double BandT(double t, int L);

// What a colouring does besides ranking: the bands (LEVELS_IS_ON, LEVELS), the border pass and
// the colour map of the ranks (the window's is always Palette::kWindow).
struct Colouring {
  bool bands;
  int levels;  // >= 2
  bool border;
  Palette palette;
};

// Everything a colouring of a W by H grid writes besides the image, owned by the caller (static
// for the window, claimed once per run by the renderer); colourings with stores of their own may
// run side by side.
struct GradientStore {
  GridSize size;         // W by H, each 1..MAX_GRID_SIZE
  uint16_t* groups;      // W * H ranking groups, as RankingGroups writes them
  RankingStore ranking;  // entries and spare for W * H cells, and the tables
  uint8_t* group_band;   // RANK_GROUPS entries: the bands below each key group
  bool* marks;           // W * H border marks; read only when the border pass runs
};

// Colours `image` (W * H, [column][row]) from `values` (W * H): every cell with |value| > 1e-8
// (NaN never, infinities do) is ranked by (value, column, row), position k of n gets t = k / n,
// banded into c.levels bands when c.bands, and the colour of c.palette at t; the others are black.
// With c.border the border pass follows. The loops over cells are spread as `spread` decides; the
// result is the same for any. Writes no timing line and reads no global.
void ColourPicture(const double* values, const Colouring& c, GradientStore& store,
                   const Spread& spread, Color* image);

// The colouring stage of a picture: ColourPicture, then "Calc gradient: %lf\n", the border pass
// included, through `stage_time`.
void ColourStage(const double* values, const Colouring& c, GradientStore& store,
                 const Spread& spread, Color* image, StageTimeWriter stage_time);

// The window's colouring: ColourStage at GRID_SIZE with LEVELS_IS_ON, LEVELS and `border_on`,
// with static stores and on the calling thread, its timing line on every call.
void MakeGradient(const double values[GRID_SIZE][GRID_SIZE], Color image[GRID_SIZE][GRID_SIZE],
                  bool border_on);
