// The output pattern of a film: a file name with one printf-style integer conversion, such as
// "film/f%05d.png", that each frame's number is written into.
#pragma once

#include <cstdint>
#include <string>

// A pattern taken apart. The conversion is printf's for a non-negative int, built here from its
// parts and never by handing the user's text to printf.
struct FramePattern {
  std::string prefix;  // the text before the conversion, "%%" already made "%"
  std::string suffix;  // the text after it, likewise
  bool left = false;   // flag '-': padded with spaces on the right
  bool zero = false;   // flag '0': padded with zeros on the left (ignored with '-' or a precision)
  bool plus = false;   // flag '+': a '+' before the number
  bool space = false;  // flag ' ': a space before the number, unless '+'
  bool alternate = false;  // flag '#': "0" before octal digits, "0x" or "0X" before hex ones
  int width = 0;           // the least length of the converted number, 0..kMostDigits
  int precision = -1;      // the least number of digits, 0..kMostDigits, or -1 when not given
  char conversion = 'd';   // one of d i u o x X
};

// Bound of a width or precision: a name is at most 255 bytes on the usual file systems.
constexpr int kMostDigits = 255;

// Reads `text` as a pattern: any text in which "%%" stands for '%' and exactly one other '%'
// begins a conversion: flags from "-0+ #", an optional width, an optional precision ('.' and
// digits, "." alone meaning 0) and one of d, i, u, o, x, X. Widths and precisions given by '*',
// length modifiers (h, l, ...) and every other conversion are refused. Returns "" and fills
// `pattern`, or says what is wrong.
std::string ReadFramePattern(const std::string& text, FramePattern& pattern);

// The name of frame `frame` (>= 0): what snprintf would make of the pattern's text and `frame`.
std::string FrameName(const FramePattern& pattern, int64_t frame);
