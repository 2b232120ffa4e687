#include "session/replay.h"

#include <numeric>

#include "app/frame.h"
#include "app/keys.h"
#include "app/state.h"
#include "base/check.h"
#include "session/apply_input.h"
#include "session/frame_step.h"
#include "session/start_view.h"

void ReplayKeys(const std::vector<int>& keys) {
  for (const int key : keys) {
    LoopFlags flags = {true, false};
    DriftParameter();
    PressNamedKey(key, flags);
  }
}

std::vector<std::complex<double>> FilmXsAt(const std::vector<int64_t>& numbers) {
  std::vector<std::complex<double>> xs;
  xs.reserve(numbers.size());
  int64_t at = 0;
  for (const int64_t number : numbers) {
    SERIES_CHECK(number >= at);
    for (; at < number; ++at) DriftParameter();
    xs.push_back(POLYNOM_K);
  }
  return xs;
}

std::vector<std::complex<double>> FilmXs(int count) {
  std::vector<int64_t> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), int64_t{0});
  return FilmXsAt(numbers);
}

namespace {

// A journal's frames as the window ran them: each frame's line of inputs, the settings of the
// last recomputation, and what the frames from `first` on showed.
struct Replay {
  const Journal* journal;
  long frame = 0;                               // the frame being run
  std::size_t next_line = 0;                    // the journal's next line of inputs
  Settings computed;                            // the settings of the last recomputation
  GridSize computed_size{};                     // and the plot's size then
  Palette computed_palette = Palette::kWindow;  // and its colour map
  long first;
  std::vector<ShownFrame> shown;
};

void JournalInputs(void* context, FrameRun& run) {
  Replay& replay = *static_cast<Replay*>(context);
  const std::vector<JournalFrame>& lines = replay.journal->frames;
  if (replay.next_line >= lines.size() || lines[replay.next_line].frame != replay.frame) return;
  for (const Input& input : lines[replay.next_line].inputs) {
    ApplyInput(input, run.explorer, run.flags);
  }
  ++replay.next_line;
}

void RecordRecomputation(void* context) {
  static_cast<Replay*>(context)->computed = CurrentSettings();
  static_cast<Replay*>(context)->computed_size = PLOT_SIZE;
  static_cast<Replay*>(context)->computed_palette = PALETTE;
}

// The views p saved were saved by the window; a replay does not save them again.
void RecordShownFrame(void* context, FrameRun& run) {
  Replay& replay = *static_cast<Replay*>(context);
  run.explorer.asks.save = false;
  if (replay.frame >= replay.first) {
    replay.shown.push_back(
        {replay.computed, POLYNOM_K, replay.computed_size, replay.computed_palette});
  }
}

}  // namespace

std::vector<ShownFrame> ReplayJournal(const Journal& journal, int first, int count) {
  StartView view = journal.view;
  ApplyStartView(view);
  Replay replay = {&journal, 0, 0, CurrentSettings(), PLOT_SIZE, PALETTE, first, {}};
  FrameRun run;
  run.explorer.on = view.explore;
  run.view = &view;
  const FrameSteps steps = {&JournalInputs, &RecordRecomputation, &RecordShownFrame, &replay};
  const long end = static_cast<long>(first) + count;
  for (; replay.frame <= journal.last && replay.frame < end; ++replay.frame) RunFrame(run, steps);
  return replay.shown;
}
