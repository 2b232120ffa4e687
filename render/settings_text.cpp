/*
 * Turns picture settings into name and value texts and reads them back. SettingsText and
 * RadiusText build the entries, and SettingsLines joins entries into lines of text.
 * ReadSettingsText goes the other way: it passes each entry to ReadOne, which picks a strict
 * parser by name and fills a local copy, then checks for repeated and missing names before the
 * caller's settings are touched. Errors come back as sentences, with "" for success.
 */
#include "render/settings_text.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace {

// Writer and reader share these names. Changing one makes texts written under the old name
// unreadable: the old entry is skipped as unknown and, if the name is required, reported as
// missing.
constexpr const char* kX = "x";
constexpr const char* kVelocity = "velocity";
constexpr const char* kTerms = "terms";
constexpr const char* kLevels = "levels";
constexpr const char* kBands = "bands";
constexpr const char* kBorder = "border";
constexpr const char* kReflect = "reflect";
constexpr const char* kMarker = "marker";
constexpr const char* kHalfSize = "half-size";
constexpr const char* kLow = "low";
constexpr const char* kHigh = "high";
constexpr const char* kRadius = "radius";

// Seventeen significant digits are enough for strtod to give back the same double; 0.1 is written
// as 0.10000000000000001.
std::string Number(double v) {
  char text[40];  // "%.17g" of a double takes at most 24 characters
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string Pair(double re, double im) {
  return Number(re) + "," + Number(im);
}

std::string Switch(bool on) {
  return on ? "1" : "0";
}

// Whole text as one finite double: no leading blanks, no trailing characters.
bool ReadDouble(const std::string& text, double& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan" and turns 1e999 into infinity, so the finite check refuses
  // all three.
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ReadInt(const std::string& text, long low, long high, int& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success; a stale ERANGE would refuse a
  // good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  // The cast loses nothing as long as callers pass bounds that fit an int, since `v` is already
  // within them.
  out = static_cast<int>(v);
  return true;
}

bool ReadPair(const std::string& text, std::complex<double>& out) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  double re = 0.0;
  double im = 0.0;
  // Splitting at the first comma leaves "2,3" as the second half of "1,2,3", which ReadDouble
  // refuses at the comma. `out` is set once both halves are good.
  if (!ReadDouble(text.substr(0, comma), re) || !ReadDouble(text.substr(comma + 1), im)) {
    return false;
  }
  out = {re, im};
  return true;
}

bool ReadSwitch(const std::string& text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}

std::string Refused(const std::string& name, const std::string& value, const std::string& wanted) {
  return "setting " + name + ": cannot use '" + value + "': " + wanted;
}

// Reads one setting into `s`; returns the complaint, or "" when the value is good. `known` becomes
// false for a name that is not a setting.
std::string ReadOne(const SettingText& t, PictureSettings& s, bool& known) {
  known = true;
  const std::string& v = t.value;
  const std::string pair = "expected RE,IM, two finite numbers";
  const std::string number = "expected a finite number";
  const std::string on_off = "expected 1 or 0";
  Settings& w = s.settings;
  std::complex<double> unused_pair;
  double unused_number = 0.0;
  if (t.name == kX) return ReadPair(v, w.x) ? "" : Refused(t.name, v, pair);
  if (t.name == kVelocity) return ReadPair(v, w.velocity) ? "" : Refused(t.name, v, pair);
  if (t.name == kTerms) {
    return ReadInt(v, 1, MAX_TERMS, w.M)
               ? ""
               : Refused(t.name, v,
                         "expected a whole number from 1 to " + std::to_string(MAX_TERMS));
  }
  if (t.name == kLevels) {
    return ReadInt(v, 2, INT_MAX, w.levels)
               ? ""
               : Refused(t.name, v, "expected a whole number of at least 2");
  }
  if (t.name == kBands) return ReadSwitch(v, w.bands) ? "" : Refused(t.name, v, on_off);
  if (t.name == kBorder) return ReadSwitch(v, w.border) ? "" : Refused(t.name, v, on_off);
  if (t.name == kReflect) return ReadSwitch(v, w.reflect) ? "" : Refused(t.name, v, on_off);
  if (t.name == kMarker) return ReadSwitch(v, s.marker) ? "" : Refused(t.name, v, on_off);
  if (t.name == kHalfSize) {
    double h = 0.0;
    // The lower bound refuses zero, negative numbers and subnormals such as 1e-310, so a half-size
    // that passes is a positive normal double.
    if (!ReadDouble(v, h) || h < DBL_MIN || h > std::ldexp(1.0, 1014)) {
      return Refused(t.name, v, "expected a number from 2.2250738585072014e-308 to 2^1014");
    }
    w.half_size = h;
    return "";
  }
  // These corners are checked for form but not stored: SettingsText derives them from half_size,
  // and on reading half-size alone sets the square.
  if (t.name == kLow || t.name == kHigh) {
    return ReadPair(v, unused_pair) ? "" : Refused(t.name, v, pair);
  }
  // Checked and dropped in the same way, as no field of `s` receives it.
  if (t.name == kRadius) return ReadDouble(v, unused_number) ? "" : Refused(t.name, v, number);
  known = false;
  return "";
}

}  // namespace

std::vector<SettingText> SettingsText(const PictureSettings& s) {
  const Settings& w = s.settings;
  return {
      {kX, Pair(w.x.real(), w.x.imag())},
      {kVelocity, Pair(w.velocity.real(), w.velocity.imag())},
      {kTerms, std::to_string(w.M)},
      {kLevels, std::to_string(w.levels)},
      {kBands, Switch(w.bands)},
      {kBorder, Switch(w.border)},
      {kReflect, Switch(w.reflect)},
      {kMarker, Switch(s.marker)},
      {kHalfSize, Number(w.half_size)},
      {kLow, Pair(-w.half_size, -w.half_size)},
      {kHigh, Pair(w.half_size, w.half_size)},
  };
}

SettingText RadiusText(double radius) {
  return {kRadius, Number(radius)};
}

std::string ReadSettingsText(const std::vector<SettingText>& text, PictureSettings& out) {
  const char* const required[] = {kX,      kVelocity, kTerms,  kLevels,  kBands,
                                  kBorder, kReflect,  kMarker, kHalfSize};
  PictureSettings read;
  std::vector<std::string> seen;
  for (const SettingText& t : text) {
    bool known = false;
    const std::string error = ReadOne(t, read, known);
    if (!error.empty()) return error;
    // Other names are skipped before the duplicate check, so they may repeat freely.
    if (!known) continue;
    for (const std::string& name : seen) {
      if (name == t.name) return "setting " + t.name + " appears twice";
    }
    seen.push_back(t.name);
  }
  // `seen` also holds low, high and radius, so a text with just a radius passes here and is
  // reported as missing "x" below.
  if (seen.empty()) return "no settings of series-render in it";
  for (const char* name : required) {
    bool found = false;
    for (const std::string& s : seen) found = found || s == name;
    if (!found) return "setting " + std::string(name) + " is missing";
  }
  // Assigned last, so that a failed read leaves the caller's settings as they were.
  out = read;
  return "";
}

std::string SettingsLines(const std::vector<SettingText>& text) {
  std::string lines;
  for (const SettingText& t : text) lines += t.name + "=" + t.value + "\n";
  return lines;
}
