// The window's view as a picture to keep: the plot with its marker and the settings' chunks of the
// PNG that series-render --marker makes of the same view. The desktop's saved views and the
// page's are both this.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings_text.h"

struct ViewPicture {
  std::vector<uint8_t> rgb;       // PLOT_RGB_SIZE bytes, PlotToRgb with the marker
  std::vector<SettingText> text;  // SettingsText of a GRID_SIZE picture with the marker, and the
                                  // radius
};

// The plot as the window shows it now and its settings. Allocates: a user's action, never part
// of a recomputation or a drawing.
ViewPicture TakeViewPicture();
