// Explorer mode's recomputation at the plot of a 1920 by 1080 window (1720 by 1080 cells beside
// the panel): the picture's stages on one thread and on the pool of every core, measured in turn
// within one run, in wall-clock time. A drag's frame recomputes the whole picture at a new centre;
// each iteration moves the centre by a cell, as a drag does, so no geometry is reused.
#include <benchmark/benchmark.h>

#include <string>

#include "base/thread_pool.h"
#include "picture/picture.h"
#include "series/grid.h"

namespace {

constexpr GridSize kPlot{1720, 1080};

void NoTiming(const char*, std::clock_t) {}

void Recompute(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int threads = state.range(1) == 0 ? ProcessorCount() : static_cast<int>(state.range(1));
  // One pool for every case, started once as the window starts it.
  static ThreadPool* pool = StartThreadPool(ProcessorCount());
  const Spread spread = threads == 1 ? ONE_THREAD : PoolSpread(pool);
  PictureStores stores;
  if (!ClaimPictureStores(kPlot, threads, stores)) {
    state.SkipWithError("no memory for the plot");
    return;
  }
  PictureRequest request{{.x = {-0.5, 0.5}, .M = M}, kPlot, false, Palette::kWindow};
  const double cell = 2.0 * request.settings.half_size / kPlot.height;
  for (auto _ : state) {
    request.settings.centre += cell;
    MakePicture(request, stores, {spread, &NoTiming});
    benchmark::DoNotOptimize(stores.rgb);
  }
  state.counters["threads"] = threads == 1 ? 1 : PoolThreads(pool);
  state.counters["cells"] = static_cast<double>(kPlot.width) * kPlot.height;
}

// The grid stage alone (the coefficients, the geometry's moduli and the grid), the share of the
// recomputation that grows with M.
void Grid(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int threads = state.range(1) == 0 ? ProcessorCount() : static_cast<int>(state.range(1));
  static ThreadPool* pool = StartThreadPool(ProcessorCount());
  const Spread spread = threads == 1 ? ONE_THREAD : PoolSpread(pool);
  PictureStores stores;
  if (!ClaimPictureStores(kPlot, threads, stores)) {
    state.SkipWithError("no memory for the plot");
    return;
  }
  Settings settings{.x = {-0.5, 0.5}, .M = M};
  const double cell = 2.0 * settings.half_size / kPlot.height;
  for (auto _ : state) {
    settings.centre += cell;
    GridStage(settings, stores.geometry, stores.values, spread, &NoTiming);
    benchmark::DoNotOptimize(stores.values);
  }
  state.counters["threads"] = threads == 1 ? 1 : PoolThreads(pool);
}

// M 50 (a drag's frames) and 400, one thread beside every core, in turn.
BENCHMARK(Recompute)
    ->ArgsProduct({{50, 400}, {1, 0}})
    ->ArgNames({"M", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Grid)
    ->ArgsProduct({{50, 400}, {1, 0}})
    ->ArgNames({"M", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
