// The colour maps a picture's ranks are painted with: the window's own ramp and three others.
// Which cells are ranked, their order, the bands and the borders do not depend on the map.
#pragma once

#include "app/state.h"

// The maps themselves (enum class Palette) are in app/state.h, which holds explorer mode's.

// The colour at t in [0, 1] of `palette`, with a = 0. kWindow is RampColor(t) exactly.
Color PaletteColor(Palette palette, double t);

// "window", "cyclic", "viridis", "grey": true and `out` set when `text` is one of them.
bool ReadPaletteName(const char* text, Palette& out);

// The name of `palette`, as ReadPaletteName takes it.
const char* PaletteText(Palette palette);

// The names, for the help and the messages: "window, cyclic, viridis or grey".
extern const char* const PALETTE_NAMES;
