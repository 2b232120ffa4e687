#include "settings/frame_pattern.h"

#include <cctype>
#include <string_view>

#include "base/check.h"

namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads the decimal number at text[at], moving `at` past it; false if it passes kMostDigits.
bool ReadBound(const std::string& text, std::size_t& at, int& out) {
  int value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kMostDigits) return false;
  }
  out = value;
  return true;
}

// `part` between single quotes, appended piece by piece: g++ 12 at -O3 reports a false overlap
// (-Wrestrict) inside the standard library's sum of a literal and a temporary string.
std::string Quoted(std::string_view part) {
  std::string quoted(1, '\'');
  quoted.append(part);
  quoted += '\'';
  return quoted;
}

bool IsOneOf(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// Reads the conversion that begins with the '%' at text[at]; moves `at` past it.
std::string ReadConversion(const std::string& text, std::size_t& at, FramePattern& p) {
  const std::size_t start = at++;
  for (; at < text.size() && IsOneOf(text[at], "-0+ #"); ++at) {
    switch (text[at]) {
      case '-': p.left = true; break;
      case '0': p.zero = true; break;
      case '+': p.plus = true; break;
      case ' ': p.space = true; break;
      default: p.alternate = true; break;
    }
  }
  const std::string too_wide = "a width or precision above " + std::to_string(kMostDigits);
  if (!ReadBound(text, at, p.width)) return too_wide;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!ReadBound(text, at, p.precision)) return too_wide;
  }
  const std::string_view rest = std::string_view(text).substr(start);
  if (at == text.size()) return Quoted(rest) + " at the end lacks its conversion";
  const std::string written = Quoted(rest.substr(0, at + 1 - start));
  if (IsOneOf(text[at], "hljztLq")) return "a length modifier in " + written;
  if (text[at] == '*') return "a width or precision given by '*' in " + written;
  if (!IsOneOf(text[at], "diuoxX"))
    return written + ", which is not a conversion of a whole number";
  p.conversion = text[at++];
  return "";
}

// The digits of `value` in the conversion's base.
std::string Digits(uint64_t value, char conversion) {
  const unsigned base = conversion == 'o'                          ? 8u
                        : (conversion == 'x' || conversion == 'X') ? 16u
                                                                   : 10u;
  const char* symbols = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), symbols[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

}  // namespace

std::string ReadFramePattern(const std::string& text, FramePattern& pattern) {
  FramePattern p;
  bool converted = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string& literal = converted ? p.suffix : p.prefix;
    if (text[at] != '%') {
      literal += text[at++];
    } else if (at + 1 < text.size() && text[at + 1] == '%') {
      literal += '%';
      at += 2;
    } else if (converted) {
      return "a second conversion";
    } else {
      const std::string error = ReadConversion(text, at, p);
      if (!error.empty()) return error;
      converted = true;
    }
  }
  if (!converted) return "no conversion";
  pattern = p;
  return "";
}

std::string FrameName(const FramePattern& p, int64_t frame) {
  // The bounds ReadFramePattern keeps, which keep a name within what a file system takes.
  SERIES_CHECK(0 <= p.width && p.width <= kMostDigits);
  SERIES_CHECK(-1 <= p.precision && p.precision <= kMostDigits);
  const uint64_t value = frame < 0 ? 0 : static_cast<uint64_t>(frame);
  // As printf: a precision of 0 prints no digit for 0, and '#' with 'o' makes the first digit 0.
  std::string digits = p.precision == 0 && value == 0 ? "" : Digits(value, p.conversion);
  if (p.precision > 0 && digits.size() < static_cast<std::size_t>(p.precision)) {
    digits.insert(0, static_cast<std::size_t>(p.precision) - digits.size(), '0');
  }
  std::string lead;
  const bool is_signed = p.conversion == 'd' || p.conversion == 'i';
  if (is_signed && p.plus) {
    lead = "+";
  } else if (is_signed && p.space) {
    lead = " ";
  }
  if (p.alternate && p.conversion == 'o' && (digits.empty() || digits[0] != '0')) {
    digits.insert(digits.begin(), '0');
  }
  if (p.alternate && value != 0 && (p.conversion == 'x' || p.conversion == 'X')) {
    lead = p.conversion == 'x' ? "0x" : "0X";
  }
  const std::size_t length = lead.size() + digits.size();
  const std::size_t width = static_cast<std::size_t>(p.width);
  std::string number;
  if (length >= width) {
    number = lead + digits;
  } else if (p.left) {
    number = lead + digits + std::string(width - length, ' ');
  } else if (p.zero && p.precision < 0) {
    number = lead + std::string(width - length, '0') + digits;
  } else {
    number = std::string(width - length, ' ') + lead + digits;
  }
  return p.prefix + number + p.suffix;
}
