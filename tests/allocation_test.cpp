// A recomputation and the drawing of the plot allocate nothing: every working store is static.
// The C library's allocator is wrapped here to count calls while a test watches.
#include <SDL.h>
#include <SDL_keysym.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/plot.h"
#include "fixture.h"
#include "picture/picture.h"
#include "series/grid.h"
#include "session/explorer_plot.h"
#include "session/frame_step.h"
#include "session/journal.h"
#include "settings/values.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
// volatile: the wrappers are entered from the C++ runtime's operator new, and clang, seeing no
// code of the runtime's touch these counters, would otherwise keep them in registers across it.
volatile bool watching = false;
volatile int allocations = 0;
volatile std::size_t allocated_bytes = 0;  // by the calls counted
}  // namespace

extern "C" void* malloc(std::size_t size) {
  allocations = allocations + watching;
  allocated_bytes = allocated_bytes + (watching ? size : 0);
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  allocations = allocations + watching;
  allocated_bytes = allocated_bytes + (watching ? count * size : 0);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  allocations = allocations + watching;
  return __libc_realloc(p, size);
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  allocations = allocations + watching;
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  allocations = allocations + watching;
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  allocations = allocations + watching;
  return __libc_memalign(alignment, size);
}

namespace {

using AllocationTest = CoreTest;

int AllocationsDuring(void (*work)()) {
  allocations = 0;
  allocated_bytes = 0;
  watching = true;
  work();
  watching = false;
  return allocations;
}

TEST_F(AllocationTest, TheCountSeesAllocations) {
  static void* volatile kept = nullptr;
  EXPECT_EQ(AllocationsDuring([] { kept = std::malloc(64); }), 1);
  std::free(kept);
  EXPECT_EQ(AllocationsDuring([] { kept = new int[100]; }), 1);
  delete[] static_cast<int*>(kept);
}

TEST_F(AllocationTest, RecomputationAllocatesNothing) {
  CalcGrid();  // the first call picks the SIMD kernel and builds the square's geometry
  const Settings cases[] = {{.x = {-0.9, 0.0}},
                            {.x = {-0.5, 0.5}, .M = 400, .bands = false},
                            {.x = {-0.5, 0.5}, .M = 3200, .reflect = false},
                            {.x = {0.2, 0.1}, .M = 1},
                            // A new square rebuilds the geometry, still without allocating.
                            {.half_size = 4.0},
                            {.half_size = 0.3, .centre = {0.62, -0.78}, .part = Part::kArg}};
  for (const Settings& c : cases) {
    ApplySettings(c);
    EXPECT_EQ(AllocationsDuring(CalcGrid), 0) << c.x << " " << c.M << " " << c.half_size;
  }
}

// A picture's stores are one claim of exactly the bytes the renderer's memory check counts.
TEST_F(AllocationTest, StoresClaimWhatTheyCount) {
  static PictureStores stores;
  static int threads = 0;
  for (const int t : {1, 7, 64}) {
    threads = t;
    EXPECT_EQ(AllocationsDuring([] { ClaimPictureStores(333, threads, stores); }), 1);
    EXPECT_EQ(allocated_bytes, PictureStoreBytes(333, t));
    EXPECT_EQ(stores.gradient.ranking.blocks, RankingBlocks(t));
  }
  stores = PictureStores{};
}

// Once its stores are claimed, a picture of any size allocates nothing either.
TEST_F(AllocationTest, PictureInClaimedStoresAllocatesNothing) {
  static PictureStores stores;
  static PictureRequest request;
  for (const PictureRequest& r :
       {PictureRequest{{}, 333, true, Palette::kWindow},
        PictureRequest{{.x = {-0.5, 0.5}, .M = 400, .bands = false, .part = Part::kIm},
                       333,
                       false,
                       Palette::kViridis},
        PictureRequest{{.x = {-0.9, 0.0}, .centre = {-0.3, 0.0}}, 200, true, Palette::kCyclic},
        PictureRequest{{.x = {-0.9, 0.0}}, GridSize{300, 170}, true, Palette::kGrey}}) {
    request = r;
    // Stores of another size would colour a grid of theirs, not the picture's.
    if (stores.size != r.size) {
      ASSERT_TRUE(ClaimPictureStores(r.size, 1, stores));
    }
    EXPECT_EQ(AllocationsDuring([] { MakePicture(request, stores, {}); }), 0)
        << DimensionsText(request.size);
  }
  stores = PictureStores{};
}

TEST_F(AllocationTest, DrawingThePlotAllocatesNothing) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  static SDL_Surface* screen = nullptr;
  screen = SDL_SetVideoMode(600, 400, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
  ASSERT_NE(screen, nullptr);
  CalcGrid();
  EXPECT_EQ(AllocationsDuring([] { DrawGrid(screen); }), 0);  // maps the new image
  EXPECT_EQ(AllocationsDuring([] { DrawGrid(screen); }), 0);  // copies it again
  SDL_Quit();
}

// Explorer mode's plot at a size of its own, on its threads: claimed once for the size, then
// every recomputation and every drawing without an allocation, the first mapping excepted.
TEST_F(AllocationTest, ExplorerPlotAllocatesOnlyWhenItsSizeChanges) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  static SDL_Surface* screen = nullptr;
  screen = SDL_SetVideoMode(900, 500, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
  ASSERT_NE(screen, nullptr);
  StartExplorerThreads(3);
  PLOT_SIZE = {700, 500};
  ASSERT_TRUE(ClaimExplorerPlot(PLOT_SIZE));
  RecomputeExplorerPlot();  // the first picks the SIMD kernel
  const auto draw = [] {
    DrawExplorerPlot(screen, ExplorerPlot().image, PLOT_SIZE, ExplorerPlotGeneration(),
                     ExplorerSpread(), PlotBox{});
  };
  draw();  // claims the mapped pixels for this size
  const Settings cases[] = {{.x = {-0.9, 0.0}},
                            {.x = {-0.5, 0.5}, .M = 400, .bands = false},
                            {.half_size = 0.3, .centre = {0.62, -0.78}, .part = Part::kArg}};
  for (const Settings& c : cases) {
    ApplySettings(c);
    EXPECT_EQ(AllocationsDuring(RecomputeExplorerPlot), 0) << c.x << " " << c.M;
    EXPECT_EQ(AllocationsDuring(draw), 0) << c.x << " " << c.M;
  }
  EXPECT_EQ(AllocationsDuring(draw), 0);  // copies the same image again
  SDL_Quit();
  RestoreStartSettings();
}

// Once the journal is open, a frame's inputs and its line allocate nothing.
TEST_F(AllocationTest, WritingTheJournalAllocatesNothing) {
  char folder[] = "/tmp/allocation-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/session";
  static JournalWriter writer;
  ASSERT_EQ(OpenJournal(path, StartView{}, writer), "");
  EXPECT_EQ(AllocationsDuring([] {
              for (int frame = 0; frame < 100; ++frame) {
                RecordInput(writer, {InputKind::kKey, frame % 2 == 0 ? 9 : 100, 0, 0});
                for (int k = 0; k < 300; ++k) {
                  RecordInput(writer, {InputKind::kMove, 0, 65535 - k, k});
                }
                EndJournalFrame(writer, frame == 99);
              }
            }),
            0);
  close(writer.fd);
  unlink(path.c_str());
  rmdir(folder);
}

// Explorer mode's frames with its history's steps allocate nothing once the run exists: entries
// made past the ring's capacity, back, forward and home.
TEST_F(AllocationTest, TheHistoryAllocatesNothing) {
  static StartView view;
  view.explore = true;
  ApplyStartView(view);
  static FrameRun run;
  run.explorer.on = true;
  run.view = &view;
  static int frame = 0;
  EXPECT_EQ(AllocationsDuring([] {
              const FrameSteps steps = {[](void*, FrameRun& r) {
                                          // A change left alone, then back, forward and home, a
                                          // cycle of 40 frames.
                                          const struct {
                                            int frame;
                                            Input input;
                                          } inputs[] = {
                                              {0, {InputKind::kKey, SDLK_RIGHTBRACKET, 0, 0}},
                                              {20, {InputKind::kBack, 0, 0, 0}},
                                              {22, {InputKind::kForward, 0, 0, 0}},
                                              {24, {InputKind::kHome, 0, 0, 0}}};
                                          for (const auto& i : inputs) {
                                            if (frame % 40 == i.frame)
                                              ApplyInput(i.input, r.explorer, r.flags);
                                          }
                                        },
                                        [](void*) {}, [](void*, FrameRun&) {}, nullptr};
              for (frame = 0; frame < 40 * HISTORY_CAPACITY; ++frame) RunFrame(run, steps);
            }),
            0);
  EXPECT_GT(run.explorer.history.made, HISTORY_CAPACITY);
}

}  // namespace
