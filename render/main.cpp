// series-render: the plot that the window would show for the given settings, as a PNG.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/state.h"
#include "render/options.h"
#include "render/output_file.h"
#include "render/plot_image.h"
#include "render/png_file.h"
#include "series/grid.h"

#ifndef SERIES_VERSION
#define SERIES_VERSION "unknown"
#endif

namespace {

// Says on standard error that `where` could not be written, and why; returns the exit status.
int CannotWrite(const std::string& where, const std::string& reason) {
  std::fprintf(stderr, "series-render: cannot write %s: %s\n", where.c_str(), reason.c_str());
  return 1;
}

// Writes `text` to standard output, unbuffered, so that a failure is seen here and not lost at
// exit; returns the exit status.
int Print(const std::string& text) {
  const std::string reason = WriteAll(STDOUT_FILENO, text.data(), text.size());
  return reason.empty() ? 0 : CannotWrite("standard output", reason);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-render: %s\nTry 'series-render --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  const RenderOptions& o = parsed.options;
  if (o.help) return Print(Usage());
  if (o.version) return Print("series-render " SERIES_VERSION "\n");
  ApplySettings(o.settings);
  CalcGrid();
  static uint8_t rgb[PLOT_RGB_SIZE];
  PlotToRgb(o.marker, rgb);
  const std::string reason = WritePng(o.output, rgb, GRID_SIZE, GRID_SIZE);
  if (!reason.empty()) {
    return CannotWrite(o.output == "-" ? "standard output" : "'" + o.output + "'", reason);
  }
  if (o.output == "-") return 0;
  char radius[400];  // the largest double has 309 digits before the point
  std::snprintf(radius, sizeof radius, "Radius : %.03lf\n", POLYNOM_R);
  return Print(radius);
}
