/*
 * Turns the text of single values into numbers, sizes, parts and palettes, and back into text.
 * ReadDouble and ReadInt insist that the C library's conversion consumed the whole text; the
 * public readers add bounds and the words of the complaint. ReadComplexValue instead follows where
 * each number stops, to tell its forms apart. strtod and snprintf follow the C locale, so the
 * forms hold only while its decimal point is '.'.
 */
#include "settings/values.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/state.h"
#include "base/check.h"

namespace {

struct PartName {
  const char* name;
  Part part;
};

// Read in both directions, by ReadPartValue and PartText, so a new part needs its row here and its
// name in ReadPartValue's complaint.
constexpr PartName kParts[] = {
    {"re", Part::kRe}, {"im", Part::kIm}, {"abs", Part::kAbs}, {"arg", Part::kArg}};

// Empty text counts as blank: strtod and strtol would return 0 for it with `end` at the final NUL,
// which the callers' test for leftover text would take for a full reading.
bool StartsWithBlank(const std::string& text) {
  return text.empty() || std::isspace(static_cast<unsigned char>(text[0]));
}

// A NUL would end the C library's reading early, leaving what follows it unread.
bool HoldsNul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

bool ReadDouble(const std::string& text, double& out) {
  if (StartsWithBlank(text) || HoldsNul(text)) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Text without a number fails the first test, as `end` stays at its start; "inf", "nan" and an
  // overflow such as "1e999" fail the second.
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ReadInt(const std::string& text, long low, long high, int& out) {
  if (StartsWithBlank(text) || HoldsNul(text)) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The ERANGE test matters where long has 32 bits: "99999999999" comes back as LONG_MAX, equal to
  // the INT_MAX that ReadLevelsValue allows.
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  // Loses nothing as long as `low` and `high` themselves fit an int, which callers must see to.
  out = static_cast<int>(v);
  return true;
}

// strtod from `from`, which must begin the number itself (strtod would skip blanks); `end` is
// where it stopped. False unless the number is finite.
bool ReadLeadingDouble(const char* from, double& out, const char*& end) {
  if (*from == '\0' || std::isspace(static_cast<unsigned char>(*from))) return false;
  char* stop = nullptr;
  const double v = std::strtod(from, &stop);
  if (stop == from || !std::isfinite(v)) return false;
  out = v;
  end = stop;
  return true;
}

// The imaginary part of "RE+IMi", "RE-IMi" or "RE+-IMi" from its sign on: the whole rest of the
// text up to a final 'i'. The sign is applied after rounding, so "1-2i" is exactly conj("1+2i").
bool ReadImaginaryPart(const char* from, double& out) {
  // `from` must point at the sign. For "+-2i" two characters are skipped, for "-2i" one; both
  // leave "2i" and a minus to apply.
  const bool negative = *from == '-' || (from[0] == '+' && from[1] == '-');
  from += from[0] == '+' && from[1] == '-' ? 2 : 1;
  // A second sign ("1--2i", "1++2i") is refused: strtod would take it.
  if (*from == '+' || *from == '-') return false;
  double magnitude = 0.0;
  const char* end = nullptr;
  // A number is required before the 'i': "1+1i" is read, "1+i" is not.
  if (!ReadLeadingDouble(from, magnitude, end) || end[0] != 'i' || end[1] != '\0') return false;
  out = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

const char* const COMPLEX_FORMS = "RE, RE,IM, RE+IMi, RE-IMi, RE+-IMi or IMi (i and -i too)";

// Reads a leading number, then chooses by the character after it. In "1e-5-2e-3i" strtod takes the
// exponent's sign and stops at the second '-', so re is 1e-5 and ReadImaginaryPart gets "-2e-3i",
// giving an im of -0.002.
std::string ReadComplexValue(const std::string& text, std::complex<double>& out) {
  const std::string wanted =
      std::string("expected a complex number: ") + COMPLEX_FORMS + ", each part a finite number";
  double re = 0.0;
  double im = 0.0;
  // A bare imaginary part: the unit alone, or a number before the 'i'.
  if (text == "i" || text == "+i" || text == "-i") {
    out = {0.0, text == "-i" ? -1.0 : 1.0};
    return "";
  }
  const char* end = nullptr;
  if (!ReadLeadingDouble(text.c_str(), re, end)) return wanted;
  // A NUL inside the text ends strtod early; the whole text must be read.
  const char* const last = text.c_str() + text.size();
  bool good = false;
  if (end[0] == 'i' && end + 1 == last) {
    out = {0.0, re};
    return "";
  }
  if (end == last) {
    good = true;
  } else if (*end == ',') {
    const char* im_end = nullptr;
    good = ReadLeadingDouble(end + 1, im, im_end) && im_end == last;
  } else if (*end == '+' || *end == '-') {
    // The view ends at the first NUL, so a shorter length betrays one inside the text.
    // ReadImaginaryPart cannot see that: in "1+2i\0x" it would find a complete "+2i".
    good = std::string_view(end).size() == static_cast<std::size_t>(last - end) &&
           ReadImaginaryPart(end, im);
  }
  if (!good) return wanted;
  out = {re, im};
  return "";
}

std::string ReadPairValue(const std::string& text, std::complex<double>& out) {
  // Splits at the first comma; a second one, as in "1,2,3", stays in the latter half, where
  // ReadDouble refuses it.
  const std::size_t comma = text.find(',');
  double re = 0.0;
  double im = 0.0;
  if (comma == std::string::npos || !ReadDouble(text.substr(0, comma), re) ||
      !ReadDouble(text.substr(comma + 1), im)) {
    return "expected RE,IM, two finite numbers";
  }
  out = {re, im};
  return "";
}

std::string ReadNumberValue(const std::string& text, double& out) {
  return ReadDouble(text, out) ? "" : "expected a finite number";
}

std::string ReadWholeValue(const std::string& text, long low, long high, int& out) {
  SERIES_CHECK(low <= high);
  if (ReadInt(text, low, high, out)) return "";
  return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string ReadTermsValue(const std::string& text, int& out) {
  return ReadWholeValue(text, 1, MAX_TERMS, out);
}

std::string ReadLevelsValue(const std::string& text, int& out) {
  return ReadInt(text, 2, INT_MAX, out) ? "" : "expected a whole number of at least 2";
}

std::string ReadHalfSizeValue(const std::string& text, double& out) {
  double h = 0.0;
  if (!ReadDouble(text, h) || !HalfSizeInBounds(h)) {
    return "expected a number from 2^-1022 to 2^1014";
  }
  out = h;
  return "";
}

std::string ReadSizeValue(const std::string& text, GridSize& out) {
  const std::string wanted = "expected N or WxH, each side a whole number from " +
                             std::to_string(MIN_GRID_SIZE) + " to " + std::to_string(MAX_GRID_SIZE);
  const std::size_t by = text.find('x');
  GridSize read;
  if (by == std::string::npos) {
    if (!ReadInt(text, MIN_GRID_SIZE, MAX_GRID_SIZE, read.width)) return wanted;
    read.height = read.width;
  } else if (!ReadInt(text.substr(0, by), MIN_GRID_SIZE, MAX_GRID_SIZE, read.width) ||
             !ReadInt(text.substr(by + 1), MIN_GRID_SIZE, MAX_GRID_SIZE, read.height)) {
    return wanted;
  }
  out = read;
  return "";
}

std::string ReadWindowValue(const std::string& text, GridSize& out) {
  const std::size_t by = text.find('x');
  GridSize read;
  // A lone number is refused here, unlike in ReadSizeValue. The test for npos must come first,
  // since by + 1 would otherwise wrap to 0.
  if (by == std::string::npos ||
      !ReadInt(text.substr(0, by), MIN_WINDOW_WIDTH, MAX_WINDOW_WIDTH, read.width) ||
      !ReadInt(text.substr(by + 1), MIN_WINDOW_HEIGHT, MAX_WINDOW_HEIGHT, read.height)) {
    return "expected WxH pixels, W from " + std::to_string(MIN_WINDOW_WIDTH) + " to " +
           std::to_string(MAX_WINDOW_WIDTH) + " and H from " + std::to_string(MIN_WINDOW_HEIGHT) +
           " to " + std::to_string(MAX_WINDOW_HEIGHT);
  }
  out = read;
  return "";
}

std::string SizeText(GridSize size) {
  if (size.width == size.height) return std::to_string(size.width);
  return DimensionsText(size);
}

std::string DimensionsText(GridSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string ReadPartValue(const std::string& text, Part& out) {
  for (const PartName& p : kParts) {
    if (text == p.name) {
      out = p.part;
      return "";
    }
  }
  return "expected re, im, abs or arg";
}

std::string ReadPaletteValue(const std::string& text, Palette& out) {
  // ReadPaletteName gets a C string, which ends at the first NUL; comparing the lengths refuses a
  // name with more bytes after it.
  return ReadPaletteName(text.c_str(), out) && text.size() == std::strlen(text.c_str())
             ? ""
             : std::string("expected ") + PALETTE_NAMES;
}

std::string ReadSwitchValue(const std::string& text, bool& out) {
  if (text != "0" && text != "1") return "expected 1 or 0";
  out = text == "1";
  return "";
}

std::string QuotedValue(const std::string& text) {
  std::size_t shown = text.size();
  if (shown > kMostQuotedBytes) {
    // text[shown] is the first byte left out. With a two-byte character at indices 63 and 64, byte
    // 64 is a continuation, so the cut moves back to 63 and drops the character whole.
    shown = kMostQuotedBytes;
    // Not in the middle of a UTF-8 character.
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xc0) == 0x80) --shown;
  }
  std::string quoted = "'";
  for (std::size_t k = 0; k < shown; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < 0x20 || c == 0x7f) {
      // Room for the backslash, the x, two digits and the NUL; `c` is unsigned, so it needs no
      // more than two digits.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  if (shown == text.size()) return quoted + "'";
  return quoted + "...' (" + std::to_string(text.size()) + " bytes)";
}

std::string NumberText(double v) {
  char text[40];  // "%.17g" of a double takes at most 24 characters
  // Seventeen significant digits tell any two finite doubles apart, at the cost of longer text:
  // 0.1 becomes 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string PairText(std::complex<double> z) {
  return NumberText(z.real()) + "," + NumberText(z.imag());
}

const char* PartText(Part part) {
  for (const PartName& p : kParts) {
    if (p.part == part) return p.name;
  }
  // Reached only by a value without a row in kParts.
  return "re";
}

std::string FromComplaint(const std::string& path, const std::string& reason) {
  return "cannot use --from " + QuotedValue(path) + ": " + reason;
}
