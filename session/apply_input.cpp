#include "session/apply_input.h"

#include "base/check.h"

namespace {

bool IsMouse(InputKind kind) {
  return kind != InputKind::kKey && kind != InputKind::kClose;
}

}  // namespace

void ResizePlot(GridSize window, LoopFlags& flags) {
  SERIES_CHECK(MIN_WINDOW_WIDTH <= window.width && window.width <= MAX_WINDOW_WIDTH &&
               MIN_WINDOW_HEIGHT <= window.height && window.height <= MAX_WINDOW_HEIGHT);
  const GridSize plot = {window.width - PANEL_WIDTH, window.height};
  if (!IsFiniteSquare(ViewSquare(CurrentSettings(), plot))) return;
  PLOT_SIZE = plot;
  flags.recompute = true;
}

bool InputMatters(const Input& input, const Explorer& explorer) {
  if (!IsMouse(input.kind)) return true;
  if (!explorer.on) return false;
  const bool follows_drag = input.kind == InputKind::kMove ||
                            input.kind == InputKind::kReleaseLeft || input.kind == InputKind::kPan;
  return !follows_drag || explorer.drag.held;
}

void ApplyInput(const Input& input, Explorer& explorer, LoopFlags& flags) {
  if (IsMouse(input.kind) && !explorer.on) return;
  switch (input.kind) {
    case InputKind::kKey:
      HandleKey(input.key, flags);
      if (explorer.on) HandleExplorerKey(input.key, explorer.save);
      break;
    case InputKind::kClose: flags.running = false; break;
    case InputKind::kWheelIn: TurnWheel(explorer.drag, input.column, input.row, true, flags); break;
    case InputKind::kWheelOut:
      TurnWheel(explorer.drag, input.column, input.row, false, flags);
      break;
    case InputKind::kPressLeft: PressLeft(explorer.drag, input.column, input.row); break;
    case InputKind::kMove: MovePointer(explorer.drag, input.column, input.row); break;
    case InputKind::kReleaseLeft: ReleaseLeft(explorer.drag, input.column, input.row, flags); break;
    case InputKind::kPressBox: PressBox(explorer.drag, input.column, input.row); break;
    case InputKind::kPan: MovePointerBy(explorer.drag, input.column, input.row); break;
    case InputKind::kPick: PickParameter(input.column, input.row, flags); break;
    case InputKind::kResize: ResizePlot({input.column, input.row}, flags); break;
  }
}
