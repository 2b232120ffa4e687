/*
 * Finds the panel's font by trying OpenFont on one path after another until one succeeds.
 */
#include "display/font_search.h"

#include <string>

#include "base/data_folders.h"
#include "display/font.h"

TTF_Font* FindFont(bool beyond, int size) {
  constexpr const char* kName = "DejaVuSans.ttf";
  // A bare name, so it resolves against the working directory.
  TTF_Font* font = OpenFont(kName, size);
  if (font != nullptr || !beyond) return font;
  for (const std::string& folder : ProgramDataFolders()) {
    font = OpenFont((folder + "/" + kName).c_str(), size);
    if (font != nullptr) return font;
  }
  return nullptr;
}
