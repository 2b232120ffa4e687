#include "fuzz/key_storm.h"

#include <SDL_keysym.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "app/keys.h"
#include "app/state.h"
#include "picture/info_text.h"
#include "picture/marker.h"
#include "picture/picture.h"

const int KEY_STORM_KEYS[] = {
    SDLK_ESCAPE,       SDLK_MINUS, SDLK_EQUALS, SDLK_0, SDLK_9, SDLK_LEFTBRACKET,
    SDLK_RIGHTBRACKET, SDLK_a,     SDLK_d,      SDLK_w, SDLK_s, SDLK_UP,
    SDLK_DOWN,         SDLK_RIGHT, SDLK_LEFT,   SDLK_b, SDLK_l, SDLK_q,
    SDLK_SPACE,        SDLK_KP5,   SDLK_F1,     SDLK_z,
};
const int KEY_STORM_KEY_COUNT = sizeof KEY_STORM_KEYS / sizeof KEY_STORM_KEYS[0];

namespace {

constexpr int kHarnessTermCap = 64;
constexpr int kSmallest = 16;
constexpr int kSizes = 49;  // 16..64

// One picture's stores for each size, claimed at its first storm and kept.
PictureStores stores_by_size[kSizes];

void NoStageTime(const char*, std::clock_t) {}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "key storm: invariant broken: %s\n", what);
  std::abort();
}

void CheckSettings() {
  Check(POLYNOM_M >= 1 && POLYNOM_M <= MAX_TERMS, "M within 1..MAX_TERMS");
  Check(LEVELS >= 2, "at least two levels");
  Check(MIN == -MAX, "MIN = -MAX");
  Check(std::isfinite(MAX) && MAX != 0.0, "the square finite and not empty");
  const CellRect marker = MarkerCells(POLYNOM_K, WindowSquare(), GridSize{});
  Check(marker.x0 >= 0 && marker.y0 >= 0 && marker.x1 < GRID_SIZE && marker.y1 < GRID_SIZE,
        "marker within the plot");
}

// The panel's text is made from the settings alone, and every storm's prefix is a storm of its
// own, so the settings reached at the end stand for those on the way; formatted after each key,
// the panel took over half of an input's time.
void CheckPanel() {
  char buf[INFO_LINE_SIZE];
  for (int line = 0; line < INFO_LINE_COUNT; ++line) {
    FormatInfoLine(line, buf);
    Check(std::strlen(buf) < INFO_LINE_SIZE, "panel line within its room");
  }
  for (int line = 0; line < ViewLineCount(); ++line) {
    FormatViewLine(line, buf);
    Check(std::strlen(buf) < INFO_LINE_SIZE, "view line within its room");
  }
}

}  // namespace

int RunKeyStorm(const uint8_t* bytes, size_t size) {
  RestoreStartSettings();
  LoopFlags flags = {true, false};
  for (size_t k = 0; k < size; ++k) {
    HandleKey(KEY_STORM_KEYS[bytes[k] % KEY_STORM_KEY_COUNT], flags);
    DriftParameter();
    StampFrame(static_cast<uint32_t>(k) * 33u);
    CheckSettings();
  }
  CheckPanel();
  // The storm's length chooses the size, so that a storm's picture is the same on every replay.
  const int N = kSmallest + static_cast<int>(size % kSizes);
  PictureStores& stores = stores_by_size[N - kSmallest];
  const GridSize square{N, N};
  Check(stores.size == square || ClaimPictureStores(square, 1, stores), "a small picture's stores");
  Settings settings = CurrentSettings();
  if (settings.M > kHarnessTermCap) settings.M = kHarnessTermCap;
  MakePicture({settings, square, true, Palette::kWindow}, stores, {ONE_THREAD, &NoStageTime});
  for (int k = 0; k < N * N; ++k) Check(stores.image[k].a == 0, "every colour's fourth byte 0");
  return 0;
}
