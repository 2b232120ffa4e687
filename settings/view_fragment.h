// A view as the fragment of the page's address: the settings of a picture's chunks by their names
// and in their value forms, as --print-settings writes them, "name=value" pieces joined by '&'
// ("x=-0.7,0.1&terms=100&levels=7&center=0.3,0"), and two words of the page's own.
#pragma once

#include <string>
#include <string_view>

#include "picture/request.h"

struct ViewFragment {
  PictureRequest request;  // the view, its settings within the bounds of settings/values.h
  bool exact = false;      // "exact": the window without explorer mode
  bool keypad = false;     // "keypad": the page shows its on-screen keys
};

// The view's part of a link: what follows its '#' ("https://host/#x=1,0" or "#x=1,0"), nothing
// for a whole link without one (the start view), or the text itself when it is a fragment alone.
std::string_view FragmentOfLink(std::string_view link);

// Reads `fragment`, the text after the '#' as it stands, its names and values percent-decoded
// ("%2C" is a comma) but not form-decoded (a '+' is a plus). Each piece is "exact", "keypad" or
// a setting read as ReadSettingText reads a chunk, x, velocity and center in any form --x takes
// ("x=-0.7+0.1i"); a setting left out keeps its value in `view`, and empty pieces (a trailing '&')
// are nothing. Returns "" and applies the fragment to `view`, or the complaint ("setting terms:
// cannot use '0': expected ...", "setting x appears twice", "'zoom=2' is not a setting, exact or
// keypad", or the square's, whose edges must stay finite) and leaves `view` as it was.
std::string ReadViewFragment(std::string_view fragment, ViewFragment& view);

// The window's view of `s` as a fragment, which ReadViewFragment reads back: "name=value" for each
// setting of the view (IsViewSetting) whose text differs from that of the start settings, in
// SettingsText's order and forms, joined by '&' ("x=-0.5,0.5&terms=100"); "" for the start view.
// The values need no escaping in an address: digits, letters, '.', ',', '-' and '+'.
std::string WriteViewFragment(const Settings& s);

// `fragment` with the word "exact" in it or not, its other pieces as they stand and in their
// order, read or not, and its empty pieces dropped: the page's switch between explorer mode and
// the exact window, which keeps the view.
std::string FragmentWithExact(std::string_view fragment, bool exact);
