#include "render/picture.h"

#include <cstdint>
#include <vector>

#include "app/state.h"
#include "render/plot_image.h"
#include "render/png_file.h"
#include "series/grid.h"

std::string WritePicture(const std::string& path, const PictureSettings& s) {
  ApplySettings(s.settings);
  CalcGrid();
  static uint8_t rgb[PLOT_RGB_SIZE];
  PlotToRgb(s.marker, rgb);
  std::vector<SettingText> text = SettingsText(s);
  text.push_back(RadiusText(POLYNOM_R));
  return WritePng(path, rgb, GRID_SIZE, GRID_SIZE, text);
}
