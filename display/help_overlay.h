// Explorer mode's help (h): a box over the plot listing every key and gesture (HELP_LINES), drawn
// on the screen only, after the plot, so that neither a saved view nor a replayed frame has it.
#pragma once

#include <SDL.h>

#include "app/state.h"

// Where the help's box stands over a plot of `plot` cells: its size is the text's (HELP_TITLE and
// the lines' two columns, in the panel's font, one line skip apart, 10 pixels of margin around),
// centred on the plot, or from the plot's left or top edge where the plot is narrower or lower.
SDL_Rect HelpBox(GridSize plot);

// Fills HelpBox(plot) with bg_color and writes the help on it in fg_color, the keys in one column
// and what they do in the next, all of it clipped to the plot (columns 0..W-1, rows 0..H-1), so
// that the panel beside it is never touched. Runs on the unlocked surface.
void DrawHelpOverlay(SDL_Surface* screen, GridSize plot);
