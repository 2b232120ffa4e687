#include "session/start_view.h"

#include "app/frame.h"
#include "session/replay.h"

void ApplyStartView(const StartView& view) {
  ApplySettings(view.settings);
  PALETTE = view.palette;
  // Explorer mode's plot is its window's but for the panel; the plain window's is GRID_SIZE.
  PLOT_SIZE =
      view.explore ? GridSize{view.window.width - PANEL_WIDTH, view.window.height} : GridSize{};
  if (view.keys.empty()) {
    if (view.drift_given) POLYNOM_K_SPEED = view.drift;
    return;
  }
  ReplayKeys(std::vector<int>(view.keys.begin(), view.keys.end() - 1));
}

void PressStartKey(StartView& view, LoopFlags& flags) {
  if (view.keys.empty()) return;
  PressNamedKey(view.keys.back(), flags);
  // Keeps the vector's room: the frame loop gives nothing back and claims nothing.
  view.keys.clear();
  if (view.drift_given) POLYNOM_K_SPEED = view.drift;
}

void ApplyWholeStartView(StartView view) {
  ApplyStartView(view);
  if (view.keys.empty()) return;
  DriftParameter();
  LoopFlags flags = {true, false};
  PressStartKey(view, flags);
}
