// The text of the info panel: the frame rate and the ten lines, without any drawing.
#pragma once

#include <cstddef>

#include "app/state.h"

// Lines of the panel, and the room each is formatted into (199 characters and the zero).
constexpr int INFO_LINE_COUNT = 10;
constexpr std::size_t INFO_LINE_SIZE = 200;

// Frames per second over the stamps in the ring: n stamps (F for F = 1..9, 10 otherwise) over the
// span from the oldest to the newest, in unsigned 32-bit arithmetic. A span of 0 (the first two
// frames) gives +infinity. Requires counter.frames >= 0.
double FrameRate(const FpsCounter& counter);

// Formats panel line `line` (0..9, top to bottom) from the current settings into `buf`, which has
// INFO_LINE_SIZE chars. A line too long for it is cut; nothing is written past its end.
void FormatInfoLine(int line, char* buf);

// The lines below the ten that say what of the view the ten do not show, as a start option can
// give it: "centre: RE,IM" when CENTRE is not 0 (in the form --center takes, with the decimals
// that tell one pixel's column from the next's, at least two) and "part: Im P", "part: |P|" or
// "part: arg P" when PART is not Re P. 0 to 2 of them; none at the start settings.
int ViewLineCount();

// Formats view line `line` (0..ViewLineCount() - 1) into `buf` as FormatInfoLine does.
void FormatViewLine(int line, char* buf);
