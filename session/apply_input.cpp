/*
 * Routes each input by its kind to the handler that acts on it, and drops those of explorer mode
 * while that mode is off. Handlers that can call for a new picture are given the frame's flags. A
 * pointer's move is given only the drag, whose pan PanToPointer brings into the view later, so a
 * jump in the history first settles that pan and afterwards anchors the drag again.
 */
#include "session/apply_input.h"

#include "base/check.h"

namespace {

// The inputs of explorer mode alone: the mouse's, the resize and the history's.
bool IsExplorers(InputKind kind) {
  return kind != InputKind::kKey && kind != InputKind::kClose;
}

// The inputs at a pixel of the window: not a resize's size, nor a held pointer's travel.
bool HasPlace(InputKind kind) {
  switch (kind) {
    case InputKind::kWheelIn:
    case InputKind::kWheelOut:
    case InputKind::kPressLeft:
    case InputKind::kMove:
    case InputKind::kReleaseLeft:
    case InputKind::kPick:
    case InputKind::kPressBox: return true;
    default: return false;
  }
}

// A drag held through a step of the history goes on from the view it shows, under the pointer.
void Reanchor(Drag& drag) {
  if (!drag.held) return;
  // The travel since the anchor becomes zero at the new centre. With the old anchor kept, the next
  // pan would start from the centre before the step and undo it.
  drag.anchor_column = drag.column;
  drag.anchor_row = drag.row;
  drag.anchor_centre = CENTRE;
}

void Navigate(void (*step)(History&, LoopFlags&), Explorer& explorer, LoopFlags& flags) {
  // The pan must land first, because StepBack and StepForward make an entry of a pending change
  // before they move: a drag begun at entry 3 becomes entry 4, and StepBack then shows 3 again.
  PanToPointer(explorer.drag, flags);
  step(explorer.history, flags);
  Reanchor(explorer.drag);
}

}  // namespace

void ShowPageEntry(int k, const Settings* outside, Explorer& explorer, LoopFlags& flags) {
  if (!explorer.on || !explorer.history.begun) return;
  PanToPointer(explorer.drag, flags);
  // Unlike StepBack, this drops a change that is not yet an entry, the pan just made included,
  // once it has a view to show.
  ShowHistoryView(explorer.history, k, outside, flags);
  Reanchor(explorer.drag);
}

void ResizePlot(GridSize window, LoopFlags& flags) {
  SERIES_CHECK(MIN_WINDOW_WIDTH <= window.width && window.width <= MAX_WINDOW_WIDTH &&
               MIN_WINDOW_HEIGHT <= window.height && window.height <= MAX_WINDOW_HEIGHT);
  const GridSize plot = {window.width - PANEL_WIDTH, window.height};
  // Tested before PLOT_SIZE is written, so that a refused size leaves both the plot and the flags
  // as they were.
  if (!PlotTakes(plot)) return;
  PLOT_SIZE = plot;
  flags.recompute = true;
}

bool PlotTakes(GridSize plot) {
  return IsFiniteSquare(ViewSquare(CurrentSettings(), plot));
}

bool InputMatters(const Input& input, const Explorer& explorer) {
  if (!IsExplorers(input.kind)) return true;
  if (!explorer.on) return false;
  const bool follows_drag = input.kind == InputKind::kMove ||
                            input.kind == InputKind::kReleaseLeft || input.kind == InputKind::kPan;
  return !follows_drag || explorer.drag.held;
}

void PointerLeft(Explorer& explorer) {
  explorer.pointer.seen = false;
}

void ApplyInput(const Input& input, Explorer& explorer, LoopFlags& flags) {
  if (IsExplorers(input.kind) && !explorer.on) return;
  if (HasPlace(input.kind)) explorer.pointer = {true, input.column, input.row};
  switch (input.kind) {
    case InputKind::kKey:
      if (explorer.on) {
        HandleExplorerModeKey(input.key, flags, explorer.asks);
      } else {
        HandleKey(input.key, flags);
      }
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
    // Here column and row are a distance travelled, not a place, so the pointer's recorded place
    // stays as it was.
    case InputKind::kPan: MovePointerBy(explorer.drag, input.column, input.row); break;
    case InputKind::kPick: PickParameter(input.column, input.row, flags); break;
    case InputKind::kResize: ResizePlot({input.column, input.row}, flags); break;
    case InputKind::kBack: Navigate(&StepBack, explorer, flags); break;
    case InputKind::kForward: Navigate(&StepForward, explorer, flags); break;
    case InputKind::kHome: Navigate(&GoHome, explorer, flags); break;
  }
}
