// Frame names from an output pattern: the same text printf makes of the pattern, for every kind
// of pattern that is taken, and a reason for every kind that is not.
#include "settings/frame_pattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// printf's own answer, from a pattern of this table (never from a user's text).
std::string Printed(const char* pattern, int frame) {
  char name[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(name, sizeof name, pattern, frame);
#pragma GCC diagnostic pop
  return name;
}

TEST(FramePatternTest, NamesAreWhatPrintfMakes) {
  const char* patterns[] = {
      "film/f%05d.png",
      "%d",
      "%i",
      "%u",
      "%o",
      "%x",
      "%X",
      "%%%d%%",
      "a%-6db",
      "%+d",
      "% d",
      "% +d",
      "%+5d",
      "%-+5d",
      "%#o",
      "%#x",
      "%#X",
      "%#5x",
      "%#08x",
      "%.0d",
      "%.d",
      "%.3u",
      "%08.3d",
      "%-08d",
      "%0-5d",
      "%#.0o",
      "%#.0x",
      "%5.0d",
      "%#.3o",
      "%255d",
      "%.255d",
      "%%d%d",
      "100%%/%d",
      "%+.0d",
      "% .0i",
  };
  const int frames[] = {0, 1, 7, 8, 15, 16, 255, 4096, 99999};
  for (const char* text : patterns) {
    FramePattern pattern;
    ASSERT_EQ(ReadFramePattern(text, pattern), "") << text;
    for (int frame : frames) {
      EXPECT_EQ(FrameName(pattern, frame), Printed(text, frame)) << text << " " << frame;
    }
  }
}

TEST(FramePatternTest, EveryOtherPatternIsRefusedWithItsReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "no conversion"},
      {"film.png", "no conversion"},
      {"100%%.png", "no conversion"},
      {"%d%d", "a second conversion"},
      {"f%05d-%i.png", "a second conversion"},
      {"%s", "'%s', which is not a conversion of a whole number"},
      {"f%5.2f.png", "'%5.2f', which is not a conversion of a whole number"},
      {"%c", "'%c', which is not a conversion of a whole number"},
      {"%n", "'%n', which is not a conversion of a whole number"},
      {"%p", "'%p', which is not a conversion of a whole number"},
      {"%5%", "'%5%', which is not a conversion of a whole number"},
      {"%ld", "a length modifier in '%l'"},
      {"%lld", "a length modifier in '%l'"},
      {"%hhd", "a length modifier in '%h'"},
      {"%zu", "a length modifier in '%z'"},
      {"%*d", "a width or precision given by '*' in '%*'"},
      {"%.*d", "a width or precision given by '*' in '%.*'"},
      {"%", "'%' at the end lacks its conversion"},
      {"f%", "'%' at the end lacks its conversion"},
      {"f%05", "'%05' at the end lacks its conversion"},
      {"%256d", "a width or precision above 255"},
      {"%.256d", "a width or precision above 255"},
      {"%99999999999999999999d", "a width or precision above 255"},
  };
  for (const auto& c : cases) {
    FramePattern pattern;
    pattern.prefix = "untouched";
    EXPECT_EQ(ReadFramePattern(c.text, pattern), c.reason) << c.text;
    EXPECT_EQ(pattern.prefix, "untouched") << c.text;
  }
}

// A byte that is not a flag, digit or letter ends the conversion as an unknown one, a NUL too.
TEST(FramePatternTest, ANulIsNoConversionLetter) {
  FramePattern pattern;
  EXPECT_NE(ReadFramePattern(std::string("%\0d", 3), pattern), "");
  EXPECT_NE(ReadFramePattern(std::string("%-\0", 3), pattern), "");
}

}  // namespace
