// What the page asks of the program before it starts it: the address's fragment read by the
// program's own reader of a view, so that the page chooses the program's arguments and shows a
// fault in the reader's words without parsing the fragment itself.
#include <emscripten/emscripten.h>

#include <string>

#include "settings/view_fragment.h"

extern "C" {

// The page's words in `fragment` (the text after '#'): 1 for "exact", 2 for "keypad", or -1 when
// the fragment cannot be read (PageFragmentComplaint says why).
EMSCRIPTEN_KEEPALIVE int PageFragmentWords(const char* fragment) {
  ViewFragment view;
  if (!ReadViewFragment(fragment, view).empty()) return -1;
  return (view.exact ? 1 : 0) | (view.keypad ? 2 : 0);
}

// Why `fragment` cannot be read, or "" when it can. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* PageFragmentComplaint(const char* fragment) {
  static std::string complaint;
  ViewFragment view;
  complaint = ReadViewFragment(fragment, view);
  return complaint.c_str();
}
}
