// The page's workers' module: the grid of a band of whole columns, by the program's own geometry
// and kernel code (EvaluateBand: FillAxis, PlanMirror, FillModuli on the vectors, the WebAssembly
// grid kernel) compiled with the program's flags, so that each value is the one the program would
// compute itself, bit for bit. No SDL, no sleeping: each call runs to its end. A worker's script
// (web/cells_worker.js) puts a job's numbers into the tables CellsClaim gives and calls
// CellsEvaluate.
#include <emscripten/emscripten.h>

#include <complex>
#include <cstddef>
#include <vector>

#include "series/grid.h"

namespace {

// A band's tables, grown to the largest band asked for and kept: the bands of one plot are alike.
struct Tables {
  std::vector<std::complex<double>> p;
  std::vector<double> column, row, modulus, values;
  std::vector<int> source, rows;
};

Tables& Kept() {
  static Tables tables;
  return tables;
}

template <class T>
void Grow(std::vector<T>& table, std::size_t size) {
  if (table.size() < size) table.resize(size);
}

}  // namespace

extern "C" {

// Makes room for a job of M terms over a W by H grid and a band of `columns` columns. Returns
// where its M coefficients go, re and im in turn; CellsValues then says where the band's values
// come out.
EMSCRIPTEN_KEEPALIVE double* CellsClaim(int M, int W, int H, int columns) {
  Tables& t = Kept();
  Grow(t.p, static_cast<std::size_t>(M));
  Grow(t.column, static_cast<std::size_t>(W));
  Grow(t.row, static_cast<std::size_t>(H));
  Grow(t.source, static_cast<std::size_t>(H));
  Grow(t.rows, static_cast<std::size_t>(H));
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(H);
  Grow(t.modulus, cells);
  Grow(t.values, cells);
  return reinterpret_cast<double*>(t.p.data());
}

EMSCRIPTEN_KEEPALIVE double* CellsValues() {
  return Kept().values.data();
}

// Columns [first, last) of the grid of the view [column_low, column_high) x [row_low, row_high)
// at W by H cells, of the M coefficients put where CellsClaim said, with radius R, the reflection
// switch and the part (0 Re, 1 Im, 2 |P|, 3 arg P), into CellsValues: (last - first) * H values,
// column by column.
EMSCRIPTEN_KEEPALIVE void CellsEvaluate(int M, double R, int reflect, int part, double column_low,
                                        double column_high, double row_low, double row_high, int W,
                                        int H, int first, int last) {
  Tables& t = Kept();
  const CellJob job = {{{column_low, column_high}, {row_low, row_high}},
                       {W, H},
                       t.p.data(),
                       M,
                       reflect != 0,
                       R,
                       static_cast<Part>(part)};
  EvaluateBand(job, first, last,
               {t.column.data(), t.row.data(), t.source.data(), t.rows.data(), t.modulus.data()},
               t.values.data());
}
}
