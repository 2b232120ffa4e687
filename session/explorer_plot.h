// Explorer mode's plot: the picture of the current settings at PLOT_SIZE, made by the stages of
// every picture (picture/picture.h), so that it is series-render's picture of the same view at
// the same size, on a pool of threads started once.
//
// Invariant: the stores belong to one size, claimed once when the plot takes it (at the start and
// at each resize); a recomputation or a drawing at that size allocates nothing.
#pragma once

#include "app/state.h"
#include "base/spread.h"
#include "picture/info_text.h"
#include "picture/stores.h"
#include "series/grid.h"

// Starts the threads every recomputation spreads its loops over: `threads` >= 1, 1 for none but
// the calling one. Once, before the first ClaimExplorerPlot.
void StartExplorerThreads(int threads);

// The spread of the explorer's threads; ONE_THREAD before they are started.
Spread ExplorerSpread();

// Makes every later recomputation's grid by `offload` where it takes it (the page's workers),
// else on the explorer's threads; the pictures are the same either way.
void SetExplorerGridOffload(const GridOffload& offload);

// Claims the stores of a plot of `size` (GridSizeInBounds) in place of the last ones, which are
// given back once the new ones are had. False when the memory cannot be had: the last stores
// (and their picture) stay as they were.
bool ClaimExplorerPlot(GridSize size);

// The size the stores were claimed for; 0 by 0 before the first claim.
GridSize ExplorerPlotSize();

// The picture of CurrentSettings() at PLOT_SIZE in PALETTE without the marker, with the window's
// timing lines ("Calc grid", "Calc gradient", and "Calc polynom" when the coefficients change).
// Requires stores claimed for PLOT_SIZE.
void RecomputeExplorerPlot();

// The stores of the last recomputation: its image ([column][row]) and its RGB rows.
const PictureStores& ExplorerPlot();

// Recomputations made so far: a drawing maps the image to the screen's pixels again only when
// this has changed.
long ExplorerPlotGeneration();

// Cell (column, row) of the last recomputation as the readout shows it: the point the grid
// evaluated there (its column's and its row's coordinates, from the stores' geometry), the value
// of the part it took (the grid of values, which the colouring only reads) and that part. Not
// shown off the plot, or before a recomputation at the claimed size.
PointerCell ExplorerCell(int column, int row);
