#include "render/picture.h"

#include <cstdlib>
#include <ctime>

#include "app/timing.h"
#include "colouring/gradient.h"
#include "display/marker.h"
#include "render/plot_image.h"
#include "render/progress.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"

namespace {

uint64_t Cells(int N) {
  return static_cast<uint64_t>(N) * static_cast<uint64_t>(N);
}

// Bytes per cell of the stores that grow with N * N: modulus (shared with the groups), values,
// two ranking buffers, marks, image, RGB, and twice the RGB for the PNG.
constexpr uint64_t kBytesPerCell = sizeof(double) + sizeof(double) + 2 * sizeof(RankedCell) +
                                   sizeof(bool) + sizeof(Color) + 3 + 2 * 3;

template <class T>
T* Claim(uint64_t count) {
  return static_cast<T*>(std::malloc(static_cast<std::size_t>(count * sizeof(T))));
}

void WriteTimingLine(const char* format, std::clock_t start) {
  ProgressClear();
  WriteStageTime(format, start);
}

}  // namespace

uint64_t PictureBytes(int N) {
  const uint64_t n = static_cast<uint64_t>(N);
  return Cells(N) * kBytesPerCell + 2 * n * sizeof(double) + 2 * n * sizeof(int) +
         sizeof(RankingTables) + RANK_GROUPS +
         uint64_t{MAX_RANK_BLOCKS} * RANK_GROUPS * sizeof(uint32_t);
}

bool ClaimPictureStores(int N, int threads, PictureStores& s) {
  const uint64_t cells = Cells(N);
  s = PictureStores{};
  s.size = N;
  s.column = Claim<double>(static_cast<uint64_t>(N));
  s.row = Claim<double>(static_cast<uint64_t>(N));
  s.row_source = Claim<int>(static_cast<uint64_t>(N));
  s.mirror_rows = Claim<int>(static_cast<uint64_t>(N));
  s.modulus = Claim<double>(cells);
  s.values = Claim<double>(cells);
  s.entries = Claim<RankedCell>(cells);
  s.spare = Claim<RankedCell>(cells);
  // Zero, as a ranking's tables must be at their first use.
  s.tables = static_cast<RankingTables*>(std::calloc(1, sizeof(RankingTables)));
  s.group_band = Claim<uint8_t>(RANK_GROUPS);
  s.blocks = threads < 1 ? 1 : (threads > MAX_RANK_BLOCKS ? MAX_RANK_BLOCKS : threads);
  s.block_counts = Claim<uint32_t>(static_cast<uint64_t>(s.blocks) * RANK_GROUPS);
  s.marks = Claim<bool>(cells);
  s.image = Claim<Color>(cells);
  s.rgb = Claim<uint8_t>(3 * cells);
  static_assert(sizeof(uint16_t) <= sizeof(double));
  s.groups = reinterpret_cast<uint16_t*>(s.modulus);
  const bool all = s.column && s.row && s.row_source && s.mirror_rows && s.modulus && s.values &&
                   s.entries && s.spare && s.tables && s.group_band && s.marks && s.image && s.rgb;
  if (!all) ReleasePictureStores(s);
  return all;
}

void ReleasePictureStores(PictureStores& s) {
  std::free(s.column);
  std::free(s.row);
  std::free(s.row_source);
  std::free(s.mirror_rows);
  std::free(s.modulus);
  std::free(s.values);
  std::free(s.entries);
  std::free(s.spare);
  std::free(s.tables);
  std::free(s.group_band);
  std::free(s.block_counts);
  std::free(s.marks);
  std::free(s.image);
  std::free(s.rgb);
  s = PictureStores{};
}

void RenderPicture(const PictureRequest& request, PictureStores& s, const Spread& spread) {
  const Settings& settings = request.settings;
  const int N = request.size;
  const Square square = SquareOf(settings);

  const std::clock_t grid_start = std::clock();
  ProgressClear();  // the coefficients may write their timing line
  CalcPolynomial(settings.x, settings.M);
  FillAxis(square.column, N, s.column);
  FillAxis(square.row, N, s.row);
  GridGeometry geometry = {N, s.column, s.row, s.modulus, s.row_source, s.mirror_rows, 0};
  geometry.mirror_row_count = PlanMirror(geometry, s.row_source, s.mirror_rows);
  auto moduli = [&geometry, &s](int first, int last) {
    FillModuli(geometry, first, last, s.modulus);
  };
  SpreadLoop(spread, "square", N, moduli);
  const HornerJob job = {&geometry,        p_values,  settings.M,
                         settings.reflect, POLYNOM_R, request.part};
  EvaluateAllColumns(job, s.values, spread);
  WriteTimingLine("Calc grid: %lf\n", grid_start);

  const std::clock_t gradient_start = std::clock();
  GradientStore store = {
      N, s.groups, {s.entries, s.spare, s.tables, s.blocks, s.block_counts}, s.group_band, s.marks};
  ColourPicture(s.values, {settings.bands, settings.levels, settings.border}, store, spread,
                s.image);
  WriteTimingLine("Calc gradient: %lf\n", gradient_start);

  auto rows = [&s, N](int first, int last) { ImageRowsToRgb(s.image, N, first, last, s.rgb); };
  SpreadLoop(spread, "image", N, rows);
  if (request.marker) DrawMarkerOnRgb(PictureMarkerCells(settings.x, square, N), N, s.rgb);
}
