/*
 * Turns the current settings and the frame stamps into short text lines, each written by snprintf
 * into a fixed buffer so that a long one is cut. The ten fixed lines and the view lines are
 * formatted singly by index, while FormatReadout builds its whole list in one pass. For that list
 * TellingDigits derives a digit count from the cell width, FormatNumber prints with it, and
 * AddComplex splits a complex value over lines by its measured width. The settings are read from
 * globals at each call, so lines formatted at different moments can show different states.
 */
#include "picture/info_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/check.h"

// The newest stamp is in slot (F - 1) mod 10, and from ten frames on the slot after it holds the
// oldest. F = 4 gives slots 3 and 0, so n = 4; F = 23 gives slots 2 and 3, so n = 10, and a span
// of 200 then returns 50.
double FrameRate(const FpsCounter& counter) {
  SERIES_CHECK(counter.frames >= 0);
  const int32_t F = counter.frames;
  const int32_t newest = (F + 9) % 10;
  const int32_t oldest = F <= 9 ? 0 : (newest + 1) % 10;
  const int32_t n = (newest - oldest + 10) % 10 + 1;
  // Unsigned subtraction keeps the span right when the stamps wrap between the two: 10 -
  // 4294967290 is 16.
  const uint32_t span = counter.stamps[newest] - counter.stamps[oldest];
  if (span == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(n) * 1000.0 / static_cast<double>(span);
}

void FormatInfoLine(int line, char* buf) {
  SERIES_CHECK(0 <= line && line < INFO_LINE_COUNT);
  const std::size_t size = INFO_LINE_SIZE;
  switch (line) {
    case 0: std::snprintf(buf, size, "FPS: %.1lf", FrameRate(fpscounter)); break;
    case 1:
      std::snprintf(buf, size, "x (wasd): %.2lf+%.2lfi", POLYNOM_K.real(), POLYNOM_K.imag());
      break;
    case 2:
      std::snprintf(buf, size, "x' (arrows): %.2lf+%.2lfi", POLYNOM_K_SPEED.real(),
                    POLYNOM_K_SPEED.imag());
      break;
    case 3: std::snprintf(buf, size, "M (/): %d", POLYNOM_M); break;
    case 4: std::snprintf(buf, size, "levels [/]: %d", LEVELS); break;
    case 5: std::snprintf(buf, size, "size -/+: [%.1lf; %.1lf]", MIN, MAX); break;
    case 6: std::snprintf(buf, size, "border (b): %d", BORDER_IS_ON ? 1 : 0); break;
    case 7: std::snprintf(buf, size, "levels (l): %d", LEVELS_IS_ON ? 1 : 0); break;
    case 8:
      std::snprintf(buf, size, "analytical cont. (q): %d", IS_ANALYTICAL_CONTINUATION ? 1 : 0);
      break;
    case 9: std::snprintf(buf, size, "Radius : %.03lf", POLYNOM_R); break;
    default: buf[0] = '\0'; break;
  }
}

namespace {

bool CentreShown() {
  return CENTRE.real() != 0.0 || CENTRE.imag() != 0.0;
}

// Decimals enough to tell neighbouring columns apart: a pixel is 2 MAX / GRID_SIZE wide.
int CentreDecimals() {
  const double pixel = 2.0 * MAX / static_cast<double>(GRID_SIZE);
  const double decimals = std::ceil(-std::log10(pixel));
  // A half-size of 1 gives a pixel of 0.005 and ceil(2.30) = 3 decimals. The lower clamp also
  // keeps the count from going negative for wide pixels, which printf would take as no precision
  // given.
  return static_cast<int>(std::clamp(decimals, 2.0, 17.0));
}

const char* PartLabel(Part part) {
  switch (part) {
    case Part::kRe: return "Re P";
    case Part::kIm: return "Im P";
    case Part::kAbs: return "|P|";
    case Part::kArg: return "arg P";
  }
  return "Re P";
}

}  // namespace

int ViewLineCount() {
  return (CentreShown() ? 1 : 0) + (PART != Part::kRe ? 1 : 0);
}

void FormatViewLine(int line, char* buf) {
  SERIES_CHECK(0 <= line && line < ViewLineCount());
  const std::size_t size = INFO_LINE_SIZE;
  if (line == 0 && CentreShown()) {
    const int d = CentreDecimals();
    std::snprintf(buf, size, "centre: %.*f,%.*f", d, CENTRE.real(), d, CENTRE.imag());
  } else if (line < ViewLineCount()) {
    std::snprintf(buf, size, "part: %s", PartLabel(PART));
  } else {
    buf[0] = '\0';
  }
}

namespace {

// The decimal exponent of v > 0 as "%.16e" writes it: seventeen digits never round a double up
// to the next power of ten, so this is floor(log10 v) exactly.
int DecimalExponent(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16e", v);
  const char* e = std::strchr(text, 'e');
  return e == nullptr ? 0 : std::atoi(e + 1);
}

// Adds `text` as the readout's next line; past MAX_READOUT_LINES it is dropped.
void AddLine(Readout& out, const char* text) {
  // FormatReadout needs at most 13 lines, even with all three complex values split in three.
  if (out.count >= MAX_READOUT_LINES) return;
  std::snprintf(out.lines[out.count], INFO_LINE_SIZE, "%s", text);
  ++out.count;
}

// "LABEL RE+IMi" on one line where it fits, else "LABEL RE" and "+IMi", else the label, "RE" and
// "+IMi": the parts joined again are the form --x takes.
void AddComplex(Readout& out, const char* label, std::complex<double> v, int re_digits,
                int im_digits, TextWidth width) {
  char re[48];
  char im[48];
  FormatNumber(v.real(), re_digits, re, sizeof re);
  char im_number[44];
  FormatNumber(v.imag(), im_digits, im_number, sizeof im_number);
  // The sign is taken from the printed text, not from the value, so a negative zero gives "-0i"
  // and not "+-0i".
  std::snprintf(im, sizeof im, "%s%si", im_number[0] == '-' ? "" : "+", im_number);
  char line[INFO_LINE_SIZE];
  std::snprintf(line, sizeof line, "%s %s%s", label, re, im);
  if (width(line) <= PANEL_TEXT_WIDTH) {
    AddLine(out, line);
    return;
  }
  std::snprintf(line, sizeof line, "%s %s", label, re);
  if (width(line) <= PANEL_TEXT_WIDTH) {
    AddLine(out, line);
  } else {
    AddLine(out, label);
    AddLine(out, re);
  }
  AddLine(out, im);
}

}  // namespace

int TellingDigits(double v, double cell) {
  if (!std::isfinite(v) || !std::isfinite(cell) || !(cell > 0.0)) return MOST_READOUT_DIGITS;
  // Taking the larger of the two makes a v below one cell come out as 1 digit. For v = 0.5123 and
  // a cell of 0.005 the exponents are -1 and -3, so 3 digits print 0.512.
  const double larger = std::fmax(std::fabs(v), cell);
  const int digits = DecimalExponent(larger) - DecimalExponent(cell) + 1;
  return std::clamp(digits, 1, MOST_READOUT_DIGITS);
}

void FormatNumber(double v, int digits, char* out, std::size_t size) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  // "e+05" becomes "e5" and "e-05" "e-5": the same number to strtod, and narrower on the panel.
  char* e = std::strchr(text, 'e');
  if (e != nullptr) {
    char* from = e + 1;
    char* to = e + 1;
    if (*from == '+') {
      ++from;
    } else if (*from == '-') {
      *to++ = *from++;
    }
    while (*from == '0' && from[1] != '\0') ++from;
    // Source and target overlap, hence memmove; the extra byte carries the NUL along. In "1.5e-07"
    // the minus stays and "7" moves down one place.
    std::memmove(to, from, std::strlen(from) + 1);
  }
  std::snprintf(out, size, "%s", text);
}

void FormatReadout(const PointerCell& cell, TextWidth width, Readout& out) {
  out.count = 0;
  char line[INFO_LINE_SIZE];
  if (PART != Part::kRe) {
    std::snprintf(line, sizeof line, "part: %s", PartLabel(PART));
    AddLine(out, line);
  }
  const Settings s = CurrentSettings();
  const Square view = ViewSquare(s, PLOT_SIZE);
  const double column_cell =
      (view.column.high - view.column.low) / static_cast<double>(PLOT_SIZE.width);
  const double row_cell = (view.row.high - view.row.low) / static_cast<double>(PLOT_SIZE.height);
  // The axes can have different cell widths, so each part of a complex value gets its own digit
  // count.
  const auto digits = [column_cell, row_cell](std::complex<double> v, int& re, int& im) {
    re = TellingDigits(v.real(), column_cell);
    im = TellingDigits(v.imag(), row_cell);
  };
  int re = 0;
  int im = 0;
  digits(CENTRE, re, im);
  AddComplex(out, "centre", CENTRE, re, im, width);
  char number[48];
  // The half-size belongs to both axes, so the narrower cell decides and neither loses a digit it
  // needs.
  FormatNumber(MAX, TellingDigits(MAX, std::fmin(column_cell, row_cell)), number, sizeof number);
  std::snprintf(line, sizeof line, "half-size %s", number);
  AddLine(out, line);
  if (!ZoomInAllowed(s, PLOT_SIZE)) AddLine(out, "at the precision limit");
  digits(POLYNOM_K, re, im);
  AddComplex(out, "x", POLYNOM_K, re, im, width);
  if (!cell.shown) return;
  digits(cell.z, re, im);
  AddComplex(out, "z", cell.z, re, im, width);
  FormatNumber(cell.value, 6, number, sizeof number);
  // The label comes from the cell, not from PART, because the value was computed for the part the
  // last recomputation took.
  std::snprintf(line, sizeof line, "%s %s", PartLabel(cell.part), number);
  AddLine(out, line);
}
