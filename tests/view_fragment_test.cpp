// A view written as the page's address fragment, read back: every setting by its chunk's name and
// value form, the page's two words, and each fault with the reader's own words.
#include "settings/view_fragment.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "settings/settings_text.h"

namespace {

// The pieces a fragment is made of: the settings as --print-settings writes them, '&' between.
std::string Fragment(const std::vector<SettingText>& text) {
  std::string fragment;
  for (const SettingText& t : text) {
    if (!fragment.empty()) fragment += '&';
    fragment += t.name + "=" + t.value;
  }
  return fragment;
}

TEST(ViewFragmentTest, ReadsTheSettingsItNamesAndLeavesTheRest) {
  ViewFragment view;
  ASSERT_EQ(ReadViewFragment("x=-0.7,0.1&terms=100&levels=7&center=0.3,0", view), "");
  const Settings& s = view.request.settings;
  EXPECT_EQ(s.x, std::complex<double>(-0.7, 0.1));
  EXPECT_EQ(s.M, 100);
  EXPECT_EQ(s.levels, 7);
  EXPECT_EQ(s.centre, std::complex<double>(0.3, 0.0));
  EXPECT_EQ(s.half_size, START_SETTINGS.half_size);
  EXPECT_EQ(s.part, START_SETTINGS.part);
  EXPECT_EQ(s.bands, START_SETTINGS.bands);
  EXPECT_FALSE(view.exact || view.keypad);

  // Over a view already changed, the fragment changes only what it names.
  ASSERT_EQ(ReadViewFragment("part=arg", view), "");
  EXPECT_EQ(view.request.settings.part, Part::kArg);
  EXPECT_EQ(view.request.settings.M, 100);

  // A plus stays a plus: form decoding would make "1e 2" of it.
  ASSERT_EQ(ReadViewFragment("x=1e+2,-1e+1", view), "");
  EXPECT_EQ(view.request.settings.x, std::complex<double>(100.0, -10.0));
}

// Every chunk of a picture, as its reverse writes them, comes back to the last bit.
TEST(ViewFragmentTest, AllOfAPicturesSettingsComeBackExactly) {
  PictureRequest request;
  request.settings.x = {-0.1234567890123456789, 1e-300};
  request.settings.velocity = {0.01, -0.0};
  request.settings.M = 777;
  request.settings.levels = 3;
  request.settings.bands = false;
  request.settings.reflect = false;
  request.settings.half_size = 0.3;
  request.settings.centre = {0.62, -0.78};
  request.settings.part = Part::kAbs;
  request.size = 1000;
  request.marker = true;
  request.palette = Palette::kViridis;
  std::vector<SettingText> text = SettingsText(request);
  text.push_back(RadiusText(1.046));
  ViewFragment view;
  ASSERT_EQ(ReadViewFragment(Fragment(text), view), "");
  EXPECT_EQ(view.request, request);
  EXPECT_TRUE(std::signbit(view.request.settings.velocity.imag()));
}

TEST(ViewFragmentTest, ThePagesWordsAndEmptyPieces) {
  struct Case {
    std::string fragment;
    bool exact;
    bool keypad;
    int terms;
  };
  const std::vector<Case> cases = {
      {"", false, false, START_SETTINGS.M},     {"&", false, false, START_SETTINGS.M},
      {"exact", true, false, START_SETTINGS.M}, {"keypad", false, true, START_SETTINGS.M},
      {"keypad&terms=9&exact&", true, true, 9}, {"&&terms=12", false, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    ViewFragment view;
    ASSERT_EQ(ReadViewFragment(c.fragment, view), "");
    EXPECT_EQ(view.exact, c.exact);
    EXPECT_EQ(view.keypad, c.keypad);
    EXPECT_EQ(view.request.settings.M, c.terms);
  }
}

// A fault leaves the view as it was, and says what is wrong in the words of the settings' reader.
TEST(ViewFragmentTest, AFaultIsNamedAndChangesNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"terms=0", "setting terms: cannot use '0': expected a whole number from 1 to 29999"},
      {"x=-0.7,0.1&terms=100&x=1,0", "setting x appears twice"},
      // A complex setting in none of the forms --x takes; a broken percent escape.
      {"x=1+2j",
       "setting x: cannot use '1+2j': expected a complex number: RE, RE,IM, RE+IMi, RE-IMi, "
       "RE+-IMi or IMi (i and -i too), each part a finite number"},
      {"center=0.3%2", "'center=0.3%2' has a '%' that is not followed by two hexadecimal digits"},
      {"terms=%zz", "'terms=%zz' has a '%' that is not followed by two hexadecimal digits"},
      // Percent-decoded, not form-decoded: a plus is a plus.
      {"terms=1%2B2", "setting terms: cannot use '1+2': expected a whole number from 1 to 29999"},
      {"zoom=2", "'zoom=2' is not a setting, exact or keypad"},
      {"terms=7&explore", "'explore' is not a setting, exact or keypad"},
      {"Exact", "'Exact' is not a setting, exact or keypad"},
      {"=5", "'=5' is not a setting, exact or keypad"},
      {"center=1.797e308,0&half-size=1e305",
       "settings center and half-size: the square's edges, centre +- half-size, must be finite"},
  };
  for (const auto& [fragment, complaint] : cases) {
    SCOPED_TRACE(fragment);
    ViewFragment view;
    view.request.settings.M = 400;
    view.keypad = true;
    EXPECT_EQ(ReadViewFragment(fragment, view), complaint);
    EXPECT_EQ(view.request.settings.M, 400);
    EXPECT_EQ(view.request.settings.x, START_SETTINGS.x);
    EXPECT_TRUE(view.keypad);
    EXPECT_FALSE(view.exact);
  }
}

TEST(ViewFragmentTest, TheViewsSettingsThatDifferFromTheStart) {
  const struct {
    Settings settings;
    std::string fragment;
  } cases[] = {
      {START_SETTINGS, ""},
      {{.x = {-0.7, 0.1}, .M = 100, .levels = 7, .centre = {0.3, 0}},
       "x=-0.69999999999999996,0.10000000000000001&terms=100&levels=7&center=0.29999999999999999,"
       "0"},
      {{.velocity = {0.01, 0}, .bands = false, .border = false, .reflect = false},
       "velocity=0.01,0&bands=0&border=0&reflect=0"},
      {{.half_size = 1e100, .part = Part::kIm}, "half-size=1e+100&part=im"},
      // The sign of a zero is the view's too.
      {{.x = {-1, -0.0}}, "x=-1,-0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteViewFragment(c.settings), c.fragment);
    // Read back over the start, every setting as the view had it, bit for bit.
    ViewFragment read;
    EXPECT_EQ(ReadViewFragment(c.fragment, read), "");
    EXPECT_EQ(WriteViewFragment(read.request.settings), c.fragment);
    EXPECT_TRUE(read.request.settings == c.settings);
  }
}

// The page's switch between the modes keeps every other piece, read or not, in its order.
TEST(ViewFragmentTest, TheWordExactPutInOrTakenOut) {
  const struct {
    const char* fragment;
    const char* without;
    const char* with;
  } cases[] = {
      {"", "", "exact"},
      {"exact", "", "exact"},
      {"terms=7&exact&keypad", "terms=7&keypad", "terms=7&keypad&exact"},
      {"&&x=1,0&&", "x=1,0", "x=1,0&exact"},
      {"exact&exact&zoom=2", "zoom=2", "zoom=2&exact"},
      {"x=-0.5+0.5i&terms=0", "x=-0.5+0.5i&terms=0", "x=-0.5+0.5i&terms=0&exact"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FragmentWithExact(c.fragment, false), c.without) << c.fragment;
    EXPECT_EQ(FragmentWithExact(c.fragment, true), c.with) << c.fragment;
    ViewFragment view;
    EXPECT_EQ(ReadViewFragment(FragmentWithExact(c.fragment, true), view).empty(),
              ReadViewFragment(c.fragment, view).empty())
        << c.fragment;
  }
}

// A link as people share it: whole or its fragment alone, escaped by the way, its complex
// numbers in any form the command line takes.
TEST(ViewFragmentTest, LinksAndFragmentsInEveryForm) {
  const struct {
    const char* link;
    std::complex<double> x;
    std::complex<double> centre;
    int terms;
  } cases[] = {
      {"x=-0.7,0.1&terms=100", {-0.7, 0.1}, {0.0, 0.0}, 100},
      {"#x=-0.7,0.1&terms=100", {-0.7, 0.1}, {0.0, 0.0}, 100},
      {"https://example.test/series/#x=-0.7,0.1&terms=100", {-0.7, 0.1}, {0.0, 0.0}, 100},
      {"https://example.test/series/?a=b#x=-0.7,0.1", {-0.7, 0.1}, {0.0, 0.0}, 50},
      {"https://example.test/series/", START_SETTINGS.x, {0.0, 0.0}, 50},
      {"x=-0.7+0.1i&center=0.3-0.2i", {-0.7, 0.1}, {0.3, -0.2}, 50},
      {"x=0.2i&center=-i", {0.0, 0.2}, {0.0, -1.0}, 50},
      {"x=-0.7%2C0.1&%74erms=7", {-0.7, 0.1}, {0.0, 0.0}, 7},
      {"x=-0.7%2c0.1", {-0.7, 0.1}, {0.0, 0.0}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ViewFragment view;
    ASSERT_EQ(ReadViewFragment(FragmentOfLink(c.link), view), "");
    EXPECT_EQ(view.request.settings.x, c.x);
    EXPECT_EQ(view.request.settings.centre, c.centre);
    EXPECT_EQ(view.request.settings.M, c.terms);
  }
}

}  // namespace
