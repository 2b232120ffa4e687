/*
 * One table pairs each key name with its SDL symbol, and a linear scan of it serves both
 * directions, from text to symbols and from a symbol back to its name.
 */
#include "settings/key_names.h"

#include <SDL_keysym.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

struct KeyEntry {
  const char* name;
  int key;
};

// A name cannot contain a space, since ReadKeyNames splits there. A key added here must also be
// added to KEY_NAME_LIST, which is written out separately.
constexpr KeyEntry kKeyNames[] = {
    {"a", SDLK_a},         {"d", SDLK_d},      {"w", SDLK_w},           {"s", SDLK_s},
    {"0", SDLK_0},         {"9", SDLK_9},      {"[", SDLK_LEFTBRACKET}, {"]", SDLK_RIGHTBRACKET},
    {"-", SDLK_MINUS},     {"=", SDLK_EQUALS}, {"b", SDLK_b},           {"l", SDLK_l},
    {"q", SDLK_q},         {"Up", SDLK_UP},    {"Down", SDLK_DOWN},     {"Left", SDLK_LEFT},
    {"Right", SDLK_RIGHT}, {"Tab", SDLK_TAB},  {"c", SDLK_c},           {"k", SDLK_k},
};

}  // namespace

const char* const KEY_NAME_LIST = "a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k";

std::string ReadKeyNames(const std::string& text, std::vector<int>& keys) {
  // Gathered apart from `keys`, so that "a x d" can fail at x after a was read without changing
  // the caller's list.
  std::vector<int> read;
  std::size_t next = 0;
  while (next < text.size()) {
    if (text[next] == ' ') {
      ++next;
      continue;
    }
    // The last name has no space after it: find gives npos, which min cuts to the text's length.
    // In "Up q", Up spans 0 to 2 and q 3 to 4.
    const std::size_t end = std::min(text.find(' ', next), text.size());
    const std::string_view name = std::string_view(text).substr(next, end - next);
    const KeyEntry* found = nullptr;
    for (const KeyEntry& k : kKeyNames) {
      if (name == k.name) found = &k;
    }
    // `name` holds at least one character here, so a failure cannot be mistaken for the "" of
    // success.
    if (found == nullptr) return std::string(name);
    read.push_back(found->key);
    next = end;
  }
  // Replaces what `keys` held instead of appending, so blank text empties it.
  keys = std::move(read);
  return "";
}

bool IsExplorerKey(int key) {
  return key == SDLK_TAB || key == SDLK_c || key == SDLK_k;
}

const char* KeyName(int key) {
  for (const KeyEntry& k : kKeyNames) {
    if (k.key == key) return k.name;
  }
  return nullptr;
}
