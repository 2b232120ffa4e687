// The window's view as a picture to keep: the plot with its marker and the settings' chunks of the
// PNG that series-render --marker makes of the same view. The desktop's saved views and the
// page's are both this.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings_text.h"

struct ViewPicture {
  std::vector<uint8_t> rgb;       // 3 * W * H bytes for the PLOT_SIZE plot, with the marker
  std::vector<SettingText> text;  // SettingsText of a PLOT_SIZE picture in PALETTE with the
                                  // marker, and the radius
};

// The plot as the window shows it now and its settings: explorer mode's plot (session/
// explorer_plot.h) once it has been claimed, else the plain window's (PlotToRgb). Allocates: a
// user's action, never part of a recomputation or a drawing.
ViewPicture TakeViewPicture();
