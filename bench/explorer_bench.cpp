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

// The pool every case shares, started once as the window starts it.
ThreadPool* Pool() {
  static ThreadPool* pool = StartThreadPool(ProcessorCount());
  return pool;
}

// Times `stage` on the plot's stores, one thread (range 1 is 1) or the pool (0), the centre moved
// by a cell before each call.
template <class Stage>
void TimeStage(benchmark::State& state, Stage stage) {
  const int threads = state.range(1) == 0 ? PoolThreads(Pool()) : 1;
  const Spread spread = threads == 1 ? ONE_THREAD : PoolSpread(Pool());
  PictureStores stores;
  if (!ClaimPictureStores(kPlot, threads, stores)) {
    state.SkipWithError("no memory for the plot");
    return;
  }
  PictureRequest request{
      {.x = {-0.5, 0.5}, .M = static_cast<int>(state.range(0))}, kPlot, false, Palette::kWindow};
  const double cell = 2.0 * request.settings.half_size / kPlot.height;
  for (auto _ : state) {
    request.settings.centre += cell;
    stage(request, stores, spread);
    benchmark::DoNotOptimize(stores.values);
  }
  state.counters["threads"] = threads;
  state.counters["cells"] = static_cast<double>(kPlot.width) * kPlot.height;
}

void Recompute(benchmark::State& state) {
  TimeStage(state, [](const PictureRequest& r, PictureStores& s, const Spread& spread) {
    MakePicture(r, s, {spread, &NoTiming});
  });
}

// The grid stage alone (the coefficients, the geometry's moduli and the grid), the share of the
// recomputation that grows with M.
void Grid(benchmark::State& state) {
  TimeStage(state, [](const PictureRequest& r, PictureStores& s, const Spread& spread) {
    GridStage(r.settings, s.geometry, s.values, spread, &NoTiming);
  });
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
