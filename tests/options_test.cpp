// The renderer's command line: what each way of writing an option sets, and what each mistake is
// called.
#include "settings/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <tuple>
#include <vector>

#include "settings/key_names.h"
#include "settings/values.h"

namespace {

// Parses `words` as the arguments after the program's name.
ParsedOptions Parse(const std::vector<std::string>& words, Program program = Program::kRenderer) {
  // Word 0 is the program's name, as in a real argv. The words of a test follow it, so
  // Parse({"-o", "f"}) hands over series-render, -o and f.
  std::vector<std::string> storage = {"series-render"};
  storage.insert(storage.end(), words.begin(), words.end());
  // The pointers lead into the strings of storage, which has its final size by now. Adding a word
  // after this point could move the strings and leave the pointers dangling, so the filling above
  // has to come first. data() gives writable characters, as the type char* asks.
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  // The C standard promises main a null pointer after the last argument, and code written for argv
  // may rely on it. The count passed on leaves it out: for two words storage has 3 entries and
  // argv has 4.
  argv.push_back(nullptr);
  // The start is a fresh ProgramOptions, so whatever the words leave alone keeps its default.
  // Tests that need another start call ParseOptions themselves. The words end with this function,
  // so the result must not refer to them.
  return ParseOptions(static_cast<int>(storage.size()), argv.data(), ProgramOptions{}, program);
}

// Puts each word in brackets, so that an empty word or one with spaces can still be told apart in
// a failure's trace: -o followed by an empty word reads [-o][].
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

// Checks each default by giving just --output, since the renderer reports an error when neither an
// output nor an option that does without one is named.
TEST(ParseOptionsTest, DefaultsAreTheWindowsStartSettings) {
  const ParsedOptions parsed = Parse({"--output", "plot.png"});
  // An empty error string means success. ASSERT leaves the test at once on a failure, so the
  // fields below are not compared after a refused command line; inside the loops further down it
  // ends the whole test, later rows included.
  ASSERT_EQ(parsed.error, "");
  const ProgramOptions& o = parsed.options;
  EXPECT_EQ(o.view.settings.x, std::complex<double>(-1.0, 0.0));
  EXPECT_EQ(o.view.settings.M, 50);
  EXPECT_EQ(o.view.settings.levels, 10);
  EXPECT_TRUE(o.view.settings.bands);
  EXPECT_TRUE(o.view.settings.border);
  EXPECT_TRUE(o.view.settings.reflect);
  EXPECT_EQ(o.view.settings.half_size, 2.0);
  EXPECT_EQ(o.view.settings.centre, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(o.size, 400);
  EXPECT_EQ(o.view.settings.part, Part::kRe);
  // Zero lies outside what --threads accepts, 1 to 1024, so it can only mean that the option was
  // not given.
  EXPECT_EQ(o.threads, 0);
  EXPECT_FALSE(o.marker);
  EXPECT_EQ(o.output, "plot.png");
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  EXPECT_TRUE(o.view.keys.empty());
  // A drift of 0,0 is a value a user may write, so the number alone cannot tell whether --drift
  // was there. This flag can.
  EXPECT_FALSE(o.view.drift_given);
  // As with the threads, 0 is below the smallest count --frames takes, which is 1, and so marks a
  // command line without the option.
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.from, "");
  EXPECT_FALSE(o.print_settings);
}

// The options of a picture's size, centre, part and threads, in each spelling.
TEST(ParseOptionsTest, SizeCentrePartAndThreads) {
  // Each row holds the words without an output, then the four values they must lead to. A row that
  // leaves an option out expects its default, such as 400 for the size or 0 for the threads. The
  // fourth row repeats --part and --size to show that the last one wins: re over abs, and 333 over
  // 17.
  const struct {
    std::vector<std::string> words;
    // A single number makes a square grid, so 2000 in a row is 2000 by 2000; a WxH size is written
    // out as GridSize with the width first.
    GridSize size;
    std::complex<double> centre;
    Part part;
    int threads;
  } cases[] = {
      {{"--size", "2000", "--center", "-0.3,0.6", "--part", "arg", "--threads", "3"},
       2000,
       {-0.3, 0.6},
       Part::kArg,
       3},
      {{"--size=16", "--center=1e-300,-5", "--part=im", "--threads=1"},
       16,
       {1e-300, -5.0},
       Part::kIm,
       1},
      {{"--si", "8192", "--c", "0,0", "--par", "abs", "--th", "1024"},
       8192,
       {0.0, 0.0},
       Part::kAbs,
       1024},
      {{"--part", "abs", "--part", "re", "--size", "17", "--size", "333"},
       333,
       {0.0, 0.0},
       Part::kRe,
       0},
      {{"--size", "1000x700"}, GridSize{1000, 700}, {0.0, 0.0}, Part::kRe, 0},
      {{"--size", "16x8192"}, GridSize{16, 8192}, {0.0, 0.0}, Part::kRe, 0},
      // The half-size may come after the centre; the square is checked once both are known.
      {{"--center", "1e308,0", "--half-size", "1e305"}, 400, {1e308, 0.0}, Part::kRe, 0},
      {{"--half-size", "1e-300", "--center", "-1.7976931348623157e308,1"},
       400,
       {-1.7976931348623157e308, 1.0},
       Part::kRe,
       0},
  };
  // The two rows with huge centres must pass because their edges are still finite. 1e308 plus
  // 1e305 is 1.001e308, below the largest double of about 1.798e308, and adding or taking away
  // 1e-300 at the largest double itself rounds back to the same number.
  for (const auto& c : cases) {
    // The table is const, so the row is copied before the output is added to it.
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"-o", "plot.png"});
    SCOPED_TRACE(Joined(words));
    const ParsedOptions parsed = Parse(words);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.size, c.size);
    // The comparison is exact, with no tolerance. The compiler's reading of the literal in the
    // table and the parser's reading of the text must both arrive at the same double.
    EXPECT_EQ(parsed.options.view.settings.centre, c.centre);
    EXPECT_EQ(parsed.options.view.settings.part, c.part);
    EXPECT_EQ(parsed.options.threads, c.threads);
  }
}

// Every option changed at once, in the spellings getopt_long accepts.
TEST(ParseOptionsTest, EverySpellingSetsEveryField) {
  // The rows must all lead to the same nine settings. They cover separate values, values after an
  // equals sign, another order, abbreviations, a value joined to -o with a closing --, and options
  // given twice. The abbreviation for the half-size has to be --ha, as --h could also be --help.
  // In the last row the early 1, 9,9 and other.png must give way to the later values.
  const std::vector<std::vector<std::string>> spellings = {
      {"--x", "0.5,-1", "--terms", "7", "--levels", "3", "--no-bands", "--no-border",
       "--no-reflect", "--half-size", "0.25", "--marker", "--output", "plot.png"},
      {"--x=0.5,-1", "--terms=7", "--levels=3", "--no-bands", "--no-border", "--no-reflect",
       "--half-size=0.25", "--marker", "--output=plot.png"},
      {"--marker", "-o", "plot.png", "--half-size", "0.25", "--no-reflect", "--levels=3",
       "--no-border", "--terms", "7", "--no-bands", "--x", "0.5,-1"},
      {"--x", "0.5,-1", "--te", "7", "--lev=3", "--no-ba", "--no-bo", "--no-r", "--ha", "0.25",
       "--m", "--o", "plot.png"},
      {"-oplot.png", "--x", "0.5,-1", "--terms", "7", "--levels", "3", "--no-bands", "--no-border",
       "--no-reflect", "--half-size", "0.25", "--marker", "--"},
      {"--terms",     "1",       "--x",        "9,9",         "--output",
       "other.png",   "--terms", "7",          "--x",         "0.5,-1",
       "--levels",    "3",       "--no-bands", "--no-border", "--no-reflect",
       "--half-size", "0.25",    "--marker",   "-o",          "plot.png"},
  };
  for (const std::vector<std::string>& words : spellings) {
    SCOPED_TRACE(Joined(words));
    const ParsedOptions parsed = Parse(words);
    ASSERT_EQ(parsed.error, "");
    const ProgramOptions& o = parsed.options;
    // The expected values differ from the defaults throughout, for example 7 terms against 50 and
    // 3 levels against 10. An option that was read but not stored would therefore show up here.
    EXPECT_EQ(o.view.settings.x, std::complex<double>(0.5, -1.0));
    EXPECT_EQ(o.view.settings.M, 7);
    EXPECT_EQ(o.view.settings.levels, 3);
    EXPECT_FALSE(o.view.settings.bands);
    EXPECT_FALSE(o.view.settings.border);
    EXPECT_FALSE(o.view.settings.reflect);
    EXPECT_EQ(o.view.settings.half_size, 0.25);
    EXPECT_TRUE(o.marker);
    EXPECT_EQ(o.output, "plot.png");
    // No abbreviation in the rows may be taken for one of these two, --ha in particular, which
    // begins like --help.
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
  }
}

// A command line that must be accepted, with what it says about the output, the help and the
// version.
struct Accepted {
  std::vector<std::string> words;
  // Empty when the words name no output. The rows where that happens ask for help or the version,
  // which lifts the demand for one.
  std::string output;
  bool help;
  bool version;
};

// A value is the next word whatever it looks like, and -h/-o bundle as single-dash options do.
TEST(ParseOptionsTest, ValuesHelpAndVersion) {
  // The word after --output or -o is its value even if it is --, -h or --x. A short option takes
  // the rest of its own word as it stands, so -o=plot.png keeps the equals sign and names the file
  // =plot.png. In -ho the h is a flag and the o takes what follows, from the same word or the
  // next. Help and version may both be set, since neither stops the reading.
  const std::vector<Accepted> cases = {
      {{"--output", "--x"}, "--x", false, false},
      {{"--output", "--x", "--x", "1,2"}, "--x", false, false},
      {{"--output", "--"}, "--", false, false},
      {{"-o", "--"}, "--", false, false},
      {{"-o", "-h"}, "-h", false, false},
      {{"-o", "-"}, "-", false, false},
      {{"-o-"}, "-", false, false},
      {{"--output=-"}, "-", false, false},
      {{"--output=--x=1"}, "--x=1", false, false},
      {{"-o=plot.png"}, "=plot.png", false, false},
      {{"-h"}, "", true, false},
      {{"--help"}, "", true, false},
      {{"--he"}, "", true, false},
      {{"--version"}, "", false, true},
      {{"--vers"}, "", false, true},
      {{"-ho", "plot.png"}, "plot.png", true, false},
      {{"-hoplot.png"}, "plot.png", true, false},
      {{"-hh"}, "", true, false},
      {{"--version", "-h"}, "", true, true},
  };
  for (const Accepted& c : cases) {
    // The trace names the row in any failure below, which would otherwise show just the two values
    // that differ.
    SCOPED_TRACE(Joined(c.words));
    const ParsedOptions parsed = Parse(c.words);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.output, c.output);
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.version, c.version);
  }
  // A number with a leading minus must reach --x as its value instead of being read as a bundle of
  // short options. The second check does the same with both parts negative.
  EXPECT_EQ(Parse({"--x", "-1,0", "-o", "f"}).options.view.settings.x,
            std::complex<double>(-1.0, 0.0));
  EXPECT_EQ(Parse({"--x", "-1,-2", "-o", "f"}).options.view.settings.x,
            std::complex<double>(-1.0, -2.0));
}

// Covers the options that feed a film or a saved view, then a start other than the defaults, then
// the rules for when an output is needed and how repeated or empty key lists are read.
TEST(ParseOptionsTest, KeysFramesDriftFromAndPrintSettings) {
  ParsedOptions parsed = Parse({"--keys", "d d 0 [ q Right", "--frames", "300", "--drift=0.5,-0.25",
                                "--from", "old.png", "--output", "film/f%05d.png"});
  ASSERT_EQ(parsed.error, "");
  // This is a reference into parsed, which is assigned again further down. The checks through it
  // must stay above that assignment, or they would look at the second command line's result.
  const ProgramOptions& o = parsed.options;
  // One number for each name, in the order written, and the repeated d stays two presses. The
  // single characters have their ASCII codes: d is 100, 0 is 48, [ is 91 and q is 113. The named
  // key Right has a number above that range.
  EXPECT_EQ(o.view.keys, (std::vector<int>{100, 100, 48, 91, 113, 275}));
  EXPECT_EQ(o.frames, 300);
  EXPECT_TRUE(o.view.drift_given);
  EXPECT_EQ(o.view.drift, std::complex<double>(0.5, -0.25));
  EXPECT_EQ(o.from, "old.png");
  EXPECT_EQ(o.output, "film/f%05d.png");
  // With --frames the output is split around its one conversion. film/f%05d.png becomes the text
  // before it, the text after it, the width 5 and the zero padding, so by printf's rules frame 7
  // would be film/f00007.png.
  EXPECT_EQ(o.pattern.prefix, "film/f");
  EXPECT_EQ(o.pattern.suffix, ".png");
  EXPECT_EQ(o.pattern.width, 5);
  EXPECT_TRUE(o.pattern.zero);
  // The settings themselves start as the caller says (--from's picture), the options over them.
  ProgramOptions start;
  // Neither 7 terms nor this x is a default. M still being 7 after the parse shows that the start
  // was used, while x has to give way to the 1,2 on the command line.
  start.view.settings.M = 7;
  start.view.settings.x = {0.25, 0.25};
  start.marker = true;
  // There is no output among these words on purpose: --print-settings lifts the demand for one.
  const std::vector<std::string> words = {"series-render", "--x", "1,2", "--print-settings"};
  std::vector<char*> argv;
  // ParseOptions takes char*, but these strings are const, hence the cast. It holds only as long
  // as nothing writes to the characters through these pointers.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  // The program is left to the parameter's default. It must be the renderer, because the window
  // refuses --print-settings.
  parsed = ParseOptions(static_cast<int>(argv.size()), argv.data(), start);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.view.settings.M, 7);
  EXPECT_EQ(parsed.options.view.settings.x, std::complex<double>(1.0, 2.0));
  EXPECT_TRUE(parsed.options.marker);
  EXPECT_TRUE(parsed.options.print_settings);
  // A centre from the start that a --half-size pushes past the largest double is blamed on it.
  start.view.settings.centre = {1.797e308, 0.0};
  // The centre set above is fine with the start's half-size. With 1e305 the right edge would be
  // 1.797e308 + 0.001e308 = 1.798e308, just past the largest double. The words hold no --center,
  // so the message has to name --half-size, the one option the user can see.
  const std::vector<std::string> wide = {"series-render", "--half-size", "1e305", "-o", "f"};
  // The vector still points at the words of the previous command line, so it is emptied before it
  // is filled again.
  argv.clear();
  for (const std::string& word : wide) argv.push_back(const_cast<char*>(word.c_str()));
  EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), start).error,
            "option --half-size: cannot use '1e305': the square's edges, centre +- half-size "
            "1e+305, must be finite");
  // --print-settings needs no output; a later --keys replaces an earlier one; "" is no key; "%%"
  // is a percent sign, and without --frames a name is only a name.
  EXPECT_EQ(Parse({"--print-settings", "--frames", "3"}).error, "");
  // The expected list has just the code of Up. If the lists were joined, the 100 of d would stand
  // before it.
  EXPECT_EQ(Parse({"--keys", "d", "--keys", "Up", "-o", "f"}).options.view.keys,
            std::vector<int>{273});
  // An empty list is accepted as a value, unlike an empty output or an empty --from, which are
  // refused.
  EXPECT_TRUE(Parse({"--keys", "", "-o", "f"}).options.view.keys.empty());
  // Explorer mode's keys, which the renderer presses as explorer mode does.
  EXPECT_EQ(Parse({"--keys", "Tab c k", "-o", "f"}).options.view.keys,
            (std::vector<int>{9, 99, 107}));
  // The doubled percent sign is already a single one in the stored prefix, so the prefix is ready
  // to be written and must not go through a printf format again.
  EXPECT_EQ(Parse({"--frames=2", "-o", "100%%-%d.png"}).options.pattern.prefix, "100%-");
  EXPECT_EQ(Parse({"-o", "f%d%s.png"}).error, "");
  // A single dash is standard input for --from and standard output for -o, so the same command
  // line may use both.
  EXPECT_EQ(Parse({"--from", "-", "-o", "-"}).options.from, "-");
}

// A command line that must be refused, with its whole message. The tests below use it for both
// programs.
struct Refused {
  std::vector<std::string> words;
  // The full text, compared for equality. A change to the wording of a message, even in its list
  // of allowed values, has to be made in these tables too.
  std::string error;
};

// Fixes the exact text of each message. The rows go from missing and unknown options, through
// ambiguous and stray words and the way odd bytes are shown, to the values each option refuses and
// the checks that need several options at once.
TEST(ParseOptionsTest, EachMistakeHasItsOwnMessage) {
  // A word from the user is cut to 64 bytes in a message: two dashes and 200 letters q come out as
  // the dashes, 62 letters and the full length of 202 bytes. In --output --x -1,0 the output takes
  // --x as its file name, so -1,0 is left over and read as short options, starting with -1. The
  // limit 2^1014 is about 1.76e305, which is why 1e305 passes as a half-size where 1e306 does not.
  const std::vector<Refused> cases = {
      {{}, "option --output is required"},
      {{"--terms", "5"}, "option --output is required"},
      {{"--output", "f", "-x"}, "unknown option '-x'"},
      {{"--output", "f", "-ab"}, "unknown option '-a' in '-ab'"},
      {{"--terms", "1", "-ab"}, "unknown option '-a' in '-ab'"},
      {{"-o", "f", "-hb"}, "unknown option '-b' in '-hb'"},
      {{"-o", "f", "-h1"}, "unknown option '-1' in '-h1'"},
      {{"-o", "f", "-\xc3\xa9"}, "unknown option '-\xc3\xa9'"},
      {{"-o", "f", "-h\xc3\xa9"}, "unknown option '-h\xc3\xa9'"},
      {{"--output", "--x", "-1,0"}, "unknown option '-1' in '-1,0'"},
      {{"--output", "f", "--bogus"}, "unknown option '--bogus'"},
      {{"--output", "f", "--bogus=1"}, "unknown option '--bogus'"},
      {{"--output", "f", "---x"}, "unknown option '---x'"},
      {{"--output", "f", "--=x"}, "unknown option '--=x'"},
      {{"--output", "f", "--xy", "1,0"}, "unknown option '--xy'"},
      {{"--output", "f", "--help=1"}, "option '--help' takes no value"},
      {{"--output", "f", "--he="}, "option '--he' takes no value"},
      {{"--output", "f", "--no-bands=1"}, "option '--no-bands' takes no value"},
      {{"--output", "f", "--terms"}, "option '--terms' needs a value"},
      {{"--output", "f", "--te"}, "option '--te' needs a value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"-ho"}, "option '-o' in '-ho' needs a value"},
      {{"--output", "f", "--no"},
       "option '--no' is ambiguous: it could be --no-bands, --no-border or --no-reflect"},
      {{"--output", "f", "--no-b=1"},
       "option '--no-b' is ambiguous: it could be --no-bands or --no-border"},
      {{"--output", "f", "--h"}, "option '--h' is ambiguous: it could be --half-size or --help"},
      {{"--output", "f", "stray"}, "unexpected argument 'stray'"},
      {{"--output", "f", ""}, "unexpected argument ''"},
      {{"--output", "f", "-"}, "unexpected argument '-'"},
      {{"--output", "f", "--", "--terms", "5"}, "unexpected argument '--terms'"},
      {{"--output", "f", "--", "--"}, "unexpected argument '--'"},
      // Control bytes are shown, not sent to the terminal; a long word by its beginning and its
      // length.
      {{"--output", "f", "\x1b[2J"}, "unexpected argument '\\x1b[2J'"},
      {{"--output", "f", "--\x7f"}, "unknown option '--\\x7f'"},
      {{"--output", "f", "-h\x01"}, "unknown option '-h\\x01'"},
      {{"--output", "f", std::string(5000, 'w')},
       "unexpected argument '" + std::string(64, 'w') + "...' (5000 bytes)"},
      {{"--output", "f", "--" + std::string(200, 'q')},
       "unknown option '--" + std::string(62, 'q') + "...' (202 bytes)"},
      // A cut never splits a character: 21 of these three-byte ones are 63 bytes, and a cut at 64
      // would split the 22nd.
      {{"--output", "f",
        [] {
          // Thirty characters of three bytes make an argument of 90 bytes, the length the message
          // must state. It is over the limit of 64, so it has to be shortened.
          std::string snow;
          for (int k = 0; k < 30; ++k) snow += "\xe2\x9d\x84";
          return snow;
        }()},
       "unexpected argument '" +
           [] {
             // Just the whole characters that fit are expected: 21 times 3 is 63 bytes, and the
             // 64th byte is given up because it would be the first of a broken character.
             std::string snow;
             for (int k = 0; k < 21; ++k) snow += "\xe2\x9d\x84";
             return snow;
           }() +
           "...' (90 bytes)"},
      {{"--output", "f", "--terms", std::string(100000, '9')},
       "option --terms: cannot use '" + std::string(64, '9') +
           "...' (100000 bytes): expected a whole number from 1 to 29999"},
      {{"--output", "f", "--keys", "d \x1b]0;x\x07"},
       "option --keys: cannot use 'd \\x1b]0;x\\x07': '\\x1b]0;x\\x07' is not a key; expected key "
       "names separated by spaces: " +
           std::string(KEY_NAME_LIST)},
      // The first fault from the left is the one reported, and a fault outweighs --help.
      {{"stray", "--bogus"}, "unexpected argument 'stray'"},
      {{"--bogus", "stray"}, "unknown option '--bogus'"},
      {{"--help", "-x"}, "unknown option '-x'"},
      // Values keep their messages; the option is named as it was written.
      {{"--output", "f", "--terms", "0"},
       "option --terms: cannot use '0': expected a whole number from 1 to 29999"},
      {{"--output", "f", "--te", "0"},
       "option --te: cannot use '0': expected a whole number from 1 to 29999"},
      {{"--output", "f", "--terms="},
       "option --terms: cannot use '': expected a whole number from 1 to 29999"},
      {{"--output", "f", "--levels", "1"},
       "option --levels: cannot use '1': expected a whole number of at least 2"},
      // Each bound of each whole number, and what is no whole number.
      {{"-o", "f", "--terms", "30000"},
       "option --terms: cannot use '30000': expected a whole number from 1 to 29999"},
      {{"-o", "f", "--terms", "12x"},
       "option --terms: cannot use '12x': expected a whole number from 1 to 29999"},
      {{"-o", "f", "--terms", "99999999999999999999"},
       "option --terms: cannot use '99999999999999999999': expected a whole number from 1 to "
       "29999"},
      {{"-o", "f", "--levels", "ten"},
       "option --levels: cannot use 'ten': expected a whole number of at least 2"},
      {{"--output", "f", "--half-size=0"},
       "option --half-size: cannot use '0': expected a number from 2^-1022 to 2^1014"},
      {{"-o", "f", "--half-size", "-2"},
       "option --half-size: cannot use '-2': expected a number from 2^-1022 to 2^1014"},
      {{"-o", "f", "--half-size", "1e306"},
       "option --half-size: cannot use '1e306': expected a number from 2^-1022 to 2^1014"},
      {{"-o", "f", "--half-size", "1e-310"},
       "option --half-size: cannot use '1e-310': expected a number from 2^-1022 to 2^1014"},
      {{"-o", "f", "--half-size", "nan"},
       "option --half-size: cannot use 'nan': expected a number from 2^-1022 to 2^1014"},
      {{"--output", ""},
       "option --output: cannot use '': expected a file name, or - for standard output"},
      {{"-o", ""}, "option -o: cannot use '': expected a file name, or - for standard output"},
      {{"-o", "f", "--size", "15"},
       "option --size: cannot use '15': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "8193"},
       "option --size: cannot use '8193': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "4e3"},
       "option --size: cannot use '4e3': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "0"},
       "option --size: cannot use '0': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "400.0"},
       "option --size: cannot use '400.0': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "big"},
       "option --size: cannot use 'big': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--si="},
       "option --si: cannot use '': expected N or WxH, each side a whole number from 16 to 8192"},
      {{"-o", "f", "--size", "1000x"},
       "option --size: cannot use '1000x': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "x700"},
       "option --size: cannot use 'x700': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "15x700"},
       "option --size: cannot use '15x700': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {{"-o", "f", "--size", "700x8193"},
       "option --size: cannot use '700x8193': expected N or WxH, each side a whole number from 16 "
       "to 8192"},
      {{"-o", "f", "--size", "700X500"},
       "option --size: cannot use '700X500': expected N or WxH, each side a whole number from 16 "
       "to 8192"},
      {{"-o", "f", "--size", "70x50x2"},
       "option --size: cannot use '70x50x2': expected N or WxH, each side a whole number from 16 "
       "to 8192"},
      {{"-o", "f", "--center", "nan,0"},
       "option --center: cannot use 'nan,0': "
       "expected a complex number: RE, RE,IM, RE+IMi, RE-IMi, RE+-IMi or IMi (i and -i too), each "
       "part a finite "
       "number"},
      {{"-o", "f", "--center", "0,1e400"},
       "option --center: cannot use '0,1e400': "
       "expected a complex number: RE, RE,IM, RE+IMi, RE-IMi, RE+-IMi or IMi (i and -i too), each "
       "part a finite "
       "number"},
      {{"-o", "f", "--center", "1.797e308,0", "--half-size", "1e305"},
       "option --center: cannot use '1.797e308,0': the square's edges, centre +- half-size "
       "1e+305, must be finite"},
      {{"-o", "f", "--half-size", "1.5e305", "--c", "0,-1.797e308"},
       "option --c: cannot use '0,-1.797e308': the square's edges, centre +- half-size 1.5e+305, "
       "must be finite"},
      // A picture wider than high reaches further on its columns, as far as its cells do.
      {{"-o", "f", "--half-size", "1e305", "--size", "8192x16"},
       "option --half-size: cannot use '1e305': the view's edges, centre +- half-size 1e+305 "
       "times 8192/16 on the longer side, must be finite"},
      // Only the last centre and half-size count, as for every option.
      {{"-o", "f", "--center", "0,0", "--center", "1.797e308,1", "--half-size", "1e305"},
       "option --center: cannot use '1.797e308,1': the square's edges, centre +- half-size "
       "1e+305, must be finite"},
      {{"-o", "f", "--part", "real"},
       "option --part: cannot use 'real': expected re, im, abs or arg"},
      {{"-o", "f", "--part", "RE"}, "option --part: cannot use 'RE': expected re, im, abs or arg"},
      {{"-o", "f", "--part", ""}, "option --part: cannot use '': expected re, im, abs or arg"},
      {{"-o", "f", "--part", "Re"}, "option --part: cannot use 'Re': expected re, im, abs or arg"},
      {{"-o", "f", "--part", "phase"},
       "option --part: cannot use 'phase': expected re, im, abs or arg"},
      {{"-o", "f", "--threads", "0"},
       "option --threads: cannot use '0': expected a whole number from 1 to 1024"},
      {{"-o", "f", "--threads", "-2"},
       "option --threads: cannot use '-2': expected a whole number from 1 to 1024"},
      {{"-o", "f", "--threads", "1025"},
       "option --threads: cannot use '1025': expected a whole number from 1 to 1024"},
      {{"-o", "f", "--threads", "many"},
       "option --threads: cannot use 'many': expected a whole number from 1 to 1024"},
      {{"-o", "f", "--t", "2"},
       "option '--t' is ambiguous: it could be --terms, --threads or --timings"},
      {{"-o", "f", "--quiet=1"}, "option '--quiet' takes no value"},
      {{"-o", "f", "--timings=yes"}, "option '--timings' takes no value"},
      {{"-o", "f", "-qx"}, "unknown option '-x' in '-qx'"},
      {{"-ho", ""}, "option -o: cannot use '': expected a file name, or - for standard output"},
      {{"-o", "f", "--keys", "d x"},
       "option --keys: cannot use 'd x': 'x' is not a key; expected key names separated by "
       "spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"},
      {{"-o", "f", "--keys", "up"},
       "option --keys: cannot use 'up': 'up' is not a key; expected key names separated by "
       "spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"},
      {{"-o", "f", "--keys=Escape"},
       "option --keys: cannot use 'Escape': 'Escape' is not a key; expected key names separated "
       "by spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"},
      {{"-o", "f", "--keys", "d Escape"},
       "option --keys: cannot use 'd Escape': 'Escape' is not a key; expected key names "
       "separated by spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"},
      {{"-o", "f", "--keys", "d,d"},
       "option --keys: cannot use 'd,d': 'd,d' is not a key; expected key names separated by "
       "spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"},
      {{"-o", "f", "--keys"}, "option '--keys' needs a value"},
      {{"-o", "f%d", "--frames", "0"},
       "option --frames: cannot use '0': expected a whole number from 1 to 100000"},
      {{"-o", "f%d", "--frames", "100001"},
       "option --frames: cannot use '100001': expected a whole number from 1 to 100000"},
      {{"-o", "f%d", "--frames", "3x"},
       "option --frames: cannot use '3x': expected a whole number from 1 to 100000"},
      {{"-o", "f%d", "--drift", "0,nan"},
       "option --drift: cannot use '0,nan': "
       "expected a complex number: RE, RE,IM, RE+IMi, RE-IMi, RE+-IMi or IMi (i and -i too), each "
       "part a finite "
       "number"},
      {{"-o", "f", "--from", ""},
       "option --from: cannot use '': expected a file name, or - for standard input"},
      {{"-o", "f", "--print-settings=1"}, "option '--print-settings' takes no value"},
      {{"--frames", "3"}, "option --output is required"},
      {{"--fr", "3"}, "option '--fr' is ambiguous: it could be --frames, --frame or --from"},
      {{"--p", "re"},
       "option '--p' is ambiguous: it could be --part, --palette, --print-settings or "
       "--print-command"},
      {{"--pa", "re"}, "option '--pa' is ambiguous: it could be --part or --palette"},
      {{"-o", "f", "--palette", "Grey"},
       "option --palette: cannot use 'Grey': expected window, cyclic, viridis or grey"},
      {{"-o", "f", "--palette", "gray"},
       "option --palette: cannot use 'gray': expected window, cyclic, viridis or grey"},
      {{"-o", "f", "--palette="},
       "option --palette: cannot use '': expected window, cyclic, viridis or grey"},
      {{"-o", "f", "--palette"}, "option '--palette' needs a value"},
      {{"--print", "-o", "f"},
       "option '--print' is ambiguous: it could be --print-settings or --print-command"},
      {{"-o", "f", "--print-command=1"}, "option '--print-command' takes no value"},
      {{"--frames", "3", "-o", "-"},
       "option --output: cannot use '-' with --frames: expected a file name with one integer "
       "conversion, such as film/f%05d.png"},
      {{"--frames", "3", "-o", "film.png"},
       "option --output: cannot use 'film.png' with --frames: no conversion; expected a file "
       "name with one integer conversion, such as film/f%05d.png"},
      {{"--frames", "3", "-o", "100%%.png"},
       "option --output: cannot use '100%%.png' with --frames: no conversion; expected a file "
       "name with one integer conversion, such as film/f%05d.png"},
      {{"--frames", "3", "-o", "f%d-%d.png"},
       "option --output: cannot use 'f%d-%d.png' with --frames: a second conversion; expected a "
       "file name with one integer conversion, such as film/f%05d.png"},
      {{"-o", "f%s.png", "--frames", "3"},
       "option --output: cannot use 'f%s.png' with --frames: '%s', which is not a conversion of a "
       "whole number; expected a file name with one integer conversion, such as film/f%05d.png"},
      {{"--frames", "3", "-o", "f%ld.png"},
       "option --output: cannot use 'f%ld.png' with --frames: a length modifier in '%l'; "
       "expected a file name with one integer conversion, such as film/f%05d.png"},
  };
  // EXPECT is used here instead of ASSERT, so one wrong message does not hide the rows after it.
  for (const Refused& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(Parse(c.words).error, c.error);
  }
}

// --x, --center (also --centre) and --drift take a complex number in each of its forms, and read
// each part exactly as strtod does: the panel's "RE+-IMi" of a negative imaginary part included.
TEST(ParseOptionsTest, ComplexNumbersInEveryForm) {
  // Each row pairs a text with the number it must give. The sign of an exponent does not separate
  // the parts: 1e-5-2e-3i splits at its second minus into 1e-5 and -2e-3, and 1E+2+3E-1i at its
  // second plus. Hexadecimal numbers work as in strtod, so 0x1p-3 is 1/8 = 0.125 and 0x1.8p1 is
  // 1.5 times 2 = 3.
  const struct {
    std::string text;
    std::complex<double> z;
  } forms[] = {
      {"1", {1.0, 0.0}},
      {"-0.5", {-0.5, 0.0}},
      {"1e-5", {1e-5, 0.0}},
      {"-1,0", {-1.0, 0.0}},
      {".5,-.25", {0.5, -0.25}},
      {"-0.5+0.5i", {-0.5, 0.5}},
      {"-0.5-0.5i", {-0.5, -0.5}},
      {"-0.5+-0.5i", {-0.5, -0.5}},
      {"1e-5-2e-3i", {1e-5, -2e-3}},
      {"1E+2+3E-1i", {100.0, 0.3}},
      {"0.1+0.2i", {0.1, 0.2}},
      {"-1.7976931348623157e308-4.9406564584124654e-324i",
       {-1.7976931348623157e308, -4.9406564584124654e-324}},
      {"0x1p-3+0x1.8p1i", {0.125, 3.0}},
      {"3+0i", {3.0, 0.0}},
      // An imaginary part alone.
      {"0.2i", {0.0, 0.2}},
      {"-3e-5i", {0.0, -3e-5}},
      {"i", {0.0, 1.0}},
      {"+i", {0.0, 1.0}},
      {"-i", {0.0, -1.0}},
  };
  for (const auto& f : forms) {
    // The three spellings of the centre, one of them an abbreviation, must fill the same field.
    // --cen fits both --center and --centre, yet it must not be called ambiguous, since the two
    // are one option.
    for (const char* option : {"--x", "--center", "--centre", "--cen", "--drift"}) {
      SCOPED_TRACE(std::string(option) + " " + f.text);
      const ParsedOptions parsed = Parse({option, f.text, "-o", "f"});
      ASSERT_EQ(parsed.error, "");
      const std::string name = option;
      // Picks the field that the option under test fills; whatever is neither --x nor --drift is a
      // spelling of the centre.
      const std::complex<double> got = name == "--x"       ? parsed.options.view.settings.x
                                       : name == "--drift" ? parsed.options.view.drift
                                                           : parsed.options.view.settings.centre;
      // Equality does not see the sign of a zero, because -0.0 equals 0.0. That is why the signs
      // get their own checks below.
      EXPECT_EQ(got, f.z);
    }
  }
  // The bare i is accepted just with an optional single sign in front and nothing else. 1+i is
  // therefore refused although +i alone is fine; it has to be written 1+1i.
  for (const char* refused : {"ii", "1i2", "+-i", "--i", "i1", "0.2ii", "1+i"}) {
    EXPECT_NE(Parse({"--x", refused, "-o", "f"}).error, "") << refused;
  }
  // A negative zero is kept as written, as the panel would show it.
  EXPECT_TRUE(std::signbit(Parse({"--x=1-0i", "-o", "f"}).options.view.settings.x.imag()));
  // The form with two signs must keep the minus as well. The next line is the counter-check, that
  // a plain +0i does not come out negative.
  EXPECT_TRUE(std::signbit(Parse({"--x=1+-0i", "-o", "f"}).options.view.settings.x.imag()));
  EXPECT_FALSE(std::signbit(Parse({"--x=1+0i", "-o", "f"}).options.view.settings.x.imag()));
  // --centre is --center in the window too, and in the check of the square.
  EXPECT_EQ(Parse({"--centre", "0.25-1i"}, Program::kWindow).options.view.settings.centre,
            std::complex<double>(0.25, -1.0));
  // The centre is given by its real part alone here, and the message must repeat it that way and
  // name --centre as the user spelled it, not --center.
  EXPECT_EQ(Parse({"-o", "f", "--centre", "1.797e308", "--half-size", "1e305"}).error,
            "option --centre: cannot use '1.797e308': the square's edges, centre +- half-size "
            "1e+305, must be finite");

  // The end shared by the messages of the loop below, which puts the option's name and the refused
  // text in front of it.
  const std::string wanted =
      ": expected a complex number: RE, RE,IM, RE+IMi, RE-IMi, RE+-IMi or IMi (i and -i too), "
      "each part a finite number";
  // Texts that come close to a valid form: empty, with spaces, with a part absent or one too many,
  // with doubled signs, with an exponent lacking its digits, and with parts that are not finite,
  // either as written (nan, inf) or by overflow (1e400). The reader must use up the whole text, or
  // a form such as 1+2i followed by a space would slip through.
  for (const std::string text :
       {"",      " 1",      "1 ",       " 1,0", "1,",     ",1",     "1,2,3", "1,2i",  "1+2",
        "1+2j",  "1+i",     "ii",       "2i3",  "1++2i",  "1--2i",  "1-+2i", "1+ 2i", "1 +2i",
        "1+2i ", "1+2ii",   "1+2i,3",   "nan",  "nan,0",  "1+nani", "inf,0", "0,inf", "0,-inf",
        "1e400", "1e999,0", "1+1e400i", "1e",   "1+2e+i", "1+2,3i", "a",     "--x"}) {
    // Every option of a complex number reads it alike.
    for (const char* option : {"--x", "--center", "--centre", "--drift"}) {
      // The brackets make leading and trailing spaces visible in the trace.
      SCOPED_TRACE(std::string(option) + " [" + text + "]");
      EXPECT_EQ(Parse({"-o", "f", option, text}).error,
                std::string("option ") + option + ": cannot use '" + text + "'" + wanted);
    }
  }
  // A NUL cannot reach the reader through argv; through a string it must not end the number.
  std::complex<double> z;
  // The length is passed because the constructor without it stops at the NUL, which would leave a
  // plain 1, a valid number. The four characters are 1, NUL, a comma and 2. As with the parser, an
  // empty result means success, so anything else is a refusal.
  EXPECT_NE(ReadComplexValue(std::string("1\0,2", 4), z), "");
  // Here the text before the NUL is a complete number. A reader that trusted strtod's stopping
  // place alone, without comparing it with the string's length, would accept it.
  EXPECT_NE(ReadComplexValue(std::string("1+2i\0", 5), z), "");
  // The chunks of a picture keep their one form.
  EXPECT_NE(ReadPairValue("1", z), "");
  // This reader accepts only the form RE,IM, so the shorter and the signed forms that --x takes
  // must stay refused here.
  EXPECT_NE(ReadPairValue("1+2i", z), "");
}

// --print-command writes every setting of the picture, shell-quoted, whatever the keys left.
TEST(ParseOptionsTest, PrintCommandWritesEverySetting) {
  // The file name has a space and a quote in it so that the command printed below needs quoting.
  const ParsedOptions parsed =
      Parse({"--x", "0.1+0.2i", "--no-bands", "--size", "64", "--marker", "--part", "arg",
             "--print-command", "--frames", "3", "-o", "it's here/f%03d.png"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.print_command);
  // The request is put together by hand from the parsed options, as RenderCommand takes the
  // picture's own values from it and the rest of the command line from the options.
  PictureRequest request;
  request.settings = parsed.options.view.settings;
  // The velocity is what the command writes as --drift. The negative zero is there to show that
  // its sign reaches the text, as -0.
  request.settings.velocity = {0.01, -0.0};
  request.size = parsed.options.size;
  request.marker = parsed.options.marker;
  // Numbers are written with up to 17 significant digits, enough for any double to be read back
  // unchanged, so 0.1 appears as 0.10000000000000001. Terms and levels are written although they
  // have their defaults, while a switch appears only when it is off its default, like --no-bands.
  // A quote inside the file name closes the quoted part, stands alone behind a backslash and opens
  // a new part.
  EXPECT_EQ(RenderCommand(request, parsed.options),
            "series-render --x 0.10000000000000001,0.20000000000000001 --terms 50 --levels 10 "
            "--no-bands --half-size 2 --center 0,0 --size 64 --part arg --marker --drift 0.01,-0 "
            "--frames 3 --output 'it'\\''s here/f%03d.png'\n");
  // Like --print-settings, this option does without an output.
  EXPECT_EQ(Parse({"--print-command"}).error, "");
  // Each palette by its name, in the command line too.
  for (const Palette palette :
       {Palette::kWindow, Palette::kCyclic, Palette::kViridis, Palette::kGrey}) {
    // PaletteText must give the very word that --palette reads, so each palette goes out as text
    // and comes back as the same value.
    const ParsedOptions named = Parse({"--palette", PaletteText(palette), "-o", "f"});
    ASSERT_EQ(named.error, "");
    EXPECT_EQ(named.options.palette, palette);
    request.palette = palette;
    const std::string line = RenderCommand(request, named.options);
    // The window palette is the default, so the command leaves the option out instead of naming
    // it.
    if (palette == Palette::kWindow) {
      EXPECT_EQ(line.find("--palette"), std::string::npos) << line;
    } else {
      // The searched text also fixes the place of the option, between --marker and --drift. It is
      // found only because the request still has the marker and the velocity set above.
      EXPECT_NE(line.find(std::string(" --marker --palette ") + PaletteText(palette) + " --drift "),
                std::string::npos)
          << line;
    }
  }
  // -q and --timings, in their spellings; they change nothing of the picture.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"-q", "--timings", "-o", "f"},
                                             {"-qo", "f", "--ti"},
                                             {"--qu", "--timings", "-qhq", "-o", "f"}}) {
    SCOPED_TRACE(Joined(words));
    // In -qo the q is a flag and the o takes the next word. In -qhq the repeated q does no harm,
    // and the h in between just asks for help as well.
    const ParsedOptions quiet = Parse(words);
    ASSERT_EQ(quiet.error, "");
    EXPECT_TRUE(quiet.options.quiet);
    EXPECT_TRUE(quiet.options.timings);
    // Compares the settings as a whole with the start values, so neither of the two options may
    // touch a single one of them.
    EXPECT_EQ(quiet.options.view.settings, START_SETTINGS);
  }
  EXPECT_FALSE(Parse({"-o", "f"}).options.quiet || Parse({"-o", "f"}).options.timings);
  // Letters, digits, slash, percent, dot, comma, plus and minus may stand unquoted, as the first
  // two rows show. An empty word needs its two quotes, or the shell would drop it and the next
  // word would take its place. A single quote becomes an empty quoted part, the escaped quote and
  // another empty part.
  const struct {
    std::string word;
    std::string quoted;
  } words[] = {
      {"plain/f%05d.png", "plain/f%05d.png"},
      {"-1e-5,+2", "-1e-5,+2"},
      {"a b", "'a b'"},
      {"", "''"},
      {"'", "''\\'''"},
      {"$HOME", "'$HOME'"},
      {"a\nb", "'a\nb'"},
      {"*.png", "'*.png'"},
      {"~x", "'~x'"},
      {"\xc3\xa9", "'\xc3\xa9'"},
  };
  for (const auto& w : words) EXPECT_EQ(ShellQuoted(w.word), w.quoted) << w.word;
}

// A journal's replay takes its output, its frames and the threads; the view is the journal's.
TEST(ParseOptionsTest, JournalReplayOptions) {
  // --frame and --frames may be given together with a journal, and the word all is a count that
  // --frames takes only there.
  const ParsedOptions film = Parse(
      {"--journal", "s.journal", "--frame", "7", "--frames", "all", "-o", "f%d.png", "--th", "2"});
  ASSERT_EQ(film.error, "");
  EXPECT_EQ(film.options.journal, "s.journal");
  EXPECT_EQ(film.options.frame, 7);
  EXPECT_TRUE(film.options.all_frames);
  EXPECT_EQ(film.options.threads, 2);
  // The last --frames wins, and the number has to clear the flag that all had set. Otherwise the
  // two fields would contradict each other.
  const ParsedOptions counted = Parse({"--jo=j", "--frames", "all", "--frames", "3", "-o", "%d"});
  ASSERT_EQ(counted.error, "");
  EXPECT_FALSE(counted.options.all_frames);
  EXPECT_EQ(counted.options.frames, 3);
  // Frame 0 is a valid choice, so a command line without --frame is marked by -1, which the option
  // itself refuses.
  EXPECT_EQ(Parse({"--journal", "j", "-o", "-"}).options.frame, -1);
  // In the window a journal may stand beside --x and --keys, which the renderer refuses in the
  // rows below.
  const ParsedOptions window =
      Parse({"--journal", "j", "--explore", "--x", "1,0", "--keys", "d"}, Program::kWindow);
  ASSERT_EQ(window.error, "");
  EXPECT_EQ(window.options.journal, "j");

  // The common end of the messages for view options. What stands before it is the option's full
  // name, not the user's spelling: --te 3 is reported as --terms.
  const std::string view = " cannot be used with --journal, which gives the view of every frame";
  // The order of the words does not matter, as the row with --te before --journal shows, so this
  // check has to wait until the whole command line is read. The output's pattern is checked for
  // --frames all just as for a number, and all is accepted only in lower case.
  const std::vector<Refused> cases = {
      {{"--journal", "j", "--x", "1,0", "-o", "f"}, "option --x" + view},
      {{"--te", "3", "--journal", "j", "-o", "f"}, "option --terms" + view},
      {{"--journal", "j", "--center", "0,0", "-o", "f"}, "option --center" + view},
      {{"--journal", "j", "--no-bands", "-o", "f"}, "option --no-bands" + view},
      {{"--journal", "j", "--keys", "d", "-o", "f"}, "option --keys" + view},
      {{"--journal", "j", "--drift", "0,0", "-o", "f"}, "option --drift" + view},
      {{"--journal", "j", "--size", "800", "-o", "f"}, "option --size" + view},
      {{"--journal", "j", "--marker", "-o", "f"}, "option --marker" + view},
      {{"--journal", "j", "--from", "p.png", "-o", "f"}, "option --from" + view},
      {{"--journal", "j", "--palette", "grey", "-o", "f"}, "option --palette" + view},
      {{"--journal", "j", "--print-settings"}, "option --print-settings" + view},
      {{"--journal", "j"}, "option --output is required"},
      {{"--journal=", "-o", "f"}, "option --journal: cannot use '': expected a file name"},
      {{"--frame", "3", "-o", "f"}, "option --frame needs --journal"},
      {{"--frames", "all", "-o", "f%d"}, "option --frames: cannot use 'all' without --journal"},
      {{"--journal", "j", "--frame", "-1", "-o", "f"},
       "option --frame: cannot use '-1': expected a whole number from 0 to 2591999"},
      {{"--journal", "j", "--frame", "x", "-o", "f"},
       "option --frame: cannot use 'x': expected a whole number from 0 to 2591999"},
      {{"--journal", "j", "--frames", "All", "-o", "f%d"},
       "option --frames: cannot use 'All': expected a whole number from 1 to 100000"},
      {{"--journal", "j", "--frames", "all", "-o", "f.png"},
       "option --output: cannot use 'f.png' with --frames: no conversion; expected a file name "
       "with one integer conversion, such as film/f%05d.png"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(Parse(c.words).error, c.error);
  }
}

// The window reads the view options with the renderer's words and checks, needs no output, and
// refuses what only the renderer takes; its abbreviations stand for its own options alone.
TEST(ParseOptionsTest, TheWindowTakesTheViewOptionsOnly) {
  // Abbreviations are matched among the window's own options. --f is enough for --from here, while
  // the renderer calls the same word ambiguous.
  const ParsedOptions view =
      Parse({"--x",          "0.5,-1", "--te", "7",      "--levels=3", "--no-bands", "--no-border",
             "--no-reflect", "--ha",   "0.25", "--c",    "0.62,-0.78", "--par",      "arg",
             "--keys",       "d Up",   "--d",  "0.01,0", "--f",        "old.png"},
            Program::kWindow);
  ASSERT_EQ(view.error, "");
  // Bound to the result of the first command line, which is const and lives to the end of the
  // test, so it can still be used after the loop below.
  const ProgramOptions& o = view.options;
  EXPECT_EQ(o.view.settings.x, std::complex<double>(0.5, -1.0));
  EXPECT_EQ(o.view.settings.M, 7);
  EXPECT_EQ(o.view.settings.levels, 3);
  EXPECT_FALSE(o.view.settings.bands || o.view.settings.border || o.view.settings.reflect);
  EXPECT_EQ(o.view.settings.half_size, 0.25);
  EXPECT_EQ(o.view.settings.centre, std::complex<double>(0.62, -0.78));
  EXPECT_EQ(o.view.settings.part, Part::kArg);
  EXPECT_EQ(o.view.keys, (std::vector<int>{100, 273}));
  // Explorer mode's own keys are accepted once --explore is there; the order in the list is the
  // order in the text.
  EXPECT_EQ(Parse({"--explore", "--keys", "c Tab k"}, Program::kWindow).options.view.keys,
            (std::vector<int>{99, 9, 107}));
  // Explorer mode starts in the colour map of --palette or of a --from picture (the start here),
  // the plain window in its own; the renderer's start view is in its picture's.
  ProgramOptions cyclic;
  // A start palette other than the default shows which cases take the start over and which ignore
  // it.
  cyclic.palette = Palette::kCyclic;
  // The first row spells out std::tuple to give the list its element type, and the braced rows
  // follow it. A plain window must end in kWindow whatever the start says, also when exact in a
  // --view has switched explorer mode off again. The renderer and explorer mode keep the start's
  // palette unless --palette names another.
  for (const auto& [words, program, palette] :
       {std::tuple{std::vector<std::string>{"--explore", "--palette", "grey"}, Program::kWindow,
                   Palette::kGrey},
        {{"--explore"}, Program::kWindow, Palette::kCyclic},
        {{}, Program::kWindow, Palette::kWindow},
        {{"--explore", "--view", "exact"}, Program::kWindow, Palette::kWindow},
        {{"-o", "f"}, Program::kRenderer, Palette::kCyclic},
        {{"-o", "f", "--palette", "viridis"}, Program::kRenderer, Palette::kViridis}}) {
    SCOPED_TRACE(Joined(words));
    // The argv is built here because Parse has no parameter for a start. The name is
    // series-explorer even in the renderer's rows: what decides is the program passed to
    // ParseOptions, not word 0.
    std::vector<std::string> storage = {"series-explorer"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    const ParsedOptions parsed =
        ParseOptions(static_cast<int>(argv.size()), argv.data(), cyclic, program);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.view.palette, palette);
  }
  // Back to the first command line of this test, where --d 0.01,0 set the drift.
  EXPECT_TRUE(o.view.drift_given);
  EXPECT_EQ(o.view.drift, std::complex<double>(0.01, 0.0));
  EXPECT_EQ(o.from, "old.png");
  // Without any option the window has all it needs, whereas the renderer would ask for --output.
  EXPECT_EQ(Parse({}, Program::kWindow).error, "");
  // "--fr" is the renderer's --frames, --frame or --from, and the window's --from.
  EXPECT_EQ(Parse({"--fr", "p.png"}, Program::kWindow).options.from, "p.png");
  EXPECT_TRUE(Parse({"-h"}, Program::kWindow).options.help);
  EXPECT_TRUE(Parse({"--vers"}, Program::kWindow).options.version);
  // --view is a link's fragment over the options before it; "exact" turns explorer mode off.
  const ProgramOptions fragment =
      Parse({"--explore", "--terms", "7", "--view", "x=-0.7,0.1&levels=5&exact", "--levels", "6"},
            Program::kWindow)
          .options;
  // The words act from left to right. The fragment does not mention the terms, so the 7 before it
  // stays; it sets the levels to 5, and the --levels after it makes them 6.
  EXPECT_EQ(fragment.view.settings.x, std::complex<double>(-0.7, 0.1));
  EXPECT_EQ(fragment.view.settings.M, 7);
  EXPECT_EQ(fragment.view.settings.levels, 6);
  // The exact inside the fragment comes after --explore and so undoes it. The next check has the
  // two the other way round, and explorer mode stays on.
  EXPECT_FALSE(fragment.view.explore);
  EXPECT_TRUE(Parse({"--view=exact", "--explore"}, Program::kWindow).options.view.explore);
  // The message has two layers: the option with its whole value, then the setting inside it that
  // is at fault. The x after the bad setting is valid and goes unmentioned.
  EXPECT_EQ(Parse({"--view", "terms=0&x=1,0"}, Program::kWindow).error,
            "option --view: cannot use 'terms=0&x=1,0': setting terms: cannot use '0': expected "
            "a whole number from 1 to 29999");
  // The renderer takes a link's view too, whole or its fragment.
  const ProgramOptions linked =
      Parse({"--view", "https://example.test/#x=0.5-0.25i&terms=9&exact", "-o", "f"}).options;
  // The part of the link up to the # is no setting, and inside the fragment x may have the form
  // with i as well as the one with a comma.
  EXPECT_EQ(linked.view.settings.x, std::complex<double>(0.5, -0.25));
  EXPECT_EQ(linked.view.settings.M, 9);
  EXPECT_EQ(Parse({"--v", "-o", "f"}).error,
            "option '--v' is ambiguous: it could be --version or --view");
  // In the renderer the same abbreviations are the renderer's, or ambiguous.
  EXPECT_EQ(Parse({"--p", "arg", "-o", "f"}).error,
            "option '--p' is ambiguous: it could be --part, --palette, --print-settings or "
            "--print-command");
  // The same --f that means --from in the window has three candidates here. The value x is never
  // looked at, as the name comes first.
  EXPECT_EQ(Parse({"--f", "x"}).error,
            "option '--f' is ambiguous: it could be --frames, --frame or --from");

  // The common end of the messages for options the window knows of but leaves to the renderer,
  // which tells the user more than calling them unknown would.
  const std::string belongs = " belongs to series-render, not to series-explorer";
  // An abbreviation is quoted as written, with the options it could stand for in brackets. The
  // renderer's options are considered only if none of the window's fits: --p lists --part and
  // --palette but not --print-settings, while --pr fits no window option and so belongs to the
  // renderer. The checks for --explore look at the final state, so an exact at the end makes an
  // earlier --window or k key fail. The window sizes 215, 299 and 8393 lie one step outside their
  // ranges.
  const std::vector<Refused> cases = {
      {{"--size", "100"}, "option '--size'" + belongs},
      {{"--size=100"}, "option '--size'" + belongs},
      {{"--s", "100"}, "option '--s' (--size, --shard or --skip-existing)" + belongs},
      {{"--output", "f"}, "option '--output'" + belongs},
      {{"-o", "f"}, "option '-o'" + belongs},
      {{"-ho", "f"}, "option '-o'" + belongs},
      // The plain window is 600 by 400 on one thread: these need explorer mode.
      {{"--threads", "2"}, "option --threads needs --explore"},
      {{"--th", "2"}, "option --threads needs --explore"},
      {{"--window", "800x600"}, "option --window needs --explore"},
      {{"--explore", "--view", "x=1&exact", "--window", "800x600"},
       "option --window needs --explore"},
      {{"--keys", "d Tab"}, "option --keys: Tab, c and k need --explore"},
      {{"--explore", "--keys", "k", "--view", "exact"},
       "option --keys: Tab, c and k need --explore"},
      {{"--explore", "--threads", "0"},
       "option --threads: cannot use '0': expected a whole number from 1 to 1024"},
      {{"--explore", "--window", "800"},
       "option --window: cannot use '800': expected WxH pixels, W from 216 to 8392 and H from "
       "300 to 8192"},
      {{"--explore", "--window", "215x400"},
       "option --window: cannot use '215x400': expected WxH pixels, W from 216 to 8392 and H "
       "from 300 to 8192"},
      {{"--explore", "--window", "600x299"},
       "option --window: cannot use '600x299': expected WxH pixels, W from 216 to 8392 and H "
       "from 300 to 8192"},
      {{"--explore", "--window", "8393x400"},
       "option --window: cannot use '8393x400': expected WxH pixels, W from 216 to 8392 and H "
       "from 300 to 8192"},
      {{"--marker"}, "option '--marker'" + belongs},
      {{"--frames", "3"}, "option '--frames'" + belongs},
      {{"--fra", "3"}, "option '--fra' (--frames or --frame)" + belongs},
      {{"--frame", "3"}, "option '--frame'" + belongs},
      {{"--print-settings"}, "option '--print-settings'" + belongs},
      {{"--print-s"}, "option '--print-s' (--print-settings)" + belongs},
      {{"--pr"}, "option '--pr' (--print-settings or --print-command)" + belongs},
      {{"--print-command"}, "option '--print-command'" + belongs},
      {{"-q"}, "option '-q'" + belongs},
      {{"--palette", "grey"}, "option --palette needs --explore"},
      {{"--pal", "grey"}, "option --palette needs --explore"},
      {{"--p", "arg"}, "option '--p' is ambiguous: it could be --part or --palette"},
      {{"-hq"}, "option '-q'" + belongs},
      {{"--quiet"}, "option '--quiet'" + belongs},
      {{"--ti"}, "option '--ti' (--timings)" + belongs},
      // The first fault from the left is still the one reported.
      {{"--bogus", "--size", "3"}, "unknown option '--bogus'"},
      {{"--size", "3", "--bogus"}, "option '--size'" + belongs},
      {{"--h"}, "option '--h' is ambiguous: it could be --half-size or --help"},
      {{"--terms", "0"}, "option --terms: cannot use '0': expected a whole number from 1 to 29999"},
      {{"--center", "1.797e308,0", "--half-size", "1e305"},
       "option --center: cannot use '1.797e308,0': the square's edges, centre +- half-size "
       "1e+305, must be finite"},
      {{"stray"}, "unexpected argument 'stray'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(Parse(c.words, Program::kWindow).error, c.error);
  }
}

// The help of each program names its own options and not the other's.
TEST(ParseOptionsTest, EachProgramsHelpListsItsOptions) {
  // The two texts are fetched once and searched as plain strings, so the names below must match
  // the help's own way of writing each option and its value.
  const std::string window = Usage(Program::kWindow);
  const std::string renderer = Usage(Program::kRenderer);
  EXPECT_TRUE(window.starts_with("Usage: series-explorer [OPTION]...\n"));
  EXPECT_TRUE(renderer.starts_with("Usage: series-render [OPTION]... --output FILE\n"));
  // These options are shared by both programs. The two spaces in front match the indentation of an
  // option's entry, so a mention after a single space in a sentence does not count.
  for (const char* option :
       {"--x Z", "--terms M", "--levels L", "--no-bands", "--no-border", "--no-reflect",
        "--half-size H", "--center Z", "--part PART", "--keys NAMES", "--drift Z", "--from PICTURE",
        "--palette NAME", "--help", "--version"}) {
    EXPECT_NE(window.find(std::string("  ") + option), std::string::npos) << option;
    EXPECT_NE(renderer.find(std::string("  ") + option), std::string::npos) << option;
  }
  // The renderer's own options. The search in the window's text must come back empty, so the same
  // string is tried in the renderer's, which shows that a search that finds nothing is not down to
  // a misspelling here.
  for (const char* option : {"--size N", "--marker", "--frames K", "--print-settings",
                             "--print-command", "--timings", "--quiet", "--output FILE"}) {
    EXPECT_EQ(window.find(std::string("  ") + option), std::string::npos) << option;
    EXPECT_NE(renderer.find(std::string("  ") + option), std::string::npos) << option;
  }
  EXPECT_NE(window.find("  --explore"), std::string::npos);
  // Without this check the help could offer the renderer's users an option that its parser
  // refuses.
  EXPECT_EQ(renderer.find("  --explore"), std::string::npos);
  EXPECT_NE(window.find("  --view VIEW"), std::string::npos);
  EXPECT_NE(renderer.find("  --view VIEW"), std::string::npos);
}

// Explorer mode is the window's alone; without the option the window is the plain one.
TEST(ParseOptionsTest, ExploreIsTheWindowsOnly) {
  // The mode has to be asked for; an empty command line gives the plain window.
  EXPECT_FALSE(Parse({}, Program::kWindow).options.view.explore);
  // A single --e is enough, since no other option of the window begins that way, and the place of
  // --explore among the words makes no difference.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--explore"},
                                                {"--e"},
                                                {"--expl", "--center", "1,1"},
                                                {"--center", "1,1", "--explore"}}) {
    SCOPED_TRACE(Joined(words));
    const ParsedOptions parsed = Parse(words, Program::kWindow);
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.view.explore);
  }
  // The counterpart of the window's message, with the two programs' names exchanged.
  const std::string belongs = " belongs to series-explorer, not to series-render";
  // The last row has no output either, yet the message is about --e: faults in the words
  // themselves are reported before the demand for an output.
  const std::vector<Refused> cases = {
      {{"--explore", "-o", "f"}, "option '--explore'" + belongs},
      {{"-o", "f", "--ex"}, "option '--ex' (--explore)" + belongs},
      {{"--e"}, "option '--e' (--explore)" + belongs},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(Parse(c.words).error, c.error);
  }
  // Asked of the window, where the option exists. It is a plain switch, so even a harmless-looking
  // value such as 1 is refused.
  EXPECT_EQ(Parse({"--explore=1"}, Program::kWindow).error, "option '--explore' takes no value");
}

}  // namespace
