#include "session/apply_input.h"

namespace {

bool IsMouse(InputKind kind) {
  return kind != InputKind::kKey && kind != InputKind::kClose;
}

}  // namespace

bool InputMatters(const Input& input, const Explorer& explorer) {
  if (!IsMouse(input.kind)) return true;
  if (!explorer.on) return false;
  const bool follows_drag = input.kind == InputKind::kMove || input.kind == InputKind::kReleaseLeft;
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
    case InputKind::kReleaseLeft: ReleaseLeft(explorer.drag, input.column, input.row); break;
    case InputKind::kPick: PickParameter(input.column, input.row, flags); break;
  }
}
