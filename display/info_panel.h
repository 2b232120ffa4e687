// The info panel: ten lines of text at the right of the window, and below them the view lines
// (the plain window) or explorer mode's readout.
#pragma once

#include <SDL.h>

#include "picture/info_text.h"

// Formats and draws the ten panel lines from (PLOT_SIZE.width + 10, 10) down, (410, 10) in the
// plain window, one line skip apart, with 50 more
// pixels before the last (the radius), and below them the view lines, if any (ViewLineCount).
// Runs on the unlocked surface, after the plot.
void DrawInfo(SDL_Surface* screen);

// Explorer mode's panel: the ten lines as DrawInfo draws them, then the lines of `readout` in
// place of the view lines (the readout says the part and the centre itself).
void DrawExplorerInfo(SDL_Surface* screen, const Readout& readout);

// Renders `text` in fg_color on a box of bg_color, blits it with its top-left corner at
// (pos->x, pos->y), frees it, and moves pos->y down one line skip. A line that cannot be rendered
// is skipped, but the position still moves.
void DrawInfoLine(const char* text, SDL_Rect* pos, SDL_Surface* screen);

// The width in pixels of `text` in the panel's font (TTF_SizeText); wider than any panel where
// the font cannot measure it.
int PanelTextWidth(const char* text);
