// The names of the window's command keys, as series-render --keys takes them.
#pragma once

#include <string>
#include <vector>

// The names, space-separated, in the order of the key table and then explorer mode's: "a d w s 0 9
// [ ] - = b l q Up Down Left Right Tab c k". Escape, p, f and the keys without a command have no
// name.
extern const char* const KEY_NAME_LIST;

// Reads `text` as key names separated by runs of spaces (leading and trailing spaces allowed, so
// "" is no key at all) into SDL 1.2 key symbols, in order. Names are case-sensitive. Returns ""
// and fills `keys`, or returns the first name that is not one of KEY_NAME_LIST and leaves `keys`
// as it was.
std::string ReadKeyNames(const std::string& text, std::vector<int>& keys);

// Whether `key` is one of explorer mode's keys among the names, Tab, c and k, which the plain
// window has no command for: its --keys and its journals refuse them.
bool IsExplorerKey(int key);

// The name of SDL 1.2 key symbol `key` in KEY_NAME_LIST, or nullptr when it has none.
const char* KeyName(int key);
