#include "settings/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/check.h"
#include "picture/request.h"
#include "settings/key_names.h"
#include "settings/settings_text.h"
#include "settings/values.h"

const char* const JOURNAL_FIRST_LINE = "series-explorer journal 1";

namespace {

// JOURNAL_FIRST_LINE without its version number; ReadJournal uses it to tell a journal of another
// version from a text that is no journal.
constexpr const char* kJournalName = "series-explorer journal ";

// The inputs that are a word alone. Back and forward are words of their own, not key symbols:
// Backspace's symbol is both, Shift telling them apart.
struct NamedWord {
  InputKind kind;
  const char* name;
};

constexpr NamedWord kNamedWords[] = {
    {InputKind::kClose, "close"},
    {InputKind::kBack, "back"},
    {InputKind::kForward, "forward"},
    {InputKind::kHome, "home"},
};

struct MouseWord {
  InputKind kind;
  const char* name;
};

constexpr MouseWord kMouseWords[] = {
    {InputKind::kWheelIn, "wheel-in"},
    {InputKind::kWheelOut, "wheel-out"},
    {InputKind::kPressLeft, "press"},
    {InputKind::kMove, "move"},
    {InputKind::kReleaseLeft, "release"},
    {InputKind::kPick, "pick"},
    {InputKind::kResize, "resize"},
    {InputKind::kPressBox, "box"},
    {InputKind::kPan, "pan"},
};

// A whole number from 0 to `high` in plain decimal digits as the window writes it, without a
// leading zero, nothing else; false otherwise.
bool ReadCount(std::string_view text, long high, int& out) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// ReadCount's number, or its negative after a '-' ("-0" is not written, and not read).
bool ReadSignedCount(std::string_view text, long high, int& out) {
  const bool negative = text.starts_with('-');
  int value = 0;
  if (!ReadCount(negative ? text.substr(1) : text, high, value) || (negative && value == 0)) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// One word of a frame line into `input`; the complaint, or "".
std::string ReadInputWord(std::string_view word, Input& input) {
  for (const NamedWord& n : kNamedWords) {
    if (word != n.name) continue;
    input = {n.kind, 0, 0, 0};
    return "";
  }
  if (word.starts_with('#') && word.size() > 1) {
    if (!ReadCount(word.substr(1), MAX_INPUT_KEY, input.key)) {
      return "a key symbol is a whole number from 0 to " + std::to_string(MAX_INPUT_KEY);
    }
    input.kind = InputKind::kKey;
    return "";
  }
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) {
    std::vector<int> keys;
    if (!ReadKeyNames(std::string(word), keys).empty() || keys.size() != 1) {
      return "unknown input " + QuotedValue(std::string(word));
    }
    input = {InputKind::kKey, keys[0], 0, 0};
    return "";
  }
  const std::string_view name = word.substr(0, colon);
  for (const MouseWord& m : kMouseWords) {
    if (name != m.name) continue;
    const std::string_view place = word.substr(colon + 1);
    const std::size_t comma = place.find(',');
    Input read = {m.kind, 0, 0, 0};
    const std::string high = std::to_string(MAX_INPUT_COORDINATE);
    if (read.kind == InputKind::kPan) {
      if (comma == std::string_view::npos ||
          !ReadSignedCount(place.substr(0, comma), MAX_INPUT_COORDINATE, read.column) ||
          !ReadSignedCount(place.substr(comma + 1), MAX_INPUT_COORDINATE, read.row)) {
        return "input pan: expected DX,DY, whole numbers from -" + high + " to " + high;
      }
    } else if (comma == std::string_view::npos ||
               !ReadCount(place.substr(0, comma), MAX_INPUT_COORDINATE, read.column) ||
               !ReadCount(place.substr(comma + 1), MAX_INPUT_COORDINATE, read.row)) {
      return "input " + std::string(name) + ": expected COLUMN,ROW, whole numbers from 0 to " +
             high;
    }
    if (read.kind == InputKind::kResize &&
        (read.column < MIN_WINDOW_WIDTH || read.column > MAX_WINDOW_WIDTH ||
         read.row < MIN_WINDOW_HEIGHT || read.row > MAX_WINDOW_HEIGHT)) {
      return "input resize: expected WIDTH,HEIGHT, from " + std::to_string(MIN_WINDOW_WIDTH) +
             " to " + std::to_string(MAX_WINDOW_WIDTH) + " by " +
             std::to_string(MIN_WINDOW_HEIGHT) + " to " + std::to_string(MAX_WINDOW_HEIGHT);
    }
    input = read;
    return "";
  }
  return "unknown input " + QuotedValue(std::string(word));
}

// The words of `line` separated by single spaces; false when a word is empty (two spaces, or one
// at either end).
bool SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t next = 0;
  while (true) {
    const std::size_t space = line.find(' ', next);
    // After a space at the end of the line, next equals the line's size and this word is empty, so
    // the line is refused; an empty line fails the same way on the first pass. The words are views
    // into the text given to ReadJournal and own nothing.
    const std::string_view word =
        line.substr(next, space == std::string_view::npos ? std::string_view::npos : space - next);
    if (word.empty()) return false;
    words.push_back(word);
    if (space == std::string_view::npos) return true;
    next = space + 1;
  }
}

// The reading so far: where it is, and what it has read.
struct JournalReading {
  Journal journal;
  PictureRequest request;
  std::vector<SettingText> settings;
  bool keys_seen = false;
  bool explore_seen = false;
  bool window_seen = false;
  bool in_frames = false;
};

// A header line after the first: a setting, keys, drift, explore, or "frames".
std::string ReadHeaderLine(std::string_view line, JournalReading& r) {
  if (line == "frames") {
    PictureRequest read;
    const std::string error = ReadSettingsText(r.settings, read);
    if (!error.empty()) return error;
    r.journal.view.settings = read.settings;
    r.journal.view.palette = read.palette;
    r.in_frames = true;
    // The plain window refuses them, so none of its journals holds them.
    const std::vector<int>& keys = r.journal.view.keys;
    if (!r.journal.view.explore && std::any_of(keys.begin(), keys.end(), IsExplorerKey)) {
      return "keys: Tab, c and k need explore=1";
    }
    if (!r.journal.view.explore && read.palette != Palette::kWindow) {
      return "palette: " + std::string(PaletteText(read.palette)) + " needs explore=1";
    }
    return "";
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "expected NAME=VALUE or frames";
  const SettingText t = {std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))};
  StartView& j = r.journal.view;
  if (t.name == "keys" || t.name == "explore" || t.name == "drift") {
    const bool seen = t.name == "keys"      ? r.keys_seen
                      : t.name == "explore" ? r.explore_seen
                                            : j.drift_given;
    if (seen) return t.name + " appears twice";
  }
  if (t.name == "keys") {
    r.keys_seen = true;
    const std::string bad = ReadKeyNames(t.value, j.keys);
    if (bad.empty()) return "";
    return "keys: " + QuotedValue(bad) + " is not a key; expected names of " + KEY_NAME_LIST;
  }
  if (t.name == "window") {
    if (r.window_seen) return "window appears twice";
    r.window_seen = true;
    const std::string wanted = ReadWindowValue(t.value, j.window);
    return wanted.empty() ? "" : "window: cannot use " + QuotedValue(t.value) + ": " + wanted;
  }
  if (t.name == "explore") {
    r.explore_seen = true;
    const std::string wanted = ReadSwitchValue(t.value, j.explore);
    return wanted.empty() ? "" : "explore: cannot use " + QuotedValue(t.value) + ": " + wanted;
  }
  if (t.name == "drift") {
    j.drift_given = true;
    const std::string wanted = ReadPairValue(t.value, j.drift);
    return wanted.empty() ? "" : "drift: cannot use " + QuotedValue(t.value) + ": " + wanted;
  }
  bool known = false;
  const std::string error = ReadSettingText(t, r.request, known);
  if (!error.empty()) return error;
  if (!known) return "unknown setting " + QuotedValue(t.name);
  for (const SettingText& s : r.settings) {
    if (s.name == t.name) return "setting " + t.name + " appears twice";
  }
  r.settings.push_back(t);
  return "";
}

// The number of a frame line, after the last frame line's, or of the end line, which may also be
// the last frame line's own (`at_end`).
std::string ReadFrameNumber(std::string_view word, const Journal& j, bool at_end, int& frame) {
  if (!ReadCount(word, MAX_JOURNAL_FRAME, frame)) {
    return "a frame is a whole number from 0 to " + std::to_string(MAX_JOURNAL_FRAME) +
           ", a day of frames";
  }
  if (!j.frames.empty() &&
      (frame < j.frames.back().frame || (frame == j.frames.back().frame && !at_end))) {
    return "frame " + std::to_string(frame) + " does not follow frame " +
           std::to_string(j.frames.back().frame);
  }
  return "";
}

// A line after the header: a frame's inputs, or the end.
std::string ReadFrameLine(std::string_view line, JournalReading& r) {
  Journal& j = r.journal;
  if (j.ended) return "nothing may follow the end line";
  std::vector<std::string_view> words;
  if (!SplitWords(line, words)) return "expected words separated by single spaces";
  if (words[0] == "end") {
    if (words.size() != 2) return "expected end and the last frame";
    int frame = 0;
    const std::string error = ReadFrameNumber(words[1], j, true, frame);
    if (!error.empty()) return error;
    j.last = frame;
    j.ended = true;
    return "";
  }
  if (words.size() < 2) return "expected a frame and its inputs";
  JournalFrame f;
  std::string error = ReadFrameNumber(words[0], j, false, f.frame);
  if (!error.empty()) return error;
  for (std::size_t k = 1; k < words.size(); ++k) {
    Input input;
    error = ReadInputWord(words[k], input);
    if (!error.empty()) return error;
    f.inputs.push_back(input);
  }
  j.last = f.frame;
  j.frames.push_back(std::move(f));
  return "";
}

std::string Complaint(std::size_t number, const std::string& error, std::string_view line) {
  return "line " + std::to_string(number) + ": " + error + ": " + QuotedValue(std::string(line));
}

}  // namespace

int JournalWord(const Input& input, char* out) {
  // The reader takes no word beyond them: a journal must read back as it was written.
  SERIES_CHECK(InputInBounds(input));
  if (input.kind == InputKind::kKey) {
    const char* name = KeyName(input.key);
    if (name != nullptr) return std::snprintf(out, JOURNAL_WORD_SIZE, "%s", name);
    return std::snprintf(out, JOURNAL_WORD_SIZE, "#%d", input.key);
  }
  for (const NamedWord& n : kNamedWords) {
    if (n.kind == input.kind) return std::snprintf(out, JOURNAL_WORD_SIZE, "%s", n.name);
  }
  const char* name = "";
  for (const MouseWord& m : kMouseWords) {
    if (m.kind == input.kind) name = m.name;
  }
  return std::snprintf(out, JOURNAL_WORD_SIZE, "%s:%d,%d", name, input.column, input.row);
}

std::string JournalHeader(const StartView& view) {
  std::string text = std::string(JOURNAL_FIRST_LINE) + "\n";
  // The palette line is the start view's colour map in explorer mode, and the window's otherwise.
  const PictureRequest request = {view.settings, GRID_SIZE, true,
                                  view.explore ? view.palette : Palette::kWindow};
  text += SettingsLines(SettingsText(request));
  text += "keys=";
  for (std::size_t k = 0; k < view.keys.size(); ++k) {
    const char* name = KeyName(view.keys[k]);
    // Appended piece by piece, as g++ 12 at -O3 takes a literal plus a temporary string for an
    // overlapping copy (-Wrestrict).
    if (k > 0) text += ' ';
    if (name != nullptr) text += name;
  }
  text += "\n";
  if (view.drift_given) text += "drift=" + PairText(view.drift) + "\n";
  text += std::string("explore=") + (view.explore ? "1" : "0") + "\n";
  // The window's size at start, which only explorer mode's window lets change.
  if (view.explore) text += "window=" + DimensionsText(view.window) + "\n";
  return text + "frames\n";
}

std::string ReadJournal(const std::string& text, Journal& out) {
  JournalReading r;
  const std::string_view all(text);
  std::size_t begin = 0;
  std::size_t number = 0;
  while (true) {
    const std::size_t newline = all.find('\n', begin);
    // A line without its newline is one the window was writing when it was stopped.
    if (newline == std::string_view::npos) break;
    const std::string_view line = all.substr(begin, newline - begin);
    begin = newline + 1;
    ++number;
    std::string error;
    if (number == 1) {
      if (line != JOURNAL_FIRST_LINE) {
        // "series-explorer journal 2" matches the name but not the whole first line, and so gets
        // the complaint about the version.
        error = line.starts_with(kJournalName) ? "not a journal of a version this program reads"
                                               : "not a journal of series-explorer";
      }
    } else if (!r.in_frames) {
      error = ReadHeaderLine(line, r);
    } else {
      error = ReadFrameLine(line, r);
    }
    if (!error.empty()) return Complaint(number, error, line);
  }
  if (number == 0) return "not a journal of series-explorer: it holds no whole line";
  // A text cut off within its header is refused, since the settings are taken over only at the
  // frames line. One cut off later is accepted, with ended left false.
  if (!r.in_frames) return "the journal ends before its frames line";
  out = std::move(r.journal);
  return "";
}
