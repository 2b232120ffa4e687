// Frames per second of a film of the drift, each frame computed, encoded and written (to a
// temporary folder under $TMPDIR, or /tmp), on one worker process and on every core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/state.h"
#include "render/film.h"
#include "render/shard.h"
#include "render/workers.h"
#include "session/replay.h"
#include "settings/key_names.h"

namespace {

std::string folder;

// The film of `series-render --keys "Right Up" --terms M --frames F`.
Film MakeFilm(int M, int frames, int workers) {
  RestoreStartSettings();
  POLYNOM_M = M;
  std::vector<int> keys;
  ReadKeyNames("Right Up", keys);
  ReplayKeys(keys);
  Film film;
  film.first.settings = CurrentSettings();
  film.frames = DriftFrames(film.first, FilmXs(frames));
  film.numbers = FrameNumbers(0, frames, 1);
  ReadFramePattern(folder + "/f%05d.png", film.pattern);
  film.workers = workers;
  return film;
}

void RunFilm(benchmark::State& state, int M, int frames, int workers) {
  const Film film = MakeFilm(M, frames, workers);
  for (auto _ : state) {
    const std::string failure = RenderFilm(film).failure;
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["workers"] = workers;
}

void Register(int M, int frames, int workers, const std::string& label) {
  const std::string name =
      "Film/M:" + std::to_string(M) + "/frames:" + std::to_string(frames) + "/workers:" + label;
  benchmark::RegisterBenchmark(name.c_str(), RunFilm, M, frames, workers)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/series-film-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  folder = pattern;
  // The frames' timing lines would drown the report; the workers' pass through this stream.
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDERR_FILENO) < 0) return 1;
  close(null);
  const int cores = ProcessorCount();
  const std::string all = std::to_string(cores);
  Register(50, 120, 1, "1");
  Register(50, 120 * cores, cores, all);
  Register(400, 300, 1, "1");
  Register(400, 300, cores, all);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
