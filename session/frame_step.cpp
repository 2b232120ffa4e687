#include "session/frame_step.h"

#include "app/frame.h"
#include "base/check.h"
#include "session/mouse.h"

void RunFrame(FrameRun& run, const FrameSteps& steps) {
  SERIES_CHECK(run.view != nullptr);
  // The drift comes before the frame's events, so that a velocity set in one frame first moves x
  // in the next.
  DriftParameter();
  run.flags.recompute = IsDrifting();
  PressStartKey(*run.view, run.flags);
  if (run.explorer.on) BeginHistoryFrame(run.explorer.history);
  steps.inputs(steps.context, run);
  // The pan follows the last of the frame's pointer moves, so that a drag recomputes once a frame.
  PanToPointer(run.explorer.drag, run.flags);
  if (run.explorer.on) EndHistoryFrame(run.explorer.history, run.explorer.drag.held);
  if (run.flags.recompute) steps.recompute(steps.context);
  steps.finish(steps.context, run);
}
