// The page's workers as the explorer's grid offload: each recomputation's grid is handed to them
// (web/workers.js), and the program waits for it, asleep, as it sleeps between frames.
#pragma once

#include "series/grid.h"

// The offload that hands a grid to the page's workers, or gives it back to the program where the
// page has none.
GridOffload PageWorkersOffload();
