// One picture of W by H cells for a view's settings, made into its stores: the composition of
// the stages that the renderer and the tests share.
//
// Invariant: a picture reads its request and writes its stores, the coefficient table and the
// radius (through CalcPolynomial) and nothing else of the program's state. At GRID_SIZE it is
// exactly the window's picture of the same settings, value for value and pixel for pixel.
#pragma once

#include "base/spread.h"
#include "base/timing.h"
#include "picture/request.h"
#include "picture/stores.h"
#include "series/grid.h"

// What a picture's caller decides besides the request: how each stage's loops run (a progress
// display may follow their phases) and how the timing lines are written.
struct PictureHooks {
  Spread spread = ONE_THREAD;
  StageTimeWriter stage_time = &WriteStageTime;
  const GridOffload* offload = nullptr;  // where the grid may be made instead (GridStage)
};

// Makes the picture into stores.rgb, stage by stage, the window's CalcGrid at any size: the grid
// stage (GridStage: the coefficients, whose timing line comes only when they are recomputed, the
// square's geometry, the grid of the request's part of P, "Calc grid: %lf\n"), the colouring
// stage (ColourStage: the ranks, bands and border pass, "Calc gradient: %lf\n"), the RGB image
// (ImageToRgb) and, with request.marker, the marker on top. The picture is the same for any
// spread. Requires stores claimed for request.size and request.settings within the bounds of
// app/state.h.
void MakePicture(const PictureRequest& request, PictureStores& stores, const PictureHooks& hooks);
