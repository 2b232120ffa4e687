// What the page asks of the program before it starts it: the address's fragment read once by the
// program's own reader of a view, so that the page chooses the program's arguments, shows a
// fault in the reader's words and offers the other mode's address without parsing the fragment
// itself. Called only before the program starts, so the toolchain's ccall serves.
#include <emscripten/emscripten.h>

#include <string>

#include "settings/view_fragment.h"

namespace {

// The fragment as PageReadFragment last read it.
struct ReadFragment {
  std::string complaint;  // why it cannot be read, or ""
  std::string explore;    // its address in explorer mode: without the word "exact"
  std::string exact;      // its address in the exact window: with it
};

ReadFragment read_fragment;

}  // namespace

extern "C" {

// Reads `fragment` (the text after '#') for the calls below. Returns its page's words, 1 for
// "exact" and 2 for "keypad", or -1 when it cannot be read.
EMSCRIPTEN_KEEPALIVE int PageReadFragment(const char* fragment) {
  ViewFragment view;
  read_fragment.complaint = ReadViewFragment(fragment, view);
  read_fragment.explore = FragmentWithExact(fragment, false);
  read_fragment.exact = FragmentWithExact(fragment, true);
  if (!read_fragment.complaint.empty()) return -1;
  return (view.exact ? 1 : 0) | (view.keypad ? 2 : 0);
}

// Why the fragment last read cannot be read, or "". The text lives until the next read.
EMSCRIPTEN_KEEPALIVE const char* PageFragmentComplaint() {
  return read_fragment.complaint.c_str();
}

// The fragment last read as the address of the other mode: with the word "exact" when `exact`
// is 1, without it when 0. The text lives until the next read.
EMSCRIPTEN_KEEPALIVE const char* PageFragmentInMode(int exact) {
  return (exact != 0 ? read_fragment.exact : read_fragment.explore).c_str();
}
}
