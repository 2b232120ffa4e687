#include "web/page_workers.h"

#include <complex>

extern "C" {
// web/cells_library.js: the page's workers fill `values` (W * H, [column][row]) with the job's
// grid, returning 1, while the program sleeps (the toolchain's asynchronous import); 0 at once,
// nothing written, where the page has no workers.
int series_cells_fill(const std::complex<double>* p, int M, double R, int reflect, int part,
                      double column_low, double column_high, double row_low, double row_high, int W,
                      int H, double* values);
}

namespace {

bool FillOnWorkers(void*, const CellJob& job, double* values) {
  return series_cells_fill(job.p, job.M, job.R, job.reflect ? 1 : 0, static_cast<int>(job.part),
                           job.square.column.low, job.square.column.high, job.square.row.low,
                           job.square.row.high, job.size.width, job.size.height, values) == 1;
}

}  // namespace

GridOffload PageWorkersOffload() {
  return {&FillOnWorkers, nullptr};
}
