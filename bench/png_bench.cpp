// The PNG encoding of series-render's pictures, on one thread and (for pictures larger than the
// window's) on every core, beside libspng's encoder with its defaults, which earlier builds used:
// the gallery's pictures, film frames at M = 50 and 400 with bands on and off, and pictures of
// 4000 pixels.
// Each picture is computed once, on every core, before it is first encoded; its settings' chunks
// come along, so that the bytes counted are those of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "oracle/png_library.h"
#include "output/png_file.h"
#include "render/picture.h"
#include "render/workers.h"
#include "settings/settings_text.h"

namespace {

struct Picture {
  GridSize size{0, 0};
  std::vector<uint8_t> rgb;
  std::vector<SettingText> text;
};

struct Case {
  const char* name;
  PictureRequest request;
};

PictureRequest Request(Settings settings, int size = GRID_SIZE, bool marker = false) {
  return PictureRequest{settings, size, marker};
}

Settings With(void (*change)(Settings&)) {
  Settings s = START_SETTINGS;
  change(s);
  return s;
}

// script/docs' gallery, film frames as `--keys "Right Up" --frames` makes them some frames in,
// and the large pictures.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"default", Request(START_SETTINGS)},
      {"off-axis", Request(With([](Settings& s) {
                             s.x = {-0.5, 0.5};
                           }),
                           GRID_SIZE, true)},
      {"smooth", Request(With([](Settings& s) { s.bands = s.border = false; }))},
      {"no-reflect", Request(With([](Settings& s) {
         s.x = {-0.8, 0.3};
         s.reflect = false;
         s.M = 100;
       }))},
      {"zero-chain-small", Request(With([](Settings& s) {
         s.centre = {0.62, -0.78};
         s.half_size = 0.3;
       }))},
      {"zero-chain", Request(With([](Settings& s) {
                               s.centre = {0.62, -0.78};
                               s.half_size = 0.3;
                             }),
                             2000)},
      {"phase", Request(With([](Settings& s) { s.part = Part::kArg; }))},
      {"film-M50", Request(With([](Settings& s) {
         s.x = {-0.7, -0.3};
       }))},
      {"film-M400", Request(With([](Settings& s) {
         s.x = {-0.7, -0.3};
         s.M = 400;
       }))},
      {"film-M50-no-bands", Request(With([](Settings& s) {
         s.x = {-0.7, -0.3};
         s.bands = false;
       }))},
      {"large", Request(START_SETTINGS, 4000)},
      {"large-no-bands", Request(With([](Settings& s) { s.bands = s.border = false; }), 4000)},
  };
  return cases;
}

const Picture& PictureOf(const Case& c) {
  static std::map<std::string, Picture> made;
  Picture& p = made[c.name];
  if (p.size.width != 0) return p;
  Workers workers = {ProcessorCount()};
  PictureStores stores;
  if (!ClaimPictureStores(c.request.size, workers.threads, stores)) return p;
  RenderPicture(c.request, stores, WorkerSpread(workers));
  const std::size_t bytes = 3 * static_cast<std::size_t>(c.request.size.width) *
                            static_cast<std::size_t>(c.request.size.height);
  p.rgb.assign(stores.rgb, stores.rgb + bytes);
  p.text = SettingsText(c.request);
  p.text.push_back(RadiusText(POLYNOM_R));
  p.size = c.request.size;
  return p;
}

// `threads` 0: libspng's encoder; otherwise series-render's on that many threads.
void Encode(benchmark::State& state, const Case& c, int threads) {
  const Picture& p = PictureOf(c);
  if (p.size == 0) {
    state.SkipWithError("cannot claim the picture's stores");
    return;
  }
  std::vector<uint8_t> png;
  Workers workers = {threads};
  const Spread spread = threads > 1 ? WorkerSpread(workers) : ONE_THREAD;
  for (auto _ : state) {
    const std::string reason =
        threads == 0 ? EncodePngWithLibspng(p.rgb.data(), p.size.width, p.size.height, p.text, png)
                     : EncodePng(p.rgb.data(), p.size.width, p.size.height, p.text, png, spread);
    if (!reason.empty()) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["N"] = p.size.width;
}

}  // namespace

int main(int argc, char** argv) {
  // The pictures' timing lines would drown the report.
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDERR_FILENO) < 0) return 1;
  close(null);
  const int cores = ProcessorCount();
  for (const Case& c : Cases()) {
    std::vector<std::pair<std::string, int>> encoders = {{"libspng", 0}, {"threads:1", 1}};
    if (c.request.size.width > GRID_SIZE && cores > 1) {
      encoders.emplace_back("threads:" + std::to_string(cores), cores);
    }
    for (const auto& [label, threads] : encoders) {
      const std::string name = std::string("Png/") + c.name + "/" + label;
      benchmark::RegisterBenchmark(name.c_str(), Encode, c, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
