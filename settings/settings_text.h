// The settings of a picture as name=value text: the tEXt chunks of every PNG series-render writes,
// the lines of --print-settings, and what --from reads back.
#pragma once

#include <string>
#include <vector>

#include "picture/request.h"

// One setting as text: a chunk's keyword or a line's name, and its value.
struct SettingText {
  std::string name;
  std::string value;

  bool operator==(const SettingText&) const = default;
};

// The settings as text, in this order:
//   x, velocity    "RE,IM", each part "%.17g", which reads back as the same double (-0 included)
//   terms, levels  whole numbers
//   bands, border, reflect, marker   1 or 0
//   half-size      "%.17g"
//   center         "RE,IM" as x
//   size           N
//   part           re, im, abs or arg
//   palette        window, cyclic, viridis or grey
//   low, high      the square's edges, "RE,IM": the least and the greatest coordinate on the real
//                  axis (the columns) and on the imaginary axis (the rows); derived from the rest
// Requires `s` within the bounds of app/state.h and picture/request.h (RequestWithinBounds).
std::vector<SettingText> SettingsText(const PictureRequest& s);

// The radius estimate as the last setting of a picture's chunks: "radius", "%.17g". Written for
// the reader; not read back.
SettingText RadiusText(double radius);

// Reads `text` (the chunks of a picture, in any order) back into `out`. Each setting that
// SettingsText writes must appear exactly once, except low, high and radius, which may be missing
// and are otherwise only checked to be well formed (they follow from the others), and palette,
// which pictures of earlier builds lack: without it the palette is the window's. Names that are
// not settings are skipped, so chunks of other programs do no harm. Values are read as the command
// line reads them (settings/values.h), with the same bounds, and the square's edges must be finite.
// Returns "" and fills `out`, or says what is wrong and leaves `out` as it was.
std::string ReadSettingsText(const std::vector<SettingText>& text, PictureRequest& out);

// One setting, read into `out` as ReadSettingsText reads it: "" when the value is good (or the
// name is not a setting's, and then `known` is false), otherwise "setting NAME: cannot use 'V':
// " and what is wanted.
std::string ReadSettingText(const SettingText& text, PictureRequest& out, bool& known);

// "" when the view of `s` on `size` cells (ViewSquare: centre +- half-size on the shorter side)
// has finite edges, otherwise the complaint that names the two settings.
std::string SquareComplaint(const Settings& s, GridSize size);

// Whether the setting called `name` is one of a window's view (x, velocity, terms, levels, bands,
// border, reflect, half-size, center, part), not one a picture has beside it (its marker, size,
// palette and the square's edges): the window always shows its own at its size with its marker.
bool IsViewSetting(const std::string& name);

// The settings one a line, "name=value\n", for --print-settings.
std::string SettingsLines(const std::vector<SettingText>& text);
