// The window's recomputation over its own static tables, apart from the picture's stages it uses
// (series/grid.cpp), so that a build of the window may put another CalcGrid in its place.
#include "colouring/gradient.h"
#include "series/grid.h"

namespace {

// The window's square's geometry, in static tables, kept while the square stays.
KeptGeometry& WindowGeometry() {
  static double column[GRID_SIZE];
  static double row[GRID_SIZE];
  static double modulus[GRID_SIZE * GRID_SIZE];
  static int source[GRID_SIZE];
  static int rows[GRID_SIZE];
  static KeptGeometry geometry = {
      {GRID_SIZE, GRID_SIZE}, {column, row, modulus, source, rows}, true};
  return geometry;
}

}  // namespace

void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  const Settings s = CurrentSettings();
  const GridGeometry& g = StoredGeometry(SquareOf(s), WindowGeometry(), ONE_THREAD);
  EvaluateColumns(PictureJob(s, g), 0, GRID_SIZE, &values[0][0]);
}

void CalcGrid() {
  static double values[GRID_SIZE][GRID_SIZE];
  GridStage(CurrentSettings(), WindowGeometry(), &values[0][0], ONE_THREAD, &WriteStageTime);
  MakeGradient(values, data, BORDER_IS_ON);
}
