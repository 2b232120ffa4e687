#include "settings/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "base/check.h"
#include "settings/journal.h"
#include "settings/key_names.h"
#include "settings/png_settings.h"
#include "settings/values.h"
#include "settings/view_fragment.h"

namespace {

// `option` as the user wrote it: "--terms", an abbreviation such as "--te", or "-o".
std::string Refused(const std::string& option, const std::string& value,
                    const std::string& wanted) {
  return "option " + option + ": cannot use " + QuotedValue(value) + ": " + wanted;
}

// In the order the complaints name the options an abbreviation may stand for ("--fr" could be
// --frames, --frame or --from): the table below is in the order of --help.
enum OptionId {
  kX,
  kTerms,
  kLevels,
  kNoBands,
  kNoBorder,
  kNoReflect,
  kHalfSize,
  kCenter,
  kSize,
  kPart,
  kThreads,
  kWindowSize,
  kMarker,
  kPalette,
  kOutput,
  kHelp,
  kVersion,
  kKeys,
  kFrames,
  kFrame,
  kDrift,
  kFrom,
  kPrintSettings,
  kExplore,
  kView,
  kPrintCommand,
  kQuiet,
  kTimings,
  kJournal,
  kShard,
  kSkipExisting
};

struct OptionEntry {
  const char* name;   // the long name, without its dashes
  char letter;        // the single-dash form, or '\0' when there is none
  const char* value;  // what --help calls its value ("Z", "FILE"), or nullptr when it takes none
  OptionId id;
  bool window;    // series-explorer takes it: the view it starts at, help and version
  bool renderer;  // series-render takes it
  // Its lines of --help, '\n' between them, with the names of its numbers in braces (HelpValue); ""
  // for a second spelling, which the first one's lines name. A letter is named after them.
  const char* help;
  const char* window_help = nullptr;  // the window's own lines, where they differ
};

constexpr OptionEntry kOptions[] = {
    {"x", '\0', "Z", kX, true, true, "the parameter x, a complex number Z (default {X})"},
    {"terms", '\0', "M", kTerms, true, true, "number of terms, 1 to {MAX_TERMS} (default {M})"},
    {"levels", '\0', "L", kLevels, true, true,
     "number of colour bands, at least 2 (default {LEVELS})"},
    {"no-bands", '\0', nullptr, kNoBands, true, true, "a smooth ramp instead of bands"},
    {"no-border", '\0', nullptr, kNoBorder, true, true, "no darkened band borders"},
    {"no-reflect", '\0', nullptr, kNoReflect, true, true,
     "no reflection of far points into the disc of convergence"},
    {"half-size", '\0', "H", kHalfSize, true, true,
     "plot the square [c - H, c + H) on both axes (default {HALF_SIZE})"},
    {"center", '\0', "Z", kCenter, true, true,
     "the square's centre c: its real part on the columns, its\n"
     "imaginary part on the rows (default {CENTRE}); also --centre"},
    {"centre", '\0', "Z", kCenter, true, true, ""},
    {"size", '\0', "N|WxH", kSize, false, true,
     "an N x N picture of the same square, or W columns by H rows: the\n"
     "shorter side spans c +- H, the longer as far again as its cells\n"
     "reach; each side {MIN_GRID_SIZE} to {MAX_GRID_SIZE} (default {GRID_SIZE})"},
    {"part", '\0', "PART", kPart, true, true,
     "which part of P is ranked: re (default), im, abs (|P|) or arg\n"
     "(arg P, from -pi to pi: a phase portrait)"},
    {"threads", '\0', "K", kThreads, true, true,
     "compute on K threads, 1 to {MAX_THREADS} (default: one per processor);\n"
     "with --frames, K worker processes of one thread each",
     "with --explore: compute on K threads, 1 to {MAX_THREADS} (default:\n"
     "one per processor; the plain window computes on one)"},
    {"window", '\0', "WxH", kWindowSize, true, false,
     "with --explore: open a window of W by H pixels (default 600x400),\n"
     "the plot filling all but the panel's 200 columns; the window\n"
     "may then be resized, and f makes it full screen"},
    {"marker", '\0', nullptr, kMarker, false, true, "draw the parameter marker as the window does"},
    {"palette", '\0', "NAME", kPalette, true, true,
     "the colour map of the ranks: window (the window's, default),\n"
     "cyclic (its ends meet: for --part arg), viridis (perceptually\n"
     "uniform) or grey",
     "with --explore: the colour map of the ranks, window (default),\n"
     "cyclic (its ends meet: for --part arg), viridis (perceptually\n"
     "uniform) or grey; k cycles them"},
    {"timings", '\0', nullptr, kTimings, false, true,
     "with --frames, the timing lines of every frame, each naming it"},
    {"quiet", 'q', nullptr, kQuiet, false, true, "no timing lines and no progress bar"},
    {"keys", '\0', "NAMES", kKeys, true, true,
     "then press these keys as explorer mode would, one a frame, each\n"
     "frame drifting x first; the names, separated by spaces:\n"
     "{KEY_NAMES}",
     "press these keys first, one a frame, each frame drifting x\n"
     "first; the frame of the last is the first one shown. The\n"
     "names, separated by spaces (Tab, c and k with --explore):\n"
     "{KEY_NAMES}"},
    {"drift", '\0', "Z", kDrift, true, true,
     "the velocity of x once the keys are pressed, in place of theirs"},
    {"frames", '\0', "K", kFrames, false, true,
     "K pictures, 1 to {MOST_FRAMES}, of the drift that follows: frame f\n"
     "is what the window shows f frames later; --output is then a\n"
     "pattern with one integer conversion, such as film/f%05d.png;\n"
     "A-B makes frames A to B alone (A-B:S every S-th), each named by\n"
     "its number in the whole film, A <= B <= {MOST_FRAME}"},
    {"shard", '\0', "I/N", kShard, false, true,
     "with --frames: make the I-th (from 0) of N shares of the frames,\n"
     "so that N runs make each frame once; a share is a run of\n"
     "consecutive frames (every S-th of a range), one frame longer or\n"
     "shorter than the others, so that a killed run leaves one gap;\n"
     "'slurm' takes I and N from an array job's SLURM_ARRAY_TASK_*"},
    {"skip-existing", '\0', nullptr, kSkipExisting, false, true,
     "with --frames: keep every frame whose file is a whole PNG with\n"
     "that frame's settings in its chunks, and make the others"},
    {"from", '\0', "PICTURE", kFrom, true, true,
     "start from the settings kept in a PNG that series-render wrote\n"
     "(- for standard input); the other options then change them"},
    {"explore", '\0', nullptr, kExplore, true, false,
     "explorer mode: the wheel zooms about the pointer, a drag with the\n"
     "left button pans (begun with Shift, it zooms to the box it draws),\n"
     "a right click sets x, Tab cycles the part, c centres the square\n"
     "at 0, k cycles the colour map, p saves the view as a PNG,\n"
     "Backspace (Shift: forward) and Home go through the views, f is\n"
     "full screen and h shows every key"},
    {"view", '\0', "VIEW", kView, true, true,
     "the view of a link of the page, whole or its fragment alone:\n"
     "settings as --print-settings names them, joined by &, such as\n"
     "x=-0.7,0.1&terms=100&center=0.3,0 (exact and keypad mean nothing\n"
     "here)",
     "start at a view of a link of the page, whole or its fragment\n"
     "alone: settings as series-render --print-settings names them,\n"
     "joined by &: x=-0.7,0.1&terms=100&center=0.3,0 (exact: without\n"
     "--explore)"},
    {"journal", '\0', "FILE", kJournal, true, true,
     "replay a session the window wrote with --journal: the picture\n"
     "of its last frame, or of --frame N (from 0, the first shown),\n"
     "or with --frames K (or all) a film of its frames from N on",
     "write the session to FILE: the start, then each frame's keys\n"
     "and mouse actions, for series-render --journal to replay"},
    {"frame", '\0', "N", kFrame, false, true,
     "with --journal: the frame to picture, or the film's first"},
    {"print-settings", '\0', nullptr, kPrintSettings, false, true,
     "write the settings the run would use, name=value, and exit"},
    {"print-command", '\0', nullptr, kPrintCommand, false, true,
     "write a series-render command line that makes the same picture\n"
     "(or film) again, with the --output given, and exit"},
    {"output", 'o', "FILE", kOutput, false, true, "where to write the PNG; - for standard output"},
    {"help", 'h', nullptr, kHelp, true, true, "show this help and exit"},
    {"version", '\0', nullptr, kVersion, true, true, "show the version and exit"},
};

// The long name of option `id`, its first spelling.
const char* OptionName(OptionId id) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.id == id) return entry.name;
  }
  return "";
}

bool Takes(const OptionEntry& entry, Program program) {
  return program == Program::kWindow ? entry.window : entry.renderer;
}

// The program that takes an option `program` does not.
Program Other(Program program) {
  return program == Program::kWindow ? Program::kRenderer : Program::kWindow;
}

// An option of the other program's, in full or abbreviated: `found` holds what it may stand for,
// named beside an abbreviation ("--fra" (--frames or --frame)).
std::string BelongsElsewhere(const std::string& option,
                             const std::vector<const OptionEntry*>& found, Program program) {
  std::string names;
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (k > 0) names += k + 1 < found.size() ? ", " : " or ";
    names += std::string("--") + found[k]->name;
  }
  const bool abbreviated = option != names && option.size() != 2;
  return "option '" + option + "'" + (abbreviated ? " (" + names + ")" : "") + " belongs to " +
         ProgramName(Other(program)) + ", not to " + ProgramName(program);
}

// The options read so far, and how the last --center and --half-size were written, for the check
// of the square once every option is read.
struct Reading {
  Program program;
  ProgramOptions options;
  std::string centre_option;
  std::string centre_value;
  std::string half_size_option;
  std::string half_size_value;
  unsigned long given = 0;  // bit `id` set for each option given
};

// `wanted`, the complaint of a value reader (settings/values.h), as the option's complaint.
std::string Checked(const std::string& option, const std::string& value,
                    const std::string& wanted) {
  return wanted.empty() ? "" : Refused(option, value, wanted);
}

// A whole number from `low` to `high` as the other whole values are read.
bool ReadCountIn(std::string_view text, long low, long high, int& out) {
  return ReadWholeValue(std::string(text), low, high, out).empty();
}

// "A-B" or "A-B:S" of --frames into `o`; what is wanted, or "".
std::string ReadFrameRange(const std::string& value, ProgramOptions& o) {
  const std::string wanted = "expected K (1 to " + std::to_string(MOST_FILM_FRAMES) +
                             "), A-B or A-B:S (frames A to B, every S-th), with A <= B <= " +
                             std::to_string(MAX_JOURNAL_FRAME) + ", or all with --journal";
  const std::string_view text(value);
  const std::size_t dash = text.find('-');
  const std::size_t colon = text.find(':');
  int first = 0;
  int last = 0;
  int step = 1;
  if (!ReadCountIn(text.substr(0, dash), 0, MAX_JOURNAL_FRAME, first) ||
      !ReadCountIn(
          text.substr(dash + 1, colon == std::string_view::npos ? colon : colon - dash - 1), 0,
          MAX_JOURNAL_FRAME, last) ||
      (colon != std::string_view::npos &&
       !ReadCountIn(text.substr(colon + 1), 1, MAX_JOURNAL_FRAME, step)) ||
      first > last) {
    return wanted;
  }
  o.frames_range = true;
  o.frames_first = first;
  o.frames_step = step;
  const int count = (last - first) / step + 1;
  // The cap bounds what one run makes, which a shard may make smaller: it is checked once the
  // shard is known.
  o.frames = count;
  return "";
}

// "I/N" or "slurm" of --shard into `o`; what is wanted, or "".
std::string ReadShard(const std::string& value, ProgramOptions& o) {
  if (value == "slurm") {
    o.shard_from_slurm = true;
    o.shard_index = 0;
    o.shard_count = 1;
    return "";
  }
  const std::string wanted = "expected I/N, the I-th (from 0) of N shares, 0 <= I < N <= " +
                             std::to_string(MOST_FILM_FRAMES) + ", or slurm";
  const std::string_view text(value);
  const std::size_t slash = text.find('/');
  int index = 0;
  int count = 0;
  if (slash == std::string_view::npos ||
      !ReadCountIn(text.substr(slash + 1), 1, MOST_FILM_FRAMES, count) ||
      !ReadCountIn(text.substr(0, slash), 0, count - 1, index)) {
    return wanted;
  }
  o.shard_from_slurm = false;
  o.shard_index = index;
  o.shard_count = count;
  return "";
}

// Applies one recognised option, written as `option`; returns the complaint, or "" when its value
// is good.
std::string Apply(OptionId id, const std::string& option, const std::string& value,
                  Reading& reading) {
  ProgramOptions& o = reading.options;
  reading.given |= 1UL << id;
  switch (id) {
    case kX: return Checked(option, value, ReadComplexValue(value, o.view.settings.x));
    case kTerms: return Checked(option, value, ReadTermsValue(value, o.view.settings.M));
    case kLevels: return Checked(option, value, ReadLevelsValue(value, o.view.settings.levels));
    case kHalfSize:
      reading.half_size_option = option;
      reading.half_size_value = value;
      return Checked(option, value, ReadHalfSizeValue(value, o.view.settings.half_size));
    case kCenter:
      reading.centre_option = option;
      reading.centre_value = value;
      return Checked(option, value, ReadComplexValue(value, o.view.settings.centre));
    case kSize: return Checked(option, value, ReadSizeValue(value, o.size));
    case kPart: return Checked(option, value, ReadPartValue(value, o.view.settings.part));
    case kThreads: return Checked(option, value, ReadWholeValue(value, 1, MAX_THREADS, o.threads));
    case kWindowSize: return Checked(option, value, ReadWindowValue(value, o.view.window));
    case kOutput:
      if (value.empty())
        return Refused(option, value, "expected a file name, or - for standard output");
      o.output = value;
      break;
    case kNoBands: o.view.settings.bands = false; break;
    case kNoBorder: o.view.settings.border = false; break;
    case kNoReflect: o.view.settings.reflect = false; break;
    case kMarker: o.marker = true; break;
    case kPalette: return Checked(option, value, ReadPaletteValue(value, o.palette));
    case kHelp: o.help = true; break;
    case kVersion: o.version = true; break;
    case kKeys: {
      const std::string bad = ReadKeyNames(value, o.view.keys);
      if (!bad.empty()) {
        return Refused(
            option, value,
            QuotedValue(bad) +
                " is not a key; expected key names separated by spaces: " + KEY_NAME_LIST);
      }
      break;
    }
    case kFrames: {
      // "all" is the whole of a journal's session; refused without --journal once all is read.
      o.all_frames = value == "all";
      o.frames_range = false;
      o.frames_first = 0;
      o.frames_step = 1;
      if (o.all_frames) {
        o.frames = MOST_FILM_FRAMES;
        break;
      }
      if (value.find('-') == std::string::npos) {
        return Checked(option, value, ReadWholeValue(value, 1, MOST_FILM_FRAMES, o.frames));
      }
      const std::string wanted = ReadFrameRange(value, o);
      return wanted.empty() ? "" : Refused(option, value, wanted);
    }
    case kShard: {
      const std::string wanted = ReadShard(value, o);
      return wanted.empty() ? "" : Refused(option, value, wanted);
    }
    case kSkipExisting: o.skip_existing = true; break;
    case kDrift:
      o.view.drift_given = true;
      return Checked(option, value, ReadComplexValue(value, o.view.drift));
    case kFrom:
      if (value.empty())
        return Refused(option, value, "expected a file name, or - for standard input");
      o.from = value;
      break;
    case kPrintSettings: o.print_settings = true; break;
    case kExplore: o.view.explore = true; break;
    case kPrintCommand: o.print_command = true; break;
    case kQuiet: o.quiet = true; break;
    case kTimings: o.timings = true; break;
    case kJournal:
      if (value.empty()) return Refused(option, value, "expected a file name");
      o.journal = value;
      break;
    case kFrame:
      return Checked(option, value, ReadWholeValue(value, 0, MAX_JOURNAL_FRAME, o.frame));
    case kView: {
      ViewFragment view;
      view.request.settings = o.view.settings;
      const std::string wanted = ReadViewFragment(FragmentOfLink(value), view);
      if (!wanted.empty()) return Refused(option, value, wanted);
      o.view.settings = view.request.settings;
      if (view.exact) o.view.explore = false;
      break;
    }
  }
  return "";
}

// The options of those `program` takes (with `own`) or of the others that `name` may stand for:
// the one it names in full, otherwise every one whose name it begins, in the order of OptionId. An
// empty name stands for none, although it begins them all.
std::vector<const OptionEntry*> Candidates(std::string_view name, Program program, bool own) {
  std::vector<const OptionEntry*> found;
  if (name.empty()) return found;
  for (const OptionEntry& entry : kOptions) {
    if (Takes(entry, program) != own) continue;
    const std::string_view full = entry.name;
    if (full == name) return {&entry};
    // Two spellings of one option ("--cent" of --center and --centre) are that option.
    const bool spelt_before = std::any_of(found.begin(), found.end(),
                                          [&](const OptionEntry* f) { return f->id == entry.id; });
    if (full.starts_with(name) && !spelt_before) found.push_back(&entry);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const OptionEntry* a, const OptionEntry* b) { return a->id < b->id; });
  return found;
}

std::string Ambiguous(const std::string& option, const std::vector<const OptionEntry*>& found) {
  std::string message = "option " + QuotedValue(option) + " is ambiguous: it could be ";
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (k > 0) message += k + 1 < found.size() ? ", " : " or ";
    message += std::string("--") + found[k]->name;
  }
  return message;
}

// One word that begins with "--" but is not "--" itself: "--name", "--name=value", or "--name"
// followed by its value as the next word, whatever that word looks like (so "--output --x" writes
// to a file named "--x"). `next` moves past a value taken from the next word.
std::string ReadLong(const std::string& word, int argc, char** argv, int& next, Reading& o) {
  const std::size_t equals = word.find('=');
  const std::string option = word.substr(0, equals);
  const std::string_view name = std::string_view(option).substr(2);
  const std::vector<const OptionEntry*> found = Candidates(name, o.program, true);
  if (found.empty()) {
    const std::vector<const OptionEntry*> other = Candidates(name, o.program, false);
    if (!other.empty()) return BelongsElsewhere(option, other, o.program);
    // "--=value" has no name to show on its own.
    return "unknown option " + QuotedValue(option == "--" ? word : option);
  }
  if (found.size() > 1) return Ambiguous(option, found);
  const OptionEntry& entry = *found[0];
  if (entry.value == nullptr) {
    if (equals != std::string::npos) return "option " + QuotedValue(option) + " takes no value";
    return Apply(entry.id, option, "", o);
  }
  if (equals != std::string::npos) return Apply(entry.id, option, word.substr(equals + 1), o);
  if (next >= argc) return "option " + QuotedValue(option) + " needs a value";
  return Apply(entry.id, option, argv[next++], o);
}

// One word of single-dash options, such as "-h", "-o FILE", "-oFILE" or the bundle "-hoFILE": the
// letters up to one that takes a value, which is the rest of the word or else the next word.
// Complaints name the letter at fault and, for a bundle, the word it came from.
std::string ReadLetters(const std::string& word, int argc, char** argv, int& next, Reading& o) {
  const std::string in = word.size() > 2 ? " in " + QuotedValue(word) : "";
  for (std::size_t k = 1; k < word.size(); ++k) {
    const unsigned char letter = static_cast<unsigned char>(word[k]);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& s : kOptions) {
      if (s.letter != '\0' && static_cast<unsigned char>(s.letter) == letter) entry = &s;
    }
    if (entry != nullptr && !Takes(*entry, o.program)) {
      return BelongsElsewhere(std::string("-") + static_cast<char>(letter), {entry}, o.program);
    }
    // A byte outside printable ASCII may be part of a longer character; the whole word is named
    // instead of a piece of one.
    if (entry == nullptr && (letter < 0x20 || letter > 0x7e)) {
      return "unknown option " + QuotedValue(word);
    }
    const std::string option = std::string("-") + static_cast<char>(letter);
    if (entry == nullptr) return "unknown option '" + option + "'" + in;
    if (entry->value == nullptr) {
      const std::string error = Apply(entry->id, option, "", o);
      if (!error.empty()) return error;
      continue;
    }
    if (k + 1 < word.size()) return Apply(entry->id, option, word.substr(k + 1), o);
    if (next >= argc) return "option '" + option + "'" + in + " needs a value";
    return Apply(entry->id, option, argv[next++], o);
  }
  return "";
}

// The complaint about a square whose edges are not all finite, or "": it names the --center given,
// or else the --half-size (the centre then comes from the start, --from's picture).
std::string CheckSquare(const Reading& reading) {
  if (IsFiniteSquare(ViewSquare(reading.options.view.settings, reading.options.size))) return "";
  // The half-size's shortest text that reads back as the same double, by printf's digits: the
  // browser build's C++ library has no floating-point to_chars.
  char half_size[32];
  const double h = reading.options.view.settings.half_size;
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(half_size, sizeof half_size, "%.*g", digits, h);
    if (std::strtod(half_size, nullptr) == h) break;
  }
  const bool centre_given = !reading.centre_option.empty();
  const GridSize size = reading.options.size;
  // A square whose edges are finite can still have a longer side that is not.
  const std::string longer = IsFiniteSquare(SquareOf(reading.options.view.settings))
                                 ? " times " + std::to_string(std::max(size.width, size.height)) +
                                       "/" + std::to_string(std::min(size.width, size.height)) +
                                       " on the longer side"
                                 : "";
  return Refused(centre_given ? reading.centre_option : reading.half_size_option,
                 centre_given ? reading.centre_value : reading.half_size_value,
                 std::string(longer.empty() ? "the square's" : "the view's") +
                     " edges, centre +- half-size " + half_size + longer + ", must be finite");
}

// The output as the frames need it: a pattern, read into o.pattern.
std::string CheckFramePattern(ProgramOptions& o) {
  const std::string wanted =
      "expected a file name with one integer conversion, such as "
      "film/f%05d.png";
  if (o.output == "-") return "option --output: cannot use '-' with --frames: " + wanted;
  const std::string error = ReadFramePattern(o.output, o.pattern);
  if (error.empty()) return "";
  return "option --output: cannot use " + QuotedValue(o.output) + " with --frames: " + error +
         "; " + wanted;
}

// The options of a film's share and its re-run mean nothing without its frames; a range names its
// first frame, which --frame would name again.
std::string CheckFilmOptions(const Reading& reading) {
  const ProgramOptions& o = reading.options;
  if (o.frames == 0) {
    if ((reading.given & (1UL << kShard)) != 0) return "option --shard needs --frames";
    if (o.skip_existing) return "option --skip-existing needs --frames";
  }
  if (o.frames_range && o.frame >= 0) {
    return "option --frame cannot be used with a range of --frames, which names its first frame";
  }
  // Without a shard taken from the environment the run's share is known now: the cap bounds it.
  if (!o.shard_from_slurm) {
    const long share = (static_cast<long>(o.frames) + o.shard_count - 1) / o.shard_count;
    if (share > MOST_FILM_FRAMES) {
      return "option --frames: " + std::to_string(o.frames) + " frames" +
             (o.shard_count > 1 ? " in " + std::to_string(o.shard_count) + " shares" : "") +
             " are more than the " + std::to_string(MOST_FILM_FRAMES) + " one run makes";
    }
  }
  return "";
}

// The renderer's options that a journal's replay takes and those it refuses: the journal gives the
// view and the session, so the options that would change them are refused beside it, and --frame
// and --frames all mean nothing without it.
std::string CheckJournalOptions(const Reading& reading) {
  const ProgramOptions& o = reading.options;
  if (o.journal.empty()) {
    if (o.frame >= 0) return "option --frame needs --journal";
    if (o.all_frames) return "option --frames: cannot use 'all' without --journal";
    return "";
  }
  constexpr OptionId kViewOptions[] = {
      kX,    kTerms,  kLevels, kNoBands, kNoBorder, kNoReflect,     kHalfSize, kCenter, kSize,
      kPart, kMarker, kKeys,   kDrift,   kFrom,     kPrintSettings, kView,     kPalette};
  for (const OptionId id : kViewOptions) {
    if ((reading.given & (1UL << id)) == 0) continue;
    return std::string("option --") + OptionName(id) +
           " cannot be used with --journal, which gives the view of every frame";
  }
  return "";
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv, const ProgramOptions& start, Program program) {
  Reading reading;
  reading.program = program;
  reading.options = start;
  std::string error;
  bool options_ended = false;
  int next = 1;
  while (next < argc && error.empty()) {
    const std::string word = argv[next++];
    if (!options_ended && word == "--") {
      options_ended = true;
    } else if (options_ended || word.size() < 2 || word[0] != '-') {
      error = "unexpected argument " + QuotedValue(word);
    } else if (word[1] == '-') {
      error = ReadLong(word, argc, argv, next, reading);
    } else {
      error = ReadLetters(word, argc, argv, next, reading);
    }
  }
  // Only a centre can push an edge past the largest double: the half-size alone stays below it.
  if (error.empty()) error = CheckSquare(reading);
  ProgramOptions& o = reading.options;
  if (program == Program::kWindow && error.empty() && !o.view.explore) {
    // The plain window is 600 by 400 pixels on one thread in its own colours, whatever else is
    // asked.
    for (const OptionId id : {kWindowSize, kThreads, kPalette}) {
      if ((reading.given & (1ul << id)) != 0) {
        error = std::string("option --") + OptionName(id) + " needs --explore";
        break;
      }
    }
    // Its keys have no command for these.
    if (error.empty() && std::any_of(o.view.keys.begin(), o.view.keys.end(), IsExplorerKey)) {
      error = "option --keys: Tab, c and k need --explore";
    }
  }
  // The colour map the start keys begin from: a --from picture's shows in its own but in the
  // plain window.
  o.view.palette = program == Program::kWindow && !o.view.explore ? Palette::kWindow : o.palette;
  if (program == Program::kRenderer) {
    if (error.empty() && !o.help && !o.version && !o.print_settings && !o.print_command &&
        o.output.empty()) {
      error = "option --output is required";
    }
    if (error.empty()) error = CheckJournalOptions(reading);
    if (error.empty()) error = CheckFilmOptions(reading);
    if (error.empty() && o.frames > 0 && !o.output.empty()) error = CheckFramePattern(o);
  }
  return {reading.options, error};
}

ParsedOptions ReadCommandLine(int argc, char** argv, Program program) {
  ParsedOptions parsed = ParseOptions(argc, argv, ProgramOptions{}, program);
  const ProgramOptions& o = parsed.options;
  // Help and version are answered without reading anything.
  if (!parsed.error.empty() || o.from.empty() || o.help || o.version) return parsed;
  // The picture's settings are the start; the options, read again over them, change them.
  PictureRequest kept;
  const std::string error = ReadPngSettings(parsed.options.from, kept);
  if (!error.empty()) {
    parsed.error = FromComplaint(parsed.options.from, error);
    parsed.from_failed = true;
    return parsed;
  }
  ProgramOptions start;
  start.view.settings = kept.settings;
  start.size = kept.size;
  start.marker = kept.marker;
  start.palette = kept.palette;
  return ParseOptions(argc, argv, start, program);
}

std::string ShellQuoted(const std::string& word) {
  // Letters and digits of ASCII alone, whatever the locale says of other bytes.
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
  };
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RenderCommand(const PictureRequest& request, const ProgramOptions& o) {
  SERIES_CHECK(RequestWithinBounds(request));
  const Settings& s = request.settings;
  std::vector<std::string> words = {
      "series-render",     "--x",      PairText(s.x),           "--terms",
      std::to_string(s.M), "--levels", std::to_string(s.levels)};
  if (!s.bands) words.push_back("--no-bands");
  if (!s.border) words.push_back("--no-border");
  if (!s.reflect) words.push_back("--no-reflect");
  words.insert(words.end(), {"--half-size", NumberText(s.half_size), "--center", PairText(s.centre),
                             "--size", SizeText(request.size), "--part", PartText(s.part)});
  if (request.marker) words.push_back("--marker");
  if (request.palette != Palette::kWindow) {
    words.insert(words.end(), {"--palette", PaletteText(request.palette)});
  }
  words.insert(words.end(), {"--drift", PairText(s.velocity)});
  if (o.frames > 0) words.insert(words.end(), {"--frames", std::to_string(o.frames)});
  if (!o.output.empty()) words.insert(words.end(), {"--output", o.output});
  std::string line;
  // Appended piece by piece, as g++ 12 at -O3 takes a literal plus a temporary string for an
  // overlapping copy (-Wrestrict).
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += ShellQuoted(word);
  }
  return line + "\n";
}

const char* ProgramName(Program program) {
  return program == Program::kWindow ? "series-explorer" : "series-render";
}

namespace {

// A number of the help text: "2", not "2.000000".
std::string Shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A number of the help text by its name in braces.
struct HelpValue {
  const char* name;
  std::string value;
};

// The option's lines of --help: its name and value in a column of 17, then `lines` with each
// value put in, the lines after the first indented as far, and its letter.
std::string HelpLines(const OptionEntry& entry, std::string lines,
                      std::span<const HelpValue> values) {
  for (const HelpValue& v : values) {
    const std::string name = v.name;
    for (std::size_t at = lines.find(name); at != std::string::npos;
         at = lines.find(name, at + v.value.size())) {
      lines.replace(at, name.size(), v.value);
    }
  }
  // A brace left over is a name Usage gives no value.
  SERIES_CHECK(lines.find('{') == std::string::npos);
  const std::string value = entry.value == nullptr ? "" : std::string(" ") + entry.value;
  if (entry.letter != '\0') lines += std::string(" (also -") + entry.letter + value + ")";
  constexpr std::size_t kColumn = 17;
  const std::string head = std::string("--") + entry.name + value;
  std::string text =
      "  " + head + std::string(head.size() < kColumn ? kColumn - head.size() : 1, ' ');
  for (const char c : lines)
    text += c == '\n' ? "\n" + std::string(kColumn + 2, ' ') : std::string(1, c);
  return text + "\n";
}

}  // namespace

std::string Usage(Program program) {
  const bool window = program == Program::kWindow;
  const Settings& start = START_SETTINGS;
  const std::string side = std::to_string(GRID_SIZE);
  std::string text;
  if (window) {
    text += "Usage: series-explorer [OPTION]...\n";
    text += "The series explorer's window, started at the view the options give: by default\n";
    text += "x = " + Shown(start.x.real()) + ", " + std::to_string(start.M) + " terms, " +
            std::to_string(start.levels) + " bands, Re P over [-" + Shown(start.half_size) + ", " +
            Shown(start.half_size) + ") on both axes.\n";
  } else {
    text += "Usage: series-render [OPTION]... --output FILE\n";
    text += "Writes the plot of the series explorer for the given settings as a PNG: by default\n";
    text += "the window's own " + side + "x" + side + " picture of Re P.\n";
  }
  text += "\n";
  const HelpValue values[] = {
      {"{X}", Shown(start.x.real())},
      {"{M}", std::to_string(start.M)},
      {"{MAX_TERMS}", std::to_string(MAX_TERMS)},
      {"{LEVELS}", std::to_string(start.levels)},
      {"{HALF_SIZE}", Shown(start.half_size)},
      {"{CENTRE}", Shown(start.centre.real())},
      {"{MIN_GRID_SIZE}", std::to_string(MIN_GRID_SIZE)},
      {"{MAX_GRID_SIZE}", std::to_string(MAX_GRID_SIZE)},
      {"{GRID_SIZE}", side},
      {"{MAX_THREADS}", std::to_string(MAX_THREADS)},
      {"{KEY_NAMES}", KEY_NAME_LIST},
      {"{MOST_FRAMES}", std::to_string(MOST_FILM_FRAMES)},
      {"{MOST_FRAME}", std::to_string(MAX_JOURNAL_FRAME)},
  };
  for (const OptionEntry& entry : kOptions) {
    if (!Takes(entry, program)) continue;
    const char* lines = window && entry.window_help != nullptr ? entry.window_help : entry.help;
    if (*lines != '\0') text += HelpLines(entry, lines, values);
  }
  text += "\n";
  text += "A complex number Z is written in one of the forms\n";
  text += std::string("  ") + COMPLEX_FORMS + ",\n";
  text += "each part a decimal number with an optional exponent: 1, -0.5,0.25, -0.5+0.25i (as\n";
  text += "the panel shows it), 1e-5-2e-3i, 0.2i. Each part is rounded once to the nearest\n";
  text += "double.\n";
  text += "\n";
  if (window) {
    text += "The keys of the window: a d w s move x, the arrows its drift, 0 9 the terms,\n";
    text += "[ ] the bands, - = zoom out and in about the centre, l b q the bands, borders and\n";
    text += "reflection, Escape quits. The options of series-render that make files (--size,\n";
    text += "--output, --frames, ...) are refused here.\n";
    return text;
  }
  text += "Every PNG keeps its settings in text chunks, as --print-settings writes them.\n";
  text += "The radius estimate goes to standard output as \"Radius : R\", unless the PNG does\n";
  text += "or frames are made; the timing of each stage of a picture goes to standard error\n";
  text += "(processor time, summed over the threads; for frames only with --timings), and on a\n";
  text += "terminal a progress bar while a picture or a film takes more than a second (the\n";
  text += "environment variable SERIES_RENDER_PROGRESS_AFTER, a number of seconds from 0 to\n";
  text += "86400, sets that wait).\n";
  text += "Before any work the picture's memory is checked against what the system has\n";
  text += "available (MemAvailable); the environment variable SERIES_RENDER_MEMORY_LIMIT, a\n";
  text += "number of bytes, lowers that limit. A picture that does not fit ends with status 1.\n";
  text += "A journal is read up to " + std::to_string(MOST_JOURNAL_BYTES >> 20) +
          " MiB, its frames numbered 0 to " + std::to_string(MAX_JOURNAL_FRAME) + " (a day of\n";
  text += "frames at 30 a second); --frames all makes at most " + std::to_string(MOST_FILM_FRAMES) +
          " of them and refuses a\n";
  text += "longer session.\n";
  text += "\n";
  text += "Exit status, for scripts and schedulers:\n";
  text += "  0   everything asked for was written\n";
  text += "  2   an option, a value or an input file that cannot be used: a run again fails\n";
  text += "      the same way\n";
  text += "  75  a failure that a run again may mend: a full disk or quota, a film's worker\n";
  text += "      ended from outside (with --skip-existing it makes only what is missing)\n";
  text += "  1   any other failure\n";
  text += "A film stopped by SIGINT, SIGTERM or SIGHUP ends by that signal.\n";
  return text;
}
