/*
 * Turns the command line into RenderOptions, or into one message saying what could not be used.
 * ParseOptions lets getopt_long split the arguments and passes each recognised option to Apply,
 * which checks the value through the Read functions and stores it over the defaults. The first
 * complaint ends the reading, and a repeated option overwrites its earlier value. Usage builds the
 * help from the same defaults and limits, so most figures in it follow the constants.
 */
#include "render/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Whole text as one finite double: no leading blanks, no trailing characters.
bool ReadDouble(const std::string& text, double& out) {
  // strtod skips leading blanks, and on empty text it would stop at the terminator and pass for 0,
  // so both are refused first.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // Overflow such as 1e400 comes back infinite and is refused here together with inf and nan; a
  // number too small for a double is accepted as strtod rounds it.
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Whole text as one decimal number from `low` to `high`, both included. The bounds must fit an int
// for the final cast to keep the value; `out` is untouched on failure.
bool ReadInt(const std::string& text, long low, long high, int& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol clamps a number too large for long to LONG_MAX, which could equal `high` where long has
  // 32 bits; ERANGE tells the two apart.
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits at the first comma, so in 1,2,3 the second part is 2,3 and ReadDouble refuses it. `out`
// changes only when both parts are good.
bool ReadComplex(const std::string& text, std::complex<double>& out) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  double re = 0.0;
  double im = 0.0;
  if (!ReadDouble(text.substr(0, comma), re) || !ReadDouble(text.substr(comma + 1), im)) {
    return false;
  }
  out = {re, im};
  return true;
}

std::string Refused(const char* option, const std::string& value, const std::string& wanted) {
  return std::string("option --") + option + ": cannot use '" + value + "': " + wanted;
}

// The ids start at 256, above any character code, so none can be mistaken for the '?' or ':' that
// getopt_long returns for an error.
enum OptionId {
  kX = 256,
  kTerms,
  kLevels,
  kNoBands,
  kNoBorder,
  kNoReflect,
  kHalfSize,
  kMarker,
  kOutput,
  kHelp,
  kVersion
};

const option kOptions[] = {
    {"x", required_argument, nullptr, kX},
    {"terms", required_argument, nullptr, kTerms},
    {"levels", required_argument, nullptr, kLevels},
    {"no-bands", no_argument, nullptr, kNoBands},
    {"no-border", no_argument, nullptr, kNoBorder},
    {"no-reflect", no_argument, nullptr, kNoReflect},
    {"half-size", required_argument, nullptr, kHalfSize},
    {"marker", no_argument, nullptr, kMarker},
    {"output", required_argument, nullptr, kOutput},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Applies one recognised option; returns the complaint, or "" when its value is good.
std::string Apply(int id, const std::string& value, RenderOptions& o) {
  switch (id) {
    case kX:
      if (!ReadComplex(value, o.settings.x))
        return Refused("x", value, "expected RE,IM, two finite numbers");
      break;
    case kTerms:
      if (!ReadInt(value, 1, MAX_TERMS, o.settings.M)) {
        return Refused("terms", value,
                       "expected a whole number from 1 to " + std::to_string(MAX_TERMS));
      }
      break;
    case kLevels:
      if (!ReadInt(value, 2, INT_MAX, o.settings.levels)) {
        return Refused("levels", value, "expected a whole number of at least 2");
      }
      break;
    case kHalfSize:
      // ReadDouble has already stored the number when the range is tested, so a refused one stays
      // in the settings; they may be used only when the error is empty. The lower bound shuts out
      // zero, negative and subnormal sizes.
      if (!ReadDouble(value, o.settings.half_size) || o.settings.half_size < DBL_MIN ||
          o.settings.half_size > std::ldexp(1.0, 1014)) {
        return Refused("half-size", value,
                       "expected a number from 2.2250738585072014e-308 to 2^1014");
      }
      break;
    case kOutput:
      // Refusing an empty name lets ParseOptions take an empty output to mean that the option was
      // not given.
      if (value.empty())
        return Refused("output", value, "expected a file name, or - for standard output");
      o.output = value;
      break;
    case kNoBands: o.settings.bands = false; break;
    case kNoBorder: o.settings.border = false; break;
    case kNoReflect: o.settings.reflect = false; break;
    case kMarker: o.marker = true; break;
    case kHelp: o.help = true; break;
    case kVersion: o.version = true; break;
  }
  return "";
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv) {
  ParsedOptions parsed;
  // Keeps getopt_long from printing its own messages; the caller gets the text in `error` instead.
  opterr = 0;
  // getopt_long keeps its position in globals, so each call has to start again from the first
  // argument.
  optind = 1;
  int id;
  while ((id = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    const std::string seen = argv[optind - 1];
    if (id == '?' || id == ':') {
      parsed.error =
          optopt != 0 ? "option '" + seen + "' needs a value" : "unknown option '" + seen + "'";
      return parsed;
    }
    // optarg is null for an option without a value, and a std::string cannot be made from null.
    parsed.error = Apply(id, optarg != nullptr ? optarg : "", parsed.options);
    if (!parsed.error.empty()) return parsed;
  }
  // Whatever getopt_long leaves from optind on is not an option, and the program takes no such
  // arguments.
  if (optind < argc) {
    parsed.error = std::string("unexpected argument '") + argv[optind] + "'";
    return parsed;
  }
  // Help and version write no picture, so they need no output name.
  if (!parsed.options.help && !parsed.options.version && parsed.options.output.empty()) {
    parsed.error = "option --output is required";
  }
  return parsed;
}

namespace {

// A number of the help text: "2", not "2.000000".
std::string Shown(double v) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits, so a default with more digits would
  // be shown rounded.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string Usage() {
  const Settings& start = START_SETTINGS;
  const std::string side = std::to_string(GRID_SIZE);
  std::string text = "Usage: series-render [OPTION]... --output FILE\n";
  text += "Writes the plot of the series explorer for the given settings as a " + side + "x" +
          side + " PNG.\n";
  text += "\n";
  text += "  --x RE,IM        the parameter x (default " + Shown(start.x.real()) + "," +
          Shown(start.x.imag()) + ")\n";
  text += "  --terms M        number of terms, 1 to " + std::to_string(MAX_TERMS) + " (default " +
          std::to_string(start.M) + ")\n";
  text += "  --levels L       number of colour bands, at least 2 (default " +
          std::to_string(start.levels) + ")\n";
  text += "  --no-bands       a smooth ramp instead of bands\n";
  text += "  --no-border      no darkened band borders\n";
  text += "  --no-reflect     no reflection of far points into the disc of convergence\n";
  text += "  --half-size H    plot the square [-H, H) on both axes (default " +
          Shown(start.half_size) + ")\n";
  text += "  --marker         draw the parameter marker as the window does\n";
  text += "  --output FILE    where to write the PNG; - for standard output\n";
  text += "  --help           show this help and exit\n";
  text += "  --version        show the version and exit\n";
  text += "\n";
  text += "The radius estimate goes to standard output as \"Radius : R\", unless the PNG does;\n";
  text += "the timing of each stage goes to standard error.\n";
  return text;
}
