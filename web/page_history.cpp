// The history's calls for the page's script (web/view_history.js), made only while main sleeps
// between two frames, as those of web/pictures.cpp are: they read the run's history, and the
// browser's Back and Forward are held for the next frame's inputs, which alone change the view.
#include "web/page_history.h"

#include <emscripten/emscripten.h>

#include <string>

#include "session/frame_step.h"
#include "session/history.h"
#include "settings/view_fragment.h"

namespace {

struct PageHistory {
  FrameRun* run = nullptr;  // main's, from before its first frame
  bool asked = false;       // the browser went to `entry` since the last frame
  int entry = 0;
  bool outside = false;  // `view`, read from the entry's address, stands for an entry not kept
  Settings view;
  std::string fragment;  // the last SeriesHistoryFragment
};

PageHistory& Page() {
  static PageHistory page;
  return page;
}

// The run's history, or null before main shared it.
const History* Shared() {
  return Page().run == nullptr ? nullptr : &Page().run->explorer.history;
}

}  // namespace

void SharePageHistory(FrameRun& run) {
  Page().run = &run;
}

void ShowAskedPageEntry(FrameRun& run) {
  PageHistory& page = Page();
  if (!page.asked) return;
  page.asked = false;
  ShowPageEntry(page.entry, page.outside ? &page.view : nullptr, run.explorer, run.flags);
}

extern "C" {

// The entry the view is at (or goes to in the next frame, after SeriesShowEntry); 0 before the
// first frame.
EMSCRIPTEN_KEEPALIVE int SeriesHistoryAt() {
  if (Page().asked) return Page().entry;
  return Shared() == nullptr ? 0 : Shared()->at;
}

// One past the newest entry, and the oldest kept: 0 and 0 before the first frame.
EMSCRIPTEN_KEEPALIVE int SeriesHistoryEnd() {
  return Shared() == nullptr ? 0 : Shared()->end;
}

EMSCRIPTEN_KEEPALIVE int SeriesHistoryOldest() {
  return Shared() == nullptr ? 0 : Shared()->oldest;
}

// The serial of entry k, which tells an entry made anew from the one it replaced (0 for the
// start, then 1, 2, ... in the order the entries were made), or -1 when k is not kept: the page's
// way to learn that an entry was made.
EMSCRIPTEN_KEEPALIVE int SeriesHistorySerial(int k) {
  const History* h = Shared();
  if (h == nullptr || !HistoryHolds(*h, k)) return -1;
  return h->ring[static_cast<std::size_t>(k % HISTORY_CAPACITY)].serial;
}

// Entry k's view as an address's fragment (WriteViewFragment), "" when k is not kept; valid until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* SeriesHistoryFragment(int k) {
  const History* h = Shared();
  Page().fragment.clear();
  if (h != nullptr && HistoryHolds(*h, k)) {
    Page().fragment =
        WriteViewFragment(h->ring[static_cast<std::size_t>(k % HISTORY_CAPACITY)].view);
  }
  return Page().fragment.c_str();
}

// The browser went to its entry for entry k (0 to MAX_HISTORY_ENTRY), whose address's fragment is
// `fragment`: the next frame shows entry k's view, or the fragment's when the history no longer
// keeps entry k. Returns 1, or 0 when k is out of bounds or its view, not kept, cannot be read.
EMSCRIPTEN_KEEPALIVE int SeriesShowEntry(int k, const char* fragment) {
  const History* h = Shared();
  if (h == nullptr || k < 0 || k > MAX_HISTORY_ENTRY) return 0;
  PageHistory& page = Page();
  page.outside = !HistoryHolds(*h, k);
  if (page.outside) {
    ViewFragment view;
    if (!ReadViewFragment(fragment, view).empty()) return 0;
    page.view = view.request.settings;
  }
  page.asked = true;
  page.entry = k;
  return 1;
}

}  // extern "C"
