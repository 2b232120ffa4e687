#include "session/explorer_plot.h"

#include <cstddef>
#include <utility>

#include "base/check.h"
#include "base/thread_pool.h"
#include "picture/picture.h"

namespace {

struct ExplorerPicture {
  ThreadPool* pool = nullptr;  // started once, by StartExplorerThreads
  PictureStores stores;        // for `stores.size`
  long generation = 0;
  bool offloaded = false;  // `offload` is set
  GridOffload offload{};
  bool computed = false;  // the stores hold a recomputation at their size
  Part part = Part::kRe;  // the part it took
};

ExplorerPicture& Explorer() {
  static ExplorerPicture picture;
  return picture;
}

}  // namespace

void StartExplorerThreads(int threads) {
  SERIES_CHECK(threads >= 1 && Explorer().pool == nullptr);
  Explorer().pool = StartThreadPool(threads);
}

Spread ExplorerSpread() {
  return Explorer().pool == nullptr ? ONE_THREAD : PoolSpread(Explorer().pool);
}

void SetExplorerGridOffload(const GridOffload& offload) {
  Explorer().offload = offload;
  Explorer().offloaded = true;
}

bool ClaimExplorerPlot(GridSize size) {
  ExplorerPicture& e = Explorer();
  // The new stores are claimed beside the old ones, so that a size the memory refuses leaves the
  // plot as it was and the window goes on at its size.
  const int threads = e.pool == nullptr ? 1 : PoolThreads(e.pool);
  PictureStores claimed;
  if (!ClaimPictureStores(size, threads, claimed)) return false;
  e.stores = std::move(claimed);
  e.computed = false;
  return true;
}

GridSize ExplorerPlotSize() {
  return Explorer().stores.size;
}

void RecomputeExplorerPlot() {
  ExplorerPicture& e = Explorer();
  SERIES_CHECK(e.stores.size == PLOT_SIZE);
  const PictureRequest request = {CurrentSettings(), PLOT_SIZE, false, PALETTE};
  MakePicture(request, e.stores,
              {ExplorerSpread(), &WriteStageTime, e.offloaded ? &e.offload : nullptr});
  ++e.generation;
  e.computed = true;
  e.part = request.settings.part;
}

const PictureStores& ExplorerPlot() {
  return Explorer().stores;
}

long ExplorerPlotGeneration() {
  return Explorer().generation;
}

PointerCell ExplorerCell(int column, int row) {
  const ExplorerPicture& e = Explorer();
  const GridSize size = e.stores.size;
  PointerCell cell;
  if (!e.computed || column < 0 || column >= size.width || row < 0 || row >= size.height) {
    return cell;
  }
  const GeometryStores& axes = e.stores.geometry.tables;
  cell.shown = true;
  cell.z = {axes.column[column], axes.row[row]};
  cell.value =
      e.stores.values[static_cast<std::size_t>(column) * static_cast<std::size_t>(size.height) +
                      static_cast<std::size_t>(row)];
  cell.part = e.part;
  return cell;
}
