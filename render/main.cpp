// series-render: the plot that the window would show for the given settings, as a PNG.
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "app/state.h"
#include "render/film.h"
#include "render/options.h"
#include "render/output_file.h"
#include "render/picture.h"
#include "render/png_settings.h"
#include "render/replay.h"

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

int Refuse(const std::string& message) {
  std::fprintf(stderr, "series-render: %s\n", message.c_str());
  return 2;
}

bool IsFinite(std::complex<double> z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// The frames of the drift from the settings as the globals hold them.
int MakeFilm(const RenderOptions& o, const PictureSettings& first) {
  Film film{first, FilmXs(o.frames), o.pattern, AvailableCores()};
  for (std::size_t f = 0; f < film.xs.size(); ++f) {
    if (!IsFinite(film.xs[f])) {
      return Refuse("the drift carries x past the largest double by frame " + std::to_string(f));
    }
  }
  const std::string failure = RenderFilm(film);
  if (failure.empty()) return 0;
  std::fprintf(stderr, "series-render: %s\n", failure.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-render: %s\nTry 'series-render --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) return Print(Usage());
  if (parsed.options.version) return Print("series-render " SERIES_VERSION "\n");
  if (!parsed.options.from.empty()) {
    // The picture's settings are the start; the options, read again over them, change them.
    RenderOptions start;
    PictureSettings kept;
    const std::string error = ReadPngSettings(parsed.options.from, kept);
    if (!error.empty()) return Refuse("cannot use --from '" + parsed.options.from + "': " + error);
    start.settings = kept.settings;
    start.marker = kept.marker;
    parsed = ParseOptions(argc, argv, start);
  }
  const RenderOptions& o = parsed.options;
  ApplySettings(o.settings);
  ReplayKeys(o.keys);
  if (!IsFinite(POLYNOM_K)) return Refuse("the drift carries x past the largest double");
  if (o.drift_given) POLYNOM_K_SPEED = o.drift;
  const PictureSettings first{CurrentSettings(), o.marker};
  if (o.print_settings) return Print(SettingsLines(SettingsText(first)));
  if (o.frames > 0) return MakeFilm(o, first);
  const std::string reason = WritePicture(o.output, first);
  if (!reason.empty()) {
    return CannotWrite(o.output == "-" ? "standard output" : "'" + o.output + "'", reason);
  }
  if (o.output == "-") return 0;
  char radius[400];  // the largest double has 309 digits before the point
  std::snprintf(radius, sizeof radius, "Radius : %.03lf\n", POLYNOM_R);
  return Print(radius);
}
