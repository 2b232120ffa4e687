// The info panel: ten lines of text at the right of the window.
#pragma once

#include <SDL.h>

// Formats and draws the ten panel lines from (PLOT_SIZE.width + 10, 10) down, (410, 10) in the
// plain window, one line skip apart, with 50 more
// pixels before the last (the radius), and below them the view lines, if any (ViewLineCount).
// Runs on the unlocked surface, after the plot.
void DrawInfo(SDL_Surface* screen);

// Renders `text` in fg_color on a box of bg_color, blits it with its top-left corner at
// (pos->x, pos->y), frees it, and moves pos->y down one line skip. A line that cannot be rendered
// is skipped, but the position still moves.
void DrawInfoLine(const char* text, SDL_Rect* pos, SDL_Surface* screen);
