/*
 * Carries a picture request to a list of named texts and back, both ways through the one set of
 * name constants below. Reading goes from ReadSettingsText through ReadSettingText to ReadOne,
 * which picks the field and its reader by name. ReadSettingsText fills a local request and assigns
 * it to the caller's last, once duplicates, missing names and the square's edges have been
 * checked; ReadSettingText writes straight into the request it is given.
 */
#include "settings/settings_text.h"

#include <complex>

#include "base/check.h"
#include "settings/values.h"

namespace {

constexpr const char* kX = "x";
constexpr const char* kVelocity = "velocity";
constexpr const char* kTerms = "terms";
constexpr const char* kLevels = "levels";
constexpr const char* kBands = "bands";
constexpr const char* kBorder = "border";
constexpr const char* kReflect = "reflect";
constexpr const char* kMarker = "marker";
constexpr const char* kHalfSize = "half-size";
constexpr const char* kCenter = "center";
constexpr const char* kSize = "size";
constexpr const char* kPart = "part";
constexpr const char* kPalette = "palette";
constexpr const char* kLow = "low";
constexpr const char* kHigh = "high";
constexpr const char* kRadius = "radius";

// What a picture has beside its view: the window always shows its own at its size with its marker.
constexpr const char* kNotOfTheView[] = {kMarker, kSize, kPalette, kLow, kHigh};

// Looked through after the whole list is read, so the first absent name in this order is the one
// reported. A setting left off this list keeps PictureRequest's default when its text is absent.
constexpr const char* kRequired[] = {kX,       kVelocity, kTerms,    kLevels, kBands, kBorder,
                                     kReflect, kMarker,   kHalfSize, kCenter, kSize,  kPart};

std::string Switch(bool on) {
  return on ? "1" : "0";
}

// Reads one setting into `s`; returns what is wanted of its value, or "" when the value is good
// (or the name is not a setting's: then `known` becomes false).
std::string ReadOne(const SettingText& t, PictureRequest& s, bool& known) {
  known = true;
  const std::string& v = t.value;
  Settings& w = s.settings;
  std::complex<double> pair;
  double number = 0.0;
  if (t.name == kX) return ReadPairValue(v, w.x);
  if (t.name == kVelocity) return ReadPairValue(v, w.velocity);
  if (t.name == kTerms) return ReadTermsValue(v, w.M);
  if (t.name == kLevels) return ReadLevelsValue(v, w.levels);
  if (t.name == kBands) return ReadSwitchValue(v, w.bands);
  if (t.name == kBorder) return ReadSwitchValue(v, w.border);
  if (t.name == kReflect) return ReadSwitchValue(v, w.reflect);
  if (t.name == kMarker) return ReadSwitchValue(v, s.marker);
  if (t.name == kHalfSize) return ReadHalfSizeValue(v, w.half_size);
  if (t.name == kCenter) return ReadPairValue(v, w.centre);
  if (t.name == kSize) return ReadSizeValue(v, s.size);
  if (t.name == kPart) return ReadPartValue(v, w.part);
  if (t.name == kPalette) return ReadPaletteValue(v, s.palette);
  // Parsed into locals that are dropped: a malformed low is refused, but a well-formed one that
  // disagrees with center and half-size changes nothing.
  if (t.name == kLow || t.name == kHigh) return ReadPairValue(v, pair);
  if (t.name == kRadius) return ReadNumberValue(v, number);
  known = false;
  return "";
}

}  // namespace

// The entries must keep the same number and order for every request, since WriteViewFragment
// compares two of these lists position by position.
std::vector<SettingText> SettingsText(const PictureRequest& s) {
  SERIES_CHECK(RequestWithinBounds(s));
  const Settings& w = s.settings;
  const Square square = ViewSquare(w, s.size);
  return {
      {kX, PairText(w.x)},
      {kVelocity, PairText(w.velocity)},
      {kTerms, std::to_string(w.M)},
      {kLevels, std::to_string(w.levels)},
      {kBands, Switch(w.bands)},
      {kBorder, Switch(w.border)},
      {kReflect, Switch(w.reflect)},
      {kMarker, Switch(s.marker)},
      {kHalfSize, NumberText(w.half_size)},
      {kCenter, PairText(w.centre)},
      {kSize, SizeText(s.size)},
      {kPart, PartText(w.part)},
      {kPalette, PaletteText(s.palette)},
      {kLow, PairText({square.column.low, square.row.low})},
      {kHigh, PairText({square.column.high, square.row.high})},
  };
}

// The radius must be finite: "inf" would be written as it is, and ReadNumberValue would refuse it
// and with it the whole picture.
SettingText RadiusText(double radius) {
  return {kRadius, NumberText(radius)};
}

std::string ReadSettingsText(const std::vector<SettingText>& text, PictureRequest& out) {
  PictureRequest read;
  std::vector<std::string> seen;
  for (const SettingText& t : text) {
    bool known = false;
    const std::string wanted = ReadSettingText(t, read, known);
    if (!wanted.empty()) return wanted;
    // Skipped before the duplicate check, so chunks of other programs may repeat a name.
    if (!known) continue;
    for (const std::string& name : seen) {
      if (name == t.name) return "setting " + t.name + " appears twice";
    }
    seen.push_back(t.name);
  }
  // Foreign chunks alone end here too, rather than in a complaint that x is missing.
  if (seen.empty()) return "no settings of series-render in it";
  for (const char* name : kRequired) {
    bool found = false;
    for (const std::string& s : seen) found = found || s == name;
    if (!found) return "setting " + std::string(name) + " is missing";
  }
  // Comes after the required names because the square depends on center, half-size and size
  // together, which may arrive in any order.
  const std::string square = SquareComplaint(read.settings, read.size);
  if (!square.empty()) return square;
  out = read;
  return "";
}

std::string ReadSettingText(const SettingText& text, PictureRequest& out, bool& known) {
  const std::string wanted = ReadOne(text, out, known);
  if (wanted.empty()) return "";
  return "setting " + text.name + ": cannot use " + QuotedValue(text.value) + ": " + wanted;
}

// Values good one by one can fail together: center 1.797e308,0 with half-size 1.7e305 puts an edge
// near 1.7987e308, past the greatest double, about 1.7977e308.
std::string SquareComplaint(const Settings& s, GridSize size) {
  if (IsFiniteSquare(ViewSquare(s, size))) return "";
  return "settings center and half-size: the square's edges, centre +- half-size, must be finite";
}

std::string SettingsLines(const std::vector<SettingText>& text) {
  std::string lines;
  for (const SettingText& t : text) lines += t.name + "=" + t.value + "\n";
  return lines;
}

// Answers by exclusion, so a name that is no setting gives true as well; ask it about names from
// SettingsText.
bool IsViewSetting(const std::string& name) {
  for (const char* other : kNotOfTheView) {
    if (name == other) return false;
  }
  return true;
}
