// Each stage of a recomputation beside its straightforward form, and the drawing of a frame.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "app/frame.h"
#include "app/state.h"
#include "base/large_pages.h"
#include "bench/peak.h"
#include "colouring/gradient.h"
#include "display/plot.h"
#include "oracle/oracle.h"
#include "oracle/oracle_display.h"
#include "picture/picture.h"
#include "render/picture.h"
#include "render/workers.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"
#include "tests/support/window_border.h"

namespace {

double values[GRID_SIZE][GRID_SIZE];
Color image[GRID_SIZE][GRID_SIZE];
Color coloured[GRID_SIZE][GRID_SIZE];

// Arguments of a benchmark: M, the parameter (0: x = -1, 1: x = -0.5 + 0.5i), reflection.
std::complex<double> Parameter(int64_t which) {
  return which == 0 ? std::complex<double>(-1.0, 0.0) : std::complex<double>(-0.5, 0.5);
}

// The start settings but for the benchmark's arguments, and their coefficients.
void Configure(const benchmark::State& state) {
  Settings settings = START_SETTINGS;
  settings.M = static_cast<int>(state.range(0));
  settings.x = Parameter(state.range(1));
  settings.reflect = state.range(2) != 0;
  ApplySettings(settings);
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
}

void GridCounters(benchmark::State& state) {
  state.counters["flops"] =
      benchmark::Counter(8.0 * GRID_SIZE * GRID_SIZE * static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate);
}

void Grid(benchmark::State& state) {
  Configure(state);
  for (auto _ : state) {
    EvaluateGrid(values);
    benchmark::ClobberMemory();
  }
  GridCounters(state);
}

void GridOracle(benchmark::State& state) {
  Configure(state);
  for (auto _ : state) {
    OracleEvaluateGrid(values);
    benchmark::ClobberMemory();
  }
  GridCounters(state);
}

void Coefficients(benchmark::State& state) {
  Configure(state);
  const std::complex<double> x = POLYNOM_K;
  const std::complex<double> next(std::nextafter(x.real(), 0.0), x.imag());
  bool flip = false;
  for (auto _ : state) {
    CalcPolynomial((flip = !flip) ? next : x, POLYNOM_M);
    benchmark::ClobberMemory();
  }
}

// Ranking and colouring, without the border pass.
void Ranking(benchmark::State& state) {
  Configure(state);
  EvaluateGrid(values);
  for (auto _ : state) {
    MakeGradient(values, image, false);
    benchmark::ClobberMemory();
  }
}

void RankingOracle(benchmark::State& state) {
  Configure(state);
  EvaluateGrid(values);
  for (auto _ : state) {
    OracleMakeGradient(values, image, false);
    benchmark::ClobberMemory();
  }
}

template <void (*Pass)(Color (*)[GRID_SIZE])>
void BorderPass(benchmark::State& state) {
  Configure(state);
  EvaluateGrid(values);
  MakeGradient(values, coloured, false);
  for (auto _ : state) {
    std::memcpy(image, coloured, sizeof image);
    Pass(image);
    benchmark::ClobberMemory();
  }
}
void Border(benchmark::State& state) {
  BorderPass<DarkenBorders>(state);
}
void BorderOracle(benchmark::State& state) {
  BorderPass<OracleDarkenBorders>(state);
}

// One whole recomputation as a drifting x causes it: new coefficients every time.
template <bool kFast>
void RecomputeForm(benchmark::State& state) {
  Configure(state);
  const std::complex<double> x = POLYNOM_K;
  const std::complex<double> next(std::nextafter(x.real(), 0.0), x.imag());
  bool flip = false;
  for (auto _ : state) {
    POLYNOM_K = (flip = !flip) ? next : x;
    if (kFast) {
      CalcGrid();
    } else {
      CalcPolynomial(POLYNOM_K, POLYNOM_M);
      OracleEvaluateGrid(values);
      OracleMakeGradient(values, image, BORDER_IS_ON);
    }
    benchmark::ClobberMemory();
  }
}
void Recompute(benchmark::State& state) {
  RecomputeForm<true>(state);
}
void RecomputeOracle(benchmark::State& state) {
  RecomputeForm<false>(state);
}

SDL_Surface* Screen() {
  static SDL_Surface* screen = [] {
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    SDL_Init(SDL_INIT_VIDEO);
    TTF_Init();
    font = TTF_OpenFont(SERIES_BENCH_FONT, 14);
    return SDL_SetVideoMode(600, 400, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
  }();
  return screen;
}

template <bool kFast>
void DrawScreenForm(benchmark::State& state) {
  Configure(state);
  CalcGrid();
  SDL_Surface* screen = Screen();
  if (screen == nullptr || font == nullptr) {
    state.SkipWithError("no dummy video surface");
    return;
  }
  for (auto _ : state) {
    if (kFast) {
      DrawScreen(screen);
    } else {
      OracleDrawScreen(screen);
    }
  }
}
void Draw(benchmark::State& state) {
  DrawScreenForm<true>(state);
}
void DrawOracle(benchmark::State& state) {
  DrawScreenForm<false>(state);
}

// The stages as the window runs them: one recomputation, then a frame's worth of other work or
// of nothing before the next. Gaps: 0 back to back; 1 a sleep of one frame period; 2 a pass over a
// buffer larger than the last-level cache; 3 the frame loop's own gap, the frame drawn on SDL's
// dummy surface and the rest of the period slept; 4 a frame period of spinning on the clock, which
// keeps the core busy and its caches as they are. Parameters are the window's after one press of
// d (x = -0.9) or of w (x = -1 + 0.1i) from the start.
std::complex<double> WindowParameter(int64_t which) {
  return which == 0 ? std::complex<double>(-1.0 + 0.1, 0.0) : std::complex<double>(-1.0, 0.1);
}

// Larger than the last-level cache the system reports, by half, and at least 64 MiB.
std::vector<char>& EvictionBuffer() {
  static std::vector<char> buffer = [] {
    const long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const long size = std::max(64L << 20, llc + llc / 2);
    return std::vector<char>(static_cast<std::size_t>(size), 1);
  }();
  return buffer;
}

void Gap(int64_t gap) {
  switch (gap) {
    case 1: std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_PERIOD_MS)); break;
    case 2: {
      std::vector<char>& buffer = EvictionBuffer();
      for (std::size_t k = 0; k < buffer.size(); k += 64) ++buffer[k];
      benchmark::ClobberMemory();
      break;
    }
    case 3: {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(FRAME_PERIOD_MS);
      DrawScreen(Screen());
      std::this_thread::sleep_until(deadline);
      break;
    }
    case 4: {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(FRAME_PERIOD_MS);
      while (std::chrono::steady_clock::now() < deadline) {
      }
      break;
    }
    default: break;
  }
}

long MinorFaults() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double Median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs `stage` once per iteration after a gap; the benchmark's time is the stage's wall time
// (manual timing), and the counters give the medians of its wall time and of its processor time
// as the window's timing lines read it (the C library's clock), and its page faults.
template <class Stage>
void AfterGaps(benchmark::State& state, Stage stage) {
  const int64_t gap = state.range(2);
  if (gap == 3 && (Screen() == nullptr || font == nullptr)) {
    state.SkipWithError("no dummy video surface");
    return;
  }
  std::vector<double> wall, processor;
  long faults = 0;
  for (auto _ : state) {
    Gap(gap);
    const long faults_before = MinorFaults();
    const std::clock_t clock_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    stage();
    benchmark::ClobberMemory();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    processor.push_back(static_cast<double>(std::clock() - clock_start) * 1000.0 / CLOCKS_PER_SEC);
    faults += MinorFaults() - faults_before;
    wall.push_back(elapsed.count() * 1000.0);
    state.SetIterationTime(elapsed.count());
  }
  state.counters["median_ms"] = Median(wall);
  state.counters["clock_median_ms"] = Median(processor);
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void ConfigureWindow(const benchmark::State& state) {
  Settings settings = START_SETTINGS;
  settings.M = static_cast<int>(state.range(0));
  settings.x = WindowParameter(state.range(1));
  ApplySettings(settings);
  CalcGrid();
}

void GridAfterGap(benchmark::State& state) {
  ConfigureWindow(state);
  AfterGaps(state, [] { EvaluateGrid(values); });
}

void GradientAfterGap(benchmark::State& state) {
  ConfigureWindow(state);
  EvaluateGrid(values);
  AfterGaps(state, [] { MakeGradient(values, image, BORDER_IS_ON); });
}

// The whole recomputation after a key that changes nothing (the coefficients stay).
void RecomputeAfterGap(benchmark::State& state) {
  ConfigureWindow(state);
  AfterGaps(state, [] { CalcGrid(); });
}

void GapArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"M", "x", "gap"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(25);
  for (int64_t m : {50, 400, 1024})
    for (int64_t x : {0, 1})
      for (int64_t gap : {0, 1, 2, 3, 4}) b->Args({m, x, gap});
}

BENCHMARK(GridAfterGap)->Apply(GapArguments);
BENCHMARK(GradientAfterGap)->Apply(GapArguments);
BENCHMARK(RecomputeAfterGap)->Apply(GapArguments);

// The largest M whose whole recomputation (new coefficients, as a drifting x or a key gives) fits
// one frame period when it follows a frame of the window: drawing and sleep before each, the
// median of a few. Found by doubling, then bisection to within 2 %.
double RecomputeAfterFrameMs(int M, std::complex<double> x) {
  Settings settings = START_SETTINGS;
  settings.M = M;
  settings.x = x;
  ApplySettings(settings);
  const std::complex<double> next(std::nextafter(x.real(), 0.0), x.imag());
  std::vector<double> times;
  for (int k = 0; k < 7; ++k) {
    Gap(3);
    POLYNOM_K = k % 2 == 0 ? next : x;
    const auto start = std::chrono::steady_clock::now();
    CalcGrid();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count() * 1000.0);
  }
  return Median(times);
}

void LargestMPerFrame(benchmark::State& state) {
  if (Screen() == nullptr || font == nullptr) {
    state.SkipWithError("no dummy video surface");
    return;
  }
  const std::complex<double> x = WindowParameter(state.range(0));
  int fits = 0;
  for (auto _ : state) {
    int low = 1;
    int high = 256;
    while (high < MAX_TERMS && RecomputeAfterFrameMs(high, x) <= FRAME_PERIOD_MS) {
      low = high;
      high = std::min(MAX_TERMS, high * 2);
    }
    while (high - low > low / 50 + 1) {
      const int mid = low + (high - low) / 2;
      (RecomputeAfterFrameMs(mid, x) <= FRAME_PERIOD_MS ? low : high) = mid;
    }
    fits = low;
  }
  state.counters["largest_M"] = fits;
}
BENCHMARK(LargestMPerFrame)
    ->ArgNames({"x"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

#if SERIES_HAVE_SIMD
void Peak(benchmark::State& state) {
  const long rounds = 1000000;
  double sink = 0.0;
  for (auto _ : state) {
    sink += RunPeakKernel(rounds, sink);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["flops"] = benchmark::Counter(rounds * PeakOperationsPerRound(),
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Peak)->Unit(benchmark::kMillisecond);
#endif

void StageArguments(benchmark::internal::Benchmark* b, int64_t largest_m) {
  b->ArgNames({"M", "x", "reflect"})->Unit(benchmark::kMillisecond);
  for (int64_t m : {50, 400, 3200, 25600}) {
    if (m > largest_m) continue;
    for (int64_t x : {0, 1})
      for (int64_t reflect : {1, 0}) b->Args({m, x, reflect});
  }
}

// The straightforward grid takes about 15 s at M = 25600; it is measured up to M = 3200.
BENCHMARK(Grid)->Apply([](auto* b) { StageArguments(b, 25600); });
BENCHMARK(GridOracle)->Apply([](auto* b) { StageArguments(b, 3200); });
BENCHMARK(Coefficients)
    ->Apply([](auto* b) { StageArguments(b, 25600); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(Ranking)->Apply([](auto* b) { StageArguments(b, 3200); });
BENCHMARK(RankingOracle)->Apply([](auto* b) { StageArguments(b, 3200); });
BENCHMARK(Border)->Apply([](auto* b) { StageArguments(b, 400); });
BENCHMARK(BorderOracle)->Apply([](auto* b) { StageArguments(b, 400); });
BENCHMARK(Recompute)
    ->ArgNames({"M", "x", "reflect"})
    ->Unit(benchmark::kMillisecond)
    ->Args({50, 0, 1})
    ->Args({50, 1, 1})
    ->Args({400, 0, 1})
    ->Args({800, 0, 1})
    ->Args({1000, 0, 1})
    ->Args({1200, 0, 1})
    ->Args({1600, 0, 1})
    ->Args({3200, 0, 1})
    ->Args({3200, 1, 0});
BENCHMARK(RecomputeOracle)
    ->ArgNames({"M", "x", "reflect"})
    ->Unit(benchmark::kMillisecond)
    ->Args({50, 0, 1})
    ->Args({50, 1, 1})
    ->Args({400, 0, 1});
BENCHMARK(Draw)->ArgNames({"M", "x", "reflect"})->Args({50, 0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(DrawOracle)
    ->ArgNames({"M", "x", "reflect"})
    ->Args({50, 0, 1})
    ->Unit(benchmark::kMillisecond);

// Pictures of N by N cells as the renderer makes them: arguments N and M, at the start settings
// otherwise (x = -1, reflection on, ten bands with borders).
struct SizedPicture {
  explicit SizedPicture(const benchmark::State& state) : N(static_cast<int>(state.range(0))) {
    claimed = ClaimPictureStores(N, 1, stores);
    settings.M = static_cast<int>(state.range(1));
    CalcPolynomial(settings.x, settings.M);
    square = SquareOf(settings);
    if (!claimed) return;
    geometry = BuildGeometry(square, N, stores.geometry.tables, ONE_THREAD);
    job = PictureJob(settings, geometry);
    EvaluateColumns(job, 0, N, stores.values);
  }
  Colouring Colours() const {
    return {settings.bands, settings.levels, settings.border, Palette::kWindow};
  }

  int N;
  PictureStores stores;
  bool claimed = false;
  Settings settings = START_SETTINGS;
  Square square;
  GridGeometry geometry;
  HornerJob job;
};

void SizeCounters(benchmark::State& state, bool flops) {
  const double cells = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
  if (flops) {
    state.counters["flops"] = benchmark::Counter(8.0 * cells * static_cast<double>(state.range(1)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  }
  state.counters["cells"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// The grid kernel alone, on one thread, over a square whose geometry is built.
void SizeGrid(benchmark::State& state) {
  SizedPicture p(state);
  if (!p.claimed) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  for (auto _ : state) {
    EvaluateColumns(p.job, 0, p.N, p.stores.values);
    benchmark::ClobberMemory();
  }
  SizeCounters(state, true);
}

void SizeGridOracle(benchmark::State& state) {
  SizedPicture p(state);
  if (!p.claimed) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  const OracleJob job = {p.square,           p.N,       p_values, p.settings.M,
                         p.settings.reflect, POLYNOM_R, Part::kRe};
  for (auto _ : state) {
    OracleEvaluate(job, p.stores.values);
    benchmark::ClobberMemory();
  }
  SizeCounters(state, true);
}

// Ranking, colouring and the border pass, on one thread.
void SizeGradient(benchmark::State& state) {
  SizedPicture p(state);
  if (!p.claimed) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  for (auto _ : state) {
    ColourPicture(p.stores.values, p.Colours(), p.stores.gradient, ONE_THREAD, p.stores.image);
    benchmark::ClobberMemory();
  }
  SizeCounters(state, false);
}

void SizeGradientOracle(benchmark::State& state) {
  SizedPicture p(state);
  if (!p.claimed) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  for (auto _ : state) {
    OracleColour(p.stores.values, p.N, p.Colours(), p.stores.image);
    benchmark::ClobberMemory();
  }
  SizeCounters(state, false);
}

// A whole picture as series-render makes it, from the coefficients to the RGB image (the PNG
// left out), on a number of threads (0: one per processor); wall-clock time.
void SizePicture(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  Workers workers = {state.range(2) > 0 ? static_cast<int>(state.range(2)) : ProcessorCount(), 0};
  PictureStores stores;
  if (!ClaimPictureStores(N, workers.threads, stores)) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  PictureRequest request = {START_SETTINGS, N, false, Palette::kWindow};
  request.settings.M = static_cast<int>(state.range(1));
  for (auto _ : state) {
    RenderPicture(request, stores, WorkerSpread(workers));
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = workers.threads;
}

void SizeArguments(benchmark::internal::Benchmark* b, int64_t largest_n) {
  b->ArgNames({"N", "M"})->Unit(benchmark::kMillisecond);
  for (int64_t m : {50, 400})
    for (int64_t n : {400, 1000, 2000, 4000}) {
      if (n <= largest_n) b->Args({n, m});
    }
}

BENCHMARK(SizeGrid)->Apply([](auto* b) { SizeArguments(b, 4000); });
BENCHMARK(SizeGridOracle)->Apply([](auto* b) { SizeArguments(b, 1000); });
BENCHMARK(SizeGradient)->Apply([](auto* b) { SizeArguments(b, 4000); });
BENCHMARK(SizeGradientOracle)->Apply([](auto* b) { SizeArguments(b, 1000); });
BENCHMARK(SizePicture)
    ->ArgNames({"N", "M", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({4000, 400, 1})
    ->Args({4000, 400, 0});

}  // namespace

int main(int argc, char** argv) {
  // As the window does at start-up, so that the stages meet their stores as they do there.
  AskForLargePages();
  // The recomputation's timing lines would drown the report.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
