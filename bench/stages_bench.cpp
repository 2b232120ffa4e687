// Each stage of a recomputation beside its straightforward form, and the drawing of a frame.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "app/state.h"
#include "bench/peak.h"
#include "colouring/border.h"
#include "colouring/gradient.h"
#include "display/plot.h"
#include "oracle/oracle.h"
#include "oracle/oracle_display.h"
#include "series/grid.h"
#include "series/polynomial.h"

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

}  // namespace

int main(int argc, char** argv) {
  // The recomputation's timing lines would drown the report.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
