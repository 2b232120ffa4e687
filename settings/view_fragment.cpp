#include "settings/view_fragment.h"

#include <complex>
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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with each "%XX" decoded to its byte, as a link's sharing may escape a comma (%2C); a '+'
// stays a plus, which a complex number needs. False when a '%' is not followed by two
// hexadecimal digits.
bool PercentDecoded(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') {
      out += text[k];
      continue;
    }
    const int high = k + 2 < text.size() ? HexDigit(text[k + 1]) : -1;
    const int low = k + 2 < text.size() ? HexDigit(text[k + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    k += 2;
  }
  return true;
}

// The settings of a view that are complex numbers, which a fragment writes in any form --x
// takes, as a person types them: they reach the settings' reader as its pair.
bool IsComplexSetting(const std::string& name) {
  return name == "x" || name == "velocity" || name == "center";
}

}  // namespace

std::string_view FragmentOfLink(std::string_view link) {
  const std::size_t hash = link.find('#');
  if (hash != std::string_view::npos) return link.substr(hash + 1);
  // A whole link without a fragment is the start view's.
  const std::size_t scheme = link.find("://");
  if (scheme != std::string_view::npos && link.find_first_of("&=") > scheme) return {};
  return link;
}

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
      SettingText text;
      if (!PercentDecoded(piece.substr(0, equals), text.name) ||
          !PercentDecoded(piece.substr(equals + 1), text.value)) {
        return QuotedValue(std::string(piece)) +
               " has a '%' that is not followed by two hexadecimal digits";
      }
      if (IsComplexSetting(text.name)) {
        std::complex<double> z;
        const std::string wanted = ReadComplexValue(text.value, z);
        if (!wanted.empty()) {
          return "setting " + text.name + ": cannot use " + QuotedValue(text.value) + ": " + wanted;
        }
        text.value = PairText(z);
      }
      const std::string wanted = ReadSettingText(text, read.request, known);
      if (!wanted.empty()) return wanted;
      for (const std::string& name : seen) {
        if (name == text.name) return "setting " + name + " appears twice";
      }
      seen.push_back(text.name);
    }
    if (!known) return QuotedValue(std::string(piece)) + " is not a setting, exact or keypad";
  }
  const std::string square = SquareComplaint(read.request.settings, read.request.size);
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
