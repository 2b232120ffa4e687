/*
 * Builds a picture to keep from the current global state: pixels copied from whichever plot is in
 * use, then text chunks describing the same settings.
 */
#include "session/view_picture.h"

#include "app/state.h"
#include "picture/marker.h"
#include "picture/request.h"
#include "picture/rgb_image.h"
#include "session/explorer_plot.h"

ViewPicture TakeViewPicture() {
  ViewPicture view;
  const PictureStores& plot = ExplorerPlot();
  if (plot.size.width != 0) {
    const std::size_t bytes =
        3 * static_cast<std::size_t>(PLOT_SIZE.width) * static_cast<std::size_t>(PLOT_SIZE.height);
    // The marker is drawn on this copy, which leaves the plot's own bytes unchanged.
    view.rgb.assign(plot.rgb, plot.rgb + bytes);
    DrawMarkerOnRgb(MarkerCells(POLYNOM_K, WindowSquare(), PLOT_SIZE), PLOT_SIZE, view.rgb.data());
  } else {
    view.rgb.resize(PLOT_RGB_SIZE);
    PlotToRgb(true, view.rgb.data());
  }
  const PictureRequest request = {CurrentSettings(), PLOT_SIZE, true, PALETTE};
  view.text = SettingsText(request);
  view.text.push_back(RadiusText(POLYNOM_R));
  return view;
}
