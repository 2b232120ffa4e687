// The panel's lines for the page, which shows them beside the plot in its own type in explorer
// mode: at a device pixel ratio of 2 or 3 the program's own 14-pixel text in the canvas would be a
// third of its size. The same lines as DrawInfo draws, by the same formatting.
//
// Invariant: called by the page's script only while main sleeps between two frames (or while it
// waits for the page's workers, when every global it reads stands as the frame left it); it reads
// the program's state and changes none of it but its own buffer.
#include <emscripten/emscripten.h>

#include <string>

#include "picture/info_text.h"

extern "C" {

// The panel's lines, each ended by '\n', with an empty line where the panel leaves its gap before
// the radius; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* SeriesPanelText() {
  static std::string text;
  static char line[INFO_LINE_SIZE];
  text.clear();
  for (int k = 0; k < INFO_LINE_COUNT; ++k) {
    if (k == INFO_LINE_COUNT - 1) text += '\n';
    FormatInfoLine(k, line);
    text += line;
    text += '\n';
  }
  for (int k = 0; k < ViewLineCount(); ++k) {
    FormatViewLine(k, line);
    text += line;
    text += '\n';
  }
  return text.c_str();
}
}
