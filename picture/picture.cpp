#include "picture/picture.h"

#include <ctime>

#include "app/check.h"
#include "colouring/gradient.h"
#include "display/marker.h"
#include "picture/rgb_image.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"

void MakePicture(const PictureRequest& request, PictureStores& s, const PictureHooks& hooks) {
  const Settings& settings = request.settings;
  const int N = request.size;
  // Stores of another size would be read and written past their tables' ends. The settings'
  // bounds are checked by the stages that rely on them, as each begins.
  SERIES_CHECK(s.size == N);
  const Square square = SquareOf(settings);

  const std::clock_t grid_start = std::clock();
  CalcPolynomial(settings.x, settings.M, hooks.stage_time);
  const GridGeometry geometry = BuildGeometry(square, N, s.geometry, hooks.spread);
  EvaluateAllColumns(PictureJob(settings, geometry), s.values, hooks.spread);
  hooks.stage_time("Calc grid: %lf\n", grid_start);

  const std::clock_t gradient_start = std::clock();
  ColourPicture(s.values, {settings.bands, settings.levels, settings.border, request.palette},
                s.gradient, hooks.spread, s.image);
  hooks.stage_time("Calc gradient: %lf\n", gradient_start);

  ImageToRgb(s.image, N, s.rgb, hooks.spread);
  if (request.marker) DrawMarkerOnRgb(PictureMarkerCells(settings.x, square, N), N, s.rgb);
}
