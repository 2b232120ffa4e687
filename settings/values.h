// The values of the settings as text: what the command line and a picture's chunks accept for
// each, and how the chunks write them. One home, so that both read exactly the same texts.
#pragma once

#include <complex>
#include <cstddef>
#include <string>

#include "colouring/palette.h"
#include "series/part.h"

// Each reader takes the whole text or nothing: no leading blanks, nothing after the value (a NUL
// byte included, which a picture's chunk may hold). It
// returns "" and sets `out`, or says what is wanted ("expected a whole number from 1 to 29999")
// and leaves `out` as it was.

// Two finite numbers, "RE,IM": the form a picture's chunks keep.
std::string ReadPairValue(const std::string& text, std::complex<double>& out);
// A complex number as the command line takes it: "RE" (IM is 0), "RE,IM", or the panel's
// "RE+IMi", "RE-IMi" and "RE+-IMi", and an imaginary part alone, "IMi", "i" or "-i"; each part a
// finite number as strtod reads it, exponents included ("1e-5-2e-3i"), rounded once to the
// nearest double.
std::string ReadComplexValue(const std::string& text, std::complex<double>& out);
// What ReadComplexValue takes, for the help.
extern const char* const COMPLEX_FORMS;
// A finite number.
std::string ReadNumberValue(const std::string& text, double& out);
// A whole number from `low` to `high`.
std::string ReadWholeValue(const std::string& text, long low, long high, int& out);
// M: 1..MAX_TERMS.
std::string ReadTermsValue(const std::string& text, int& out);
// L: at least 2.
std::string ReadLevelsValue(const std::string& text, int& out);
// The half-size: DBL_MIN..2^1014.
std::string ReadHalfSizeValue(const std::string& text, double& out);
// A picture's cells: N (N by N) or WxH (W columns by H rows), each side MIN_GRID_SIZE to
// MAX_GRID_SIZE.
std::string ReadSizeValue(const std::string& text, GridSize& out);
// Cells W by H as ReadSizeValue reads them back: "N" where W = H = N, else "WxH".
std::string SizeText(GridSize size);
// Explorer mode's window: WxH pixels, W from MIN_WINDOW_WIDTH to MAX_WINDOW_WIDTH and H from
// MIN_WINDOW_HEIGHT to MAX_WINDOW_HEIGHT.
std::string ReadWindowValue(const std::string& text, GridSize& out);
// Cells W by H as messages name them: "WxH", also where W = H.
std::string DimensionsText(GridSize size);
// re, im, abs or arg.
std::string ReadPartValue(const std::string& text, Part& out);
// window, cyclic, viridis or grey.
std::string ReadPaletteValue(const std::string& text, Palette& out);
// 1 or 0.
std::string ReadSwitchValue(const std::string& text, bool& out);

// `text` as a message quotes it: between single quotes, with each control byte (below 0x20, and
// 0x7f) written as \xNN; a text of more than kMostQuotedBytes bytes is cut to about that many,
// followed by "..." and, after the closing quote, its length: '1111...' (62914560 bytes).
std::string QuotedValue(const std::string& text);
constexpr std::size_t kMostQuotedBytes = 64;

// What is said of a picture whose settings cannot be used, as the option --from names it (and the
// page, of a picture opened there): "cannot use --from 'PATH': REASON".
std::string FromComplaint(const std::string& path, const std::string& reason);

// "%.17g": the shortest form printf has that always reads back as the same double (-0 too).
std::string NumberText(double v);
// NumberText of each part, "RE,IM".
std::string PairText(std::complex<double> z);
// re, im, abs or arg.
const char* PartText(Part part);
