/*
 * Makes pictures through MakePicture and routes its timing lines through a callback that erases
 * the progress bar before writing. SetTimingLines stores process-wide state that the callback
 * reads at each line, so a change applies from the next line on.
 */
#include "render/picture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/timing.h"
#include "output/output_file.h"
#include "picture/marker.h"
#include "picture/rgb_image.h"
#include "render/progress.h"

namespace {

struct TimingLines {
  bool shown = true;
  std::string label;
};

TimingLines timing_lines;

// The clock is read first, so clearing the bar and writing the line are not counted in the stage's
// time.
void ClearedStageTime(const char* format, std::clock_t start) {
  const std::clock_t end = std::clock();
  if (!timing_lines.shown) return;
  ProgressClear();
  // The line as WriteStageTime words it, after the label.
  char line[160];
  const int length = std::snprintf(line, sizeof line, format, StageMilliseconds(start, end));
  if (length <= 0) return;
  // snprintf returns the length the whole line needed, not what fitted: for 200 it stored 159
  // characters, and the min keeps the copy inside the buffer.
  const std::string text =
      timing_lines.label +
      std::string(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

void SetTimingLines(bool shown, const std::string& label) {
  timing_lines = {shown, label};
}

uint64_t PictureBytes(GridSize size, int threads) {
  const uint64_t cells = static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
  // A 1000 by 1000 picture adds 6,000,000 bytes to its stores.
  return PictureStoreBytes(size, threads) + 2 * 3 * cells;
}

void RenderPicture(const PictureRequest& request, PictureStores& stores, const Spread& spread) {
  MakePicture(request, stores, {spread, &ClearedStageTime});
}

void RenderShownFrame(const ShownFrame& shown, const PictureRequest& request, PictureStores& stores,
                      const Spread& spread) {
  // A copy, so that the caller's request keeps its marker flag, which is tested below.
  PictureRequest plain = request;
  plain.marker = false;
  RenderPicture(plain, stores, spread);
  if (!request.marker) return;
  const GridSize size = request.size;
  DrawMarkerOnRgb(MarkerCells(shown.marker_x, ViewSquare(request.settings, size), size), size,
                  stores.rgb);
}
