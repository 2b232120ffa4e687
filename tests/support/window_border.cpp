/*
 * Hands a window-sized image to the border pass as one flat array.
 */
#include "tests/support/window_border.h"

#include "colouring/border.h"

void DarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  // One buffer serves all calls, so calls must not overlap.
  static bool marks[GRID_SIZE * GRID_SIZE];
  DarkenAllBorders(&image[0][0], GridSize{}, marks, ONE_THREAD);
}
