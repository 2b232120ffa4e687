#include "settings/view_fragment.h"

#include <vector>

#include "settings/settings_text.h"
#include "settings/values.h"

namespace {

// The next piece of `rest`, up to its first '&', which `rest` then begins after.
std::string_view NextPiece(std::string_view& rest) {
  const std::size_t end = rest.find('&');
  const std::string_view piece = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return piece;
}

}  // namespace

std::string ReadViewFragment(std::string_view fragment, ViewFragment& view) {
  ViewFragment read = view;
  std::vector<std::string> seen;
  while (!fragment.empty()) {
    const std::string_view piece = NextPiece(fragment);
    if (piece.empty()) continue;
    if (piece == "exact" || piece == "keypad") {
      (piece == "exact" ? read.exact : read.keypad) = true;
      continue;
    }
    const std::size_t equals = piece.find('=');
    bool known = false;
    if (equals != std::string_view::npos) {
      const SettingText text{std::string(piece.substr(0, equals)),
                             std::string(piece.substr(equals + 1))};
      const std::string wanted = ReadSettingText(text, read.request, known);
      if (!wanted.empty()) return wanted;
      for (const std::string& name : seen) {
        if (name == text.name) return "setting " + name + " appears twice";
      }
      seen.push_back(text.name);
    }
    if (!known) return QuotedValue(std::string(piece)) + " is not a setting, exact or keypad";
  }
  const std::string square = SquareComplaint(read.request.settings);
  if (!square.empty()) return square;
  view = read;
  return "";
}

std::string WriteViewFragment(const Settings& s) {
  const std::vector<SettingText> view = SettingsText(PictureRequest{s});
  const std::vector<SettingText> start = SettingsText(PictureRequest{});
  std::string fragment;
  for (std::size_t k = 0; k < view.size(); ++k) {
    if (!IsViewSetting(view[k].name) || view[k] == start[k]) continue;
    if (!fragment.empty()) fragment += '&';
    fragment += view[k].name;
    fragment += '=';
    fragment += view[k].value;
  }
  return fragment;
}

std::string FragmentWithExact(std::string_view fragment, bool exact) {
  std::string out;
  while (!fragment.empty()) {
    const std::string_view piece = NextPiece(fragment);
    if (piece.empty() || piece == "exact") continue;
    if (!out.empty()) out += '&';
    out += piece;
  }
  if (exact) out += out.empty() ? "exact" : "&exact";
  return out;
}
