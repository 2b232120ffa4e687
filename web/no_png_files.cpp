// The page's program has no files of its own to read pictures from: the toolchain has no zlib, so
// no PNG library, and the page hands the program a view by its arguments instead (--view).
#include "settings/png_settings.h"

std::string ReadPngSettings(const std::string&, PictureRequest&) {
  return "the page reads no picture files";
}
