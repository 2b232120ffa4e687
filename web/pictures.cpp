// The page's pictures, for its script (pictures.js): the view kept as a PNG with the renderer's
// settings chunks, a picture's settings read back as an address's fragment, the view's own
// fragment, and the colour map it is shown in (page.js). The browser encodes the pixels;
// everything else is the desktop's code.
//
// Invariant: the script calls these only while main sleeps in SDL_Delay between two frames, its
// stack unwound by the toolchain's asynchronous sleep (ASYNCIFY). None of them sleeps or calls
// anything that does, so none starts an unwinding of its own: each returns before the frame loop
// goes on, and the frame loop finds the program's state as it left it, except for the buffers
// here.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state.h"
#include "colouring/palette.h"
#include "session/view_picture.h"
#include "settings/png_chunks.h"
#include "settings/settings_text.h"
#include "settings/values.h"
#include "settings/view_fragment.h"

namespace {

// The view the last SeriesTakeView took, whose settings the next SeriesKeepView writes.
ViewPicture& TakenView() {
  static ViewPicture view;
  return view;
}

// The last PNG that SeriesKeepView made.
std::vector<uint8_t>& KeptPng() {
  static std::vector<uint8_t> png;
  return png;
}

// The last fragment or message, for SeriesText.
std::string& LastText() {
  static std::string text;
  return text;
}

}  // namespace

extern "C" {

// The plot's columns and rows, PLOT_SIZE (400 by 400 in the exact window): the page's script sizes
// what it encodes and the canvas it lays out by them.
EMSCRIPTEN_KEEPALIVE int SeriesPlotWidth() {
  return PLOT_SIZE.width;
}

EMSCRIPTEN_KEEPALIVE int SeriesPlotHeight() {
  return PLOT_SIZE.height;
}

// Takes the plot as the window shows it now, with its marker, and its settings. Returns its RGB
// rows (3 * W * H bytes for the PLOT_SIZE plot, valid until the next call), for the page to
// encode.
EMSCRIPTEN_KEEPALIVE const uint8_t* SeriesTakeView() {
  TakenView() = TakeViewPicture();
  return TakenView().rgb.data();
}

// Puts the settings chunks of the view SeriesTakeView took into `png`, the browser's encoding of
// its RGB rows (`size` bytes). Returns 1, the picture then in SeriesKeptPng, or 0 and the reason in
// SeriesText ("cannot save the view: ...").
EMSCRIPTEN_KEEPALIVE int SeriesKeepView(const uint8_t* png, std::size_t size) {
  const std::string reason = InsertTextChunks(png, size, TakenView().text, KeptPng());
  if (reason.empty()) return 1;
  LastText() = "cannot save the view: " + reason;
  return 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* SeriesKeptPng() {
  return KeptPng().data();
}

EMSCRIPTEN_KEEPALIVE std::size_t SeriesKeptPngSize() {
  return KeptPng().size();
}

// The current view as an address's fragment (ViewFragment), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* SeriesViewFragment() {
  LastText() = WriteViewFragment(CurrentSettings());
  return LastText().c_str();
}

// The most bytes of a picture that SeriesReadPicture reads.
EMSCRIPTEN_KEEPALIVE std::size_t SeriesMostPictureBytes() {
  return kMostPngBytes;
}

// Reads the settings chunks of the PNG `png` (`size` bytes) from the file `name`. A file of more
// than SeriesMostPictureBytes is not read: its `size` is any larger number and `png` its first
// eight bytes (or all, if fewer), which decide, as for series-render --from, between "not a PNG"
// and too large. A null `png` is a file the memory had no room for. Returns 1 and the view of its
// settings as an address's fragment in SeriesText, or 0 and what series-render --from says of the
// file ("cannot use --from 'NAME': ...") there.
EMSCRIPTEN_KEEPALIVE int SeriesReadPicture(const uint8_t* png, std::size_t size, const char* name) {
  PictureRequest request;
  std::string reason;
  if (png == nullptr) {
    reason = "out of memory";
  } else if (size > kMostPngBytes) {
    reason = BeginsLikeAPng(png, sizeof kPngSignature) ? TooLargeAPng() : "not a PNG";
  } else {
    reason = ReadPngChunkSettings(png, size, request);
  }
  LastText() = reason.empty() ? WriteViewFragment(request.settings) : FromComplaint(name, reason);
  return reason.empty() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* SeriesText() {
  return LastText().c_str();
}

// The name of the colour map the plot is shown in ("window", "cyclic", "viridis" or "grey"), which
// k chose last: the page's Colours button sends k and says this. A constant string.
EMSCRIPTEN_KEEPALIVE const char* SeriesPaletteName() {
  return PaletteText(PALETTE);
}

}  // extern "C"
