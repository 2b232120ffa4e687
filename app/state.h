// The program state: every global of the program, declared here and nowhere else.
//
// Invariant: one thread reads and writes all of this; nothing is allocated, freed or saved, but for
// the view the explorer's `p` saves, a user's action between frames.
// Each setting stays within the bounds written beside it, which the keyboard commands keep.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// A pixel of the plot image. Laid out exactly like SDL's colour record, SDL_Color, so that it can
// be handed by value wherever SDL_ttf expects one (checked in display/plot.cpp, where SDL_Color
// is visible). `a` is 0 in every colour the program makes; the drawing reads r, g and b only.
struct Color {
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;

  // Black; leaves `a` as it is (0 in static storage).
  Color() : r(0), g(0), b(0) {}
  Color(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
};

// Black with its fourth byte 0, as the colouring writes every cell it leaves unranked; a Color
// made on the stack would leave that byte undefined.
inline Color Black() {
  Color c;
  c.a = 0;
  return c;
}

// Side of the plot in pixels and of every per-pixel grid. Grids are indexed [column][row].
constexpr int GRID_SIZE = 400;

// The sides a picture of the renderer may have; the window's is GRID_SIZE. At the largest, cell
// ids (column * N + row) stay below 2^26 and fit the 32 bits the ranking gives them.
constexpr int MIN_GRID_SIZE = 16;
constexpr int MAX_GRID_SIZE = 8192;

// The cells of a picture: `width` columns by `height` rows, each MIN_GRID_SIZE..MAX_GRID_SIZE
// for the renderer's pictures and explorer mode's plot, GRID_SIZE by GRID_SIZE in the window.
struct GridSize {
  int width = GRID_SIZE;   // columns, the real axis
  int height = GRID_SIZE;  // rows, the imaginary axis

  constexpr GridSize() = default;
  constexpr GridSize(int columns, int rows) : width(columns), height(rows) {}
  // N by N, as a side alone has always meant (--size N, a picture's "size=N").
  constexpr GridSize(int side) : width(side), height(side) {}  // NOLINT: implicit on purpose

  bool operator==(const GridSize&) const = default;
};

// Whether both sides of `size` are MIN_GRID_SIZE..MAX_GRID_SIZE.
constexpr bool GridSizeInBounds(GridSize size) {
  return MIN_GRID_SIZE <= size.width && size.width <= MAX_GRID_SIZE &&
         MIN_GRID_SIZE <= size.height && size.height <= MAX_GRID_SIZE;
}

// The panel's columns at the right of the window, beside the plot.
constexpr int PANEL_WIDTH = 200;

// Explorer mode's smallest window: a plot of MIN_GRID_SIZE columns beside the panel, and rows
// enough for the panel's ten lines and the radius' gap (the font's line skip of 17 pixels apart,
// ending at row 247) and the first lines of the readout below them; the readout's further lines
// (up to 13 in all, as a rule 5 to 8, ending above row 400) go on past the bottom edge of a
// window of fewer rows. Its largest: a plot of MAX_GRID_SIZE on both sides.
constexpr int MIN_WINDOW_WIDTH = PANEL_WIDTH + MIN_GRID_SIZE;
constexpr int MIN_WINDOW_HEIGHT = 300;
constexpr int MAX_WINDOW_WIDTH = PANEL_WIDTH + MAX_GRID_SIZE;
constexpr int MAX_WINDOW_HEIGHT = MAX_GRID_SIZE;

// Capacity of the coefficient table; POLYNOM_M must stay below it.
constexpr int P_VALUES_SIZE = 30000;

// The largest POLYNOM_M: M terms fill the table up to index 3*floor(M/3) + 2, which lies within it
// for every M up to its capacity less one.
constexpr int MAX_TERMS = P_VALUES_SIZE - 1;

// Which real function of P(z) a picture ranks.
enum class Part {
  kRe,   // Re P, the window's
  kIm,   // Im P
  kAbs,  // |P|, the standard library's complex modulus
  kArg,  // arg P = atan2(Im P, Re P), in [-pi, pi]: the bands become a phase portrait's lines
};

// The colour maps a picture's ranks are painted with (colouring/palette.h), in the order explorer
// mode's k cycles them.
enum class Palette {
  kWindow,   // the window's ramp from yellow to dark red (RampColor); the plain window's only map
  kCyclic,   // twilight: its two ends meet, so that -pi and pi of --part arg get one colour
  kViridis,  // perceptually uniform, from dark violet to yellow
  kGrey,     // from white to dark grey
};

// The largest half-size of the plotted square, 2^1014: the window's x2pixel forms
// (x - MIN) * GRID_SIZE, finite up to there, and a picture saved at any half-size the keys and the
// wheel reach must read back, so they stop here even where a smaller picture would allow more.
constexpr double MAX_HALF_SIZE = 0x1p1014;

// The smallest half-size, DBL_MIN (2^-1022): halving below it would turn the bounds subnormal,
// from where they sink to 0 for good.
constexpr double MIN_HALF_SIZE = 0x1p-1022;

// Whether the square may have half-size `h`: MIN_HALF_SIZE to MAX_HALF_SIZE, NaN never. Within
// these every coordinate map stays finite, so this is the one test of a half-size: the zoom keys,
// the wheel, the reading of a half-size and the requests all ask it.
constexpr bool HalfSizeInBounds(double h) {
  return h >= MIN_HALF_SIZE && h <= MAX_HALF_SIZE;
}

// Explorer mode's precision limit: its wheel and its `=` zoom in only while every cell stays at
// least PRECISION_ULPS units in the last place (ulps) wide of the largest |coordinate| on its
// axis. A cell's coordinate is rounded to within half an ulp of its exact place, so at 1024 ulps
// it lies within 1/2048 of a cell of where it belongs: the cells stay evenly spaced, and the
// change of P from one cell to the next outweighs what the rounding of its point changes by three
// orders of magnitude. A coordinate on such an axis is less than 2^53 / 1024 = 2^43 (< 10^13)
// cells from 0, so 14 significant digits tell any two neighbouring cells apart, the most the
// panel's readout prints, and they fit the panel's width.
constexpr double PRECISION_ULPS = 1024.0;

// The user's settings as one value, for the code that hands a whole set of them around (the
// renderer, the tests, the benchmarks, the fuzzer). The globals below stay the program's state;
// ApplySettings and CurrentSettings move a record into them and out of them. The members carry
// the start values, so a record made without arguments, START_SETTINGS, is the program at start,
// and a table of cases names only what it changes.
struct Settings {
  std::complex<double> x{-1.0, 0.0};        // POLYNOM_K
  std::complex<double> velocity{0.0, 0.0};  // POLYNOM_K_SPEED
  int M = 50;                               // POLYNOM_M, 1..MAX_TERMS
  int levels = 10;                          // LEVELS, >= 2
  bool bands = true;                        // LEVELS_IS_ON
  bool border = true;                       // BORDER_IS_ON
  bool reflect = true;                      // IS_ANALYTICAL_CONTINUATION
  double half_size = 2.0;  // MAX, and MIN = -half_size: the square [-half_size, half_size)
  std::complex<double> centre{0.0, 0.0};  // CENTRE: Re for the columns, Im for the rows
  Part part = Part::kRe;                  // PART

  bool operator==(const Settings&) const = default;
};

// The settings at start, which the globals are initialised with and RestoreStartSettings brings
// back.
constexpr Settings START_SETTINGS{};

// The view a session starts at, one record wherever it is given: the window's and the renderer's
// command lines, a journal's header, the replay. The settings first, then the keys its first
// frames press, one a frame after each frame's drift, and the drift once they are pressed; applied
// by ApplyStartView and PressStartKey (session/start_view.h) alone.
struct StartView {
  Settings settings = START_SETTINGS;  // within the bounds of this file, the square finite
  std::vector<int> keys;               // SDL 1.2 key symbols, in order; emptied once pressed
  bool drift_given = false;
  std::complex<double> drift{0.0, 0.0};  // the velocity once the keys are pressed
  bool explore = false;                  // explorer mode: the mouse and the explorer's keys
  // Explorer mode's window at start, in pixels: the plot (PLOT_SIZE) and the panel's
  // PANEL_WIDTH columns at its right; --window, a journal's "window" line.
  GridSize window{600, 400};
  // The colour map before the keys: --palette or a --from picture's in explorer mode and the
  // renderer, a journal's palette line; always Palette::kWindow in the plain window.
  Palette palette = Palette::kWindow;
};

// SDL_ttf's font handle, declared as SDL_ttf declares it, so that the state needs no SDL header.
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

// The frame stamps from which the panel computes the frame rate.
struct FpsCounter {
  int32_t frames;       // frames stamped since start; >= 0; the main loop's StampFrame writes it
  uint32_t stamps[10];  // tick readings in ms, ring indexed by frames mod 10; StampFrame writes it
};

// Parameter x of the series; unbounded; written by the frame drift, keys a, d, w, s and the
// explorer's right click.
extern std::complex<double> POLYNOM_K;
// Drift of x per frame; unbounded; written by the arrow keys.
extern std::complex<double> POLYNOM_K_SPEED;
// Number of terms M; 1..MAX_TERMS; written by keys 0 and 9.
extern int POLYNOM_M;
// Radius of convergence estimate; 0 before the first computation, then in [0, 1e100] (0 once a
// coefficient overflowed, 1e100 when none passed the threshold); written by CalcPolynomial only.
extern double POLYNOM_R;
// Number of colour bands; >= 2; written by keys [ and ].
extern int LEVELS;
// Banding switch; written by key l.
extern bool LEVELS_IS_ON;
// Band border switch; written by key b.
extern bool BORDER_IS_ON;
// Reflection of far points into the disc of radius POLYNOM_R; written by key q.
extern bool IS_ANALYTICAL_CONTINUATION;
// Low edge of the plotted square about its centre on both axes; always -MAX; written with MAX.
extern double MIN;
// High edge of the plotted square about its centre: 2 at start, from DBL_MIN (2^-1022) to 2^1014
// (a power of two unless a start option gave another half-size); keys Minus and Equals, the
// explorer's wheel, and ApplySettings.
extern double MAX;
// Centre of the plotted square, Re on the columns and Im on the rows: the plot shows
// [Re c + MIN, Re c + MAX) x [Im c + MIN, Im c + MAX), whose edges stay finite; 0 unless a start
// option or the explorer moved it; written by ApplySettings and the explorer's wheel, drag and key
// c.
extern std::complex<double> CENTRE;
// Which part of P the plot ranks; Re P unless a start option chose another; ApplySettings and the
// explorer's Tab.
extern Part PART;
// The colour map of the plot's ranks; Palette::kWindow unless explorer mode's start (--palette, a
// --from picture) or its k chose another; written by ApplyStartView and the explorer's k. The
// plain window's plot is always the window's map.
extern Palette PALETTE;
// The plot's cells, W columns by H rows: GRID_SIZE by GRID_SIZE but in explorer mode, where each
// side is MIN_GRID_SIZE..MAX_GRID_SIZE and follows the window's size; written by the explorer's
// resize input (ApplyInput) and by RestoreStartSettings.
extern GridSize PLOT_SIZE;

// Panel background and marker colour, (0, 43, 54); never changes.
extern const Color bg_color;
// Panel text colour, (253, 246, 227); never changes.
extern const Color fg_color;

// The panel's font, "DejaVuSans.ttf" at size 14; null until main opens it at start-up.
extern TTF_Font* font;

// Coefficient table, entry k holding p_k; written by CalcPolynomial only.
extern std::complex<double> p_values[P_VALUES_SIZE];
// The plot image, [column][row]; written by MakeGradient (through CalcGrid) only.
extern Color data[GRID_SIZE][GRID_SIZE];
// Frame stamps; written by the main loop's StampFrame, read by the panel.
extern FpsCounter fpscounter;

// Writes every setting of `s` into its global (POLYNOM_K to PART). Requires `s` within the bounds
// above; nothing is recomputed until the next CalcGrid.
void ApplySettings(const Settings& s);

// The settings as the globals hold them now; half_size is MAX (MIN is always -MAX).
Settings CurrentSettings();

// Applies START_SETTINGS, and puts PLOT_SIZE, PALETTE and the frame stamps back to their start, for
// the programs that run many sessions in one process: the tests and the fuzzer. The radius, the
// coefficient table and the image are left as they are; the next recomputation renews them.
void RestoreStartSettings();

// One axis of a plotted square: the coordinates of its low and high edge.
struct AxisRange {
  double low;
  double high;
};

// Coordinate of index i on an axis of N cells: low + (i / N) * (high - low), the one form of it
// that the window, the renderer and the straightforward forms use. No clamping: index 0 gives low
// and index N gives high. N >= 1.
inline double AxisCoordinate(AxisRange axis, int N, int i) {
  return axis.low + (static_cast<double>(i) / static_cast<double>(N)) * (axis.high - axis.low);
}

// Coordinate of the centre of cell i on an axis of N cells: low + ((i + 0.5) / N) * (high - low),
// the point a pointer over the cell stands for. N >= 1.
inline double CellCentre(AxisRange axis, int N, int i) {
  return axis.low +
         ((static_cast<double>(i) + 0.5) / static_cast<double>(N)) * (axis.high - axis.low);
}

// Index of coordinate x on an axis of N cells: (x - low) * N / (high - low), truncated toward
// zero. No clamping, so points off the axis give indices outside 0..N-1. A quotient that is NaN or
// does not fit a signed 32-bit integer gives INT32_MIN, which is off every axis too.
int AxisIndex(AxisRange axis, int N, double x);

// The square of the window's settings, on either axis: [MIN, MAX].
AxisRange WindowAxis();

// A plotted square: its columns' axis (real parts) and its rows' axis (imaginary parts).
struct Square {
  AxisRange column;
  AxisRange row;
};

// The square of `s`: [Re c - h, Re c + h] for the columns and [Im c - h, Im c + h] for the rows,
// for centre c and half-size h; with centre 0 exactly the window's [MIN, MAX] = [-h, h].
inline Square SquareOf(const Settings& s) {
  const double h = s.half_size;
  return {{s.centre.real() - h, s.centre.real() + h}, {s.centre.imag() - h, s.centre.imag() + h}};
}

// The half-widths of a view of half-size h on `size` cells: h on the shorter side (and on both
// of a square), (h * L) / S on the longer, in doubles, for S the shorter side's cells and L the
// longer's.
struct ViewHalves {
  double column;
  double row;
};
inline ViewHalves ViewHalvesOf(double h, GridSize size) {
  if (size.width == size.height) return {h, h};
  const int S = size.width < size.height ? size.width : size.height;
  const int L = size.width < size.height ? size.height : size.width;
  const double long_half = (h * static_cast<double>(L)) / static_cast<double>(S);
  return size.width > size.height ? ViewHalves{long_half, h} : ViewHalves{h, long_half};
}

// The view of `s` on `size` cells: the shorter side's axis is SquareOf(s)'s, [its part of c - h,
// its part of c + h], and the longer side's [its part of c - hL, its part of c + hL] with
// hL = (h * L) / S for S the shorter side's cells and L the longer's, so that the cells are square
// up to that one rounding and a square size gives SquareOf(s) bit for bit. An hL past the doubles
// gives infinite edges, which IsFiniteSquare refuses.
inline Square ViewSquare(const Settings& s, GridSize size) {
  const Square square = SquareOf(s);
  if (size.width == size.height) return square;
  const ViewHalves half = ViewHalvesOf(s.half_size, size);
  if (size.width > size.height) {
    return {{s.centre.real() - half.column, s.centre.real() + half.column}, square.row};
  }
  return {square.column, {s.centre.imag() - half.row, s.centre.imag() + half.row}};
}

// Whether all four edges of `q` and both its spans are finite, as every picture's must be.
inline bool IsFiniteSquare(const Square& q) {
  // The spans too, which AxisCoordinate scales: a square's (2h) always is where its edges are,
  // a view's longer side (2hL) need not be.
  return std::isfinite(q.column.low) && std::isfinite(q.column.high) && std::isfinite(q.row.low) &&
         std::isfinite(q.row.high) && std::isfinite(q.column.high - q.column.low) &&
         std::isfinite(q.row.high - q.row.low);
}

// Whether every cell of `view` on `size` cells is at least PRECISION_ULPS ulps of the largest
// |edge| of its axis wide, on both axes: span / N >= PRECISION_ULPS * ulp(max(|low|, |high|)),
// formed as span >= N * PRECISION_ULPS * ulp, which is exact. False for a view that is not
// finite (IsFiniteSquare).
bool CellsResolved(const Square& view, GridSize size);

// Whether explorer mode may zoom in from `s` on `size` cells: the half-size halved stays
// HalfSizeInBounds and the view halved about its own centre keeps CellsResolved. Where it may
// not, the view is at the precision limit (past it too: a view whose cells are already too
// narrow halves to narrower ones), and the panel says so.
bool ZoomInAllowed(const Settings& s, GridSize size);

// The window's plotted view: ViewSquare(CurrentSettings(), PLOT_SIZE); on the plain window's
// square plot [Re CENTRE - MAX, Re CENTRE + MAX] for the columns and [Im CENTRE - MAX,
// Im CENTRE + MAX] for the rows, [MIN, MAX] on both with the centre 0.
Square WindowSquare();

// Coordinate of pixel index i on either axis of the window: AxisCoordinate(WindowAxis(),
// GRID_SIZE, i), MIN + (i / GRID_SIZE) * (MAX - MIN). Index 0 gives MIN and GRID_SIZE gives MAX.
double pixel2x(int i);

// Pixel index of coordinate x on either axis of the window: AxisIndex(WindowAxis(), GRID_SIZE, x),
// (x - MIN) * GRID_SIZE / (MAX - MIN) truncated toward zero, or INT32_MIN.
int x2pixel(double x);
