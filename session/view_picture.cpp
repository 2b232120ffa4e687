#include "session/view_picture.h"

#include "app/state.h"
#include "picture/request.h"
#include "picture/rgb_image.h"

ViewPicture TakeViewPicture() {
  ViewPicture view;
  view.rgb.resize(PLOT_RGB_SIZE);
  PlotToRgb(true, view.rgb.data());
  const PictureRequest request = {CurrentSettings(), GRID_SIZE, true};
  view.text = SettingsText(request);
  view.text.push_back(RadiusText(POLYNOM_R));
  return view;
}
