#include "session/history.h"

#include <complex>
#include <cstring>

#include "base/check.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(std::complex<double> a, std::complex<double> b) {
  return SameBits(a.real(), b.real()) && SameBits(a.imag(), b.imag());
}

HistoryEntry& Slot(History& h, int k) {
  return h.ring[static_cast<std::size_t>(k % HISTORY_CAPACITY)];
}

// A change since the last look becomes the entry to be, and starts the count again; whether
// there was one.
bool Look(History& h) {
  const Settings now = CurrentSettings();
  if (SameView(now, h.seen)) return false;
  h.seen = now;
  h.change = now;
  h.changed = true;
  h.quiet = 0;
  return true;
}

// The change, when there is one, as the entry after `at`. A change that came back to the view of
// entry `at` (b pressed twice) is none.
void MakeEntry(History& h) {
  if (!h.changed) return;
  h.changed = false;
  if (HistoryHolds(h, h.at) && SameView(Slot(h, h.at).view, h.change)) return;
  const int k = h.at + 1;
  // From a view the ring no longer keeps, nothing kept lies before the new entry.
  if (!HistoryHolds(h, h.at)) h.oldest = k;
  h.end = k + 1;
  if (h.end - h.oldest > HISTORY_CAPACITY) h.oldest = h.end - HISTORY_CAPACITY;
  ++h.made;
  Slot(h, k) = {h.change, h.made};
  h.at = k;
}

// Whether `view` can be shown on the plot as it is now.
bool Showable(const Settings& view) {
  return IsFiniteSquare(ViewSquare(view, PLOT_SIZE));
}

// The view becomes `view`, which is no change of the history's.
void Show(History& h, const Settings& view, LoopFlags& flags) {
  if (!SameView(view, CurrentSettings())) flags.recompute = true;
  ApplySettings(view);
  h.seen = view;
}

// A change not yet an entry becomes one, then the view goes to entry at + step.
void Step(History& h, int step, LoopFlags& flags) {
  SERIES_CHECK(h.begun);
  Look(h);
  MakeEntry(h);
  const int k = h.at + step;
  if (!HistoryHolds(h, k) || !Showable(Slot(h, k).view)) return;
  h.at = k;
  Show(h, Slot(h, k).view, flags);
}

}  // namespace

bool SameView(const Settings& a, const Settings& b) {
  return SameBits(a.x, b.x) && SameBits(a.velocity, b.velocity) && a.M == b.M &&
         a.levels == b.levels && a.bands == b.bands && a.border == b.border &&
         a.reflect == b.reflect && SameBits(a.half_size, b.half_size) &&
         SameBits(a.centre, b.centre) && a.part == b.part;
}

void BeginHistoryFrame(History& h) {
  if (!h.begun) {
    h.begun = true;
    h.start = CurrentSettings();
    Slot(h, 0) = {h.start, 0};
    h.end = 1;
  }
  // Between the last look (the end of the last frame) and here only the drift and the start key
  // touched the view, and neither is a change.
  h.seen = CurrentSettings();
}

void EndHistoryFrame(History& h, bool held) {
  SERIES_CHECK(h.begun);
  // The frame of the change itself counts nothing: the entry comes at the end of the
  // HISTORY_QUIET_FRAMES-th frame after it.
  if (Look(h) || !h.changed || held) return;
  if (++h.quiet >= HISTORY_QUIET_FRAMES) MakeEntry(h);
}

void StepBack(History& h, LoopFlags& flags) {
  Step(h, -1, flags);
}

void StepForward(History& h, LoopFlags& flags) {
  Step(h, 1, flags);
}

void GoHome(History& h, LoopFlags& flags) {
  SERIES_CHECK(h.begun);
  if (!Showable(h.start)) return;
  if (!SameView(h.start, CurrentSettings())) flags.recompute = true;
  // Seen at the next look, as any key's change is.
  ApplySettings(h.start);
}

void ShowHistoryView(History& h, int k, const Settings* outside, LoopFlags& flags) {
  SERIES_CHECK(h.begun && 0 <= k && k <= MAX_HISTORY_ENTRY);
  const Settings* view = HistoryHolds(h, k) ? &Slot(h, k).view : outside;
  if (view == nullptr || !Showable(*view)) return;
  h.changed = false;
  h.at = k;
  Show(h, *view, flags);
}
