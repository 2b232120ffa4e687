// The text of the info panel: the frame rate, the ten lines, the view lines, explorer mode's
// readout and its help, without any drawing.
#pragma once

#include <complex>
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

// The room of a panel line, in pixels: from its left margin, 10 pixels into the panel, to the
// window's right edge.
constexpr int PANEL_TEXT_WIDTH = PANEL_WIDTH - 10;

// The most significant digits the readout prints: what a coordinate needs within the precision
// limit (app/state.h).
constexpr int MOST_READOUT_DIGITS = 14;

// What the readout shows of the cell under the pointer, from the last recomputation.
struct PointerCell {
  bool shown = false;        // the pointer is over the plot, whose cells were computed
  std::complex<double> z{};  // the point the cell's value is of: its column's and its row's
                             // coordinates, as the grid evaluated it
  double value = 0.0;        // the part of P there
  Part part = Part::kRe;     // which part the recomputation took
};

// Explorer mode's lines below the ten, in place of the view lines: at most MAX_READOUT_LINES, each
// a NUL-terminated text of at most INFO_LINE_SIZE - 1 characters.
constexpr int MAX_READOUT_LINES = 14;
struct Readout {
  int count = 0;
  char lines[MAX_READOUT_LINES][INFO_LINE_SIZE];
};

// The width in pixels of `text` as the panel draws it.
using TextWidth = int (*)(const char* text);

// The significant digits of v that tell it from a point one cell of width `cell` away: the digits
// down to the decimal place of the cell's leading digit, so that the printed values of
// neighbouring cells are at least one unit of their last digit apart; 1 for a v smaller than a
// cell, at most MOST_READOUT_DIGITS. The decimal exponents are read from printf's own
// conversion, not from a logarithm that may round across a power of ten.
int TellingDigits(double v, double cell);

// v with `digits` significant digits in a form strtod, --x and --center read: "%.*g" without the
// exponent's plus sign and leading zeros ("-0.51234", "1.5e-7", "2.5e300", "inf"). Writes at most
// `size` bytes, the NUL included.
void FormatNumber(double v, int digits, char* out, std::size_t size);

// Explorer mode's readout of the current settings on PLOT_SIZE into `out`, each line at most
// PANEL_TEXT_WIDTH pixels wide by `width` wherever the digits allow (always with the panel's font):
// "part: Im P" as the view line says it, for a part other than Re P; "centre RE+IMi"; "half-size
// H"; "at the precision limit" where ZoomInAllowed refuses the view; "x RE+IMi"; and with
// cell.shown, "z RE+IMi" and the part's value, "Re P 1.23457" (six digits). Each coordinate has
// TellingDigits of the cell width of its axis (the real parts the columns', the imaginary the
// rows', the half-size the narrower of the two); a complex value too wide for one line goes on as
// "LABEL RE" and "+IMi", or as the label, "RE" and "+IMi" on three. ASCII throughout.
void FormatReadout(const PointerCell& cell, TextWidth width, Readout& out);

// A line of explorer mode's help (h): keys or a gesture, and what they do.
struct HelpLine {
  const char* keys;
  const char* does;
};

// The help's title and its lines: every key and gesture of explorer mode. The page has no folder
// to save into, so it lists no p.
constexpr const char* HELP_TITLE = "Explorer mode (h hides this)";
inline constexpr HelpLine HELP_LINES[] = {
    {"wheel", "zoom in / out about the pointer"},
    {"left drag", "pan the picture"},
    {"Shift + drag", "zoom to the box drawn"},
    {"right click", "x to the point under the pointer"},
    {"= / -", "zoom in / out about the centre"},
    {"a d s w", "x by -0.1, +0.1, -0.1i, +0.1i"},
    {"arrows", "the drift of x by 0.01"},
    {"0 / 9", "twice / half the terms M"},
    {"[ / ]", "one band fewer / more"},
    {"l b q", "bands, borders, reflection on/off"},
    {"Tab", "the next part of P"},
    {"c", "the centre back to 0"},
    {"k", "the next colour map"},
    {"Backspace", "back (Shift: forward) a view"},
    {"Home", "the start view"},
#ifndef __EMSCRIPTEN__
    {"p", "save the view as a PNG"},
#endif
    {"f", "full screen on or off"},
    {"h", "this help on or off"},
    {"Escape", "quit"},
};
constexpr int HELP_LINE_COUNT = static_cast<int>(sizeof HELP_LINES / sizeof HELP_LINES[0]);
