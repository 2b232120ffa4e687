#include "picture/info_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/check.h"

double FrameRate(const FpsCounter& counter) {
  SERIES_CHECK(counter.frames >= 0);
  const int32_t F = counter.frames;
  const int32_t newest = (F + 9) % 10;
  const int32_t oldest = F <= 9 ? 0 : (newest + 1) % 10;
  const int32_t n = (newest - oldest + 10) % 10 + 1;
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
