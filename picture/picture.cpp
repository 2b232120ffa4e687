#include "picture/picture.h"

#include "base/check.h"
#include "colouring/gradient.h"
#include "picture/marker.h"
#include "picture/rgb_image.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"

void MakePicture(const PictureRequest& request, PictureStores& s, const PictureHooks& hooks) {
  const Settings& settings = request.settings;
  const GridSize size = request.size;
  // Stores of another size would be read and written past their tables' ends. The settings'
  // bounds are checked by the stages that rely on them, as each begins.
  SERIES_CHECK(s.size == size);
  // The window's two stages, CalcGrid's and MakeGradient's, at the picture's size and spread.
  GridStage(settings, s.geometry, s.values, hooks.spread, hooks.stage_time, hooks.offload);
  ColourStage(s.values, {settings.bands, settings.levels, settings.border, request.palette},
              s.gradient, hooks.spread, s.image, hooks.stage_time);
  ImageToRgb(s.image, size, s.rgb, hooks.spread);
  if (request.marker) {
    DrawMarkerOnRgb(MarkerCells(settings.x, ViewSquare(settings, size), size), size, s.rgb);
  }
}
