// The command lines of the window and of series-render: one table of options, each taken by one
// program or both, and one reader, so that an option means the same and is refused with the same
// words in both.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "app/state.h"
#include "picture/request.h"
#include "settings/frame_pattern.h"

// Which program reads a command line.
enum class Program {
  kWindow,    // series-explorer: the view it starts at
  kRenderer,  // series-render: the view, and the picture or film to write
};

// What a command line asks for; the settings start as the window's, or as the picture of --from
// left them. The window reads only the view (settings, keys, drift, from), explore, and help and
// version.
struct ProgramOptions {
  // The settings (half_size from DBL_MIN to 2^1014, centre +- half_size finite on both axes),
  // --keys (replayed after the settings, one a frame), --drift (the velocity once the keys are
  // replayed, in place of the one they left) and --explore (the window's only).
  StartView view;
  GridSize size{};  // each side MIN_GRID_SIZE..MAX_GRID_SIZE
  int threads = 0;  // 1..MAX_THREADS, or 0 for one per processor the program may run on; with
                    // --frames, the number of worker processes
  bool marker = false;
  // --palette, or a --from picture's; view.palette is this but in the plain window, which shows
  // only its own map.
  Palette palette = Palette::kWindow;
  std::string output;  // a file name, or "-" for standard output; required
  bool help = false;
  bool version = false;
  int frames = 0;  // --frames: how many, 1.., or 0 for a single picture
  // --frames A-B[:S]: frames A, A + S, ... up to B, each named by its number in the whole film;
  // `frames` is then how many, before --shard takes its share.
  bool frames_range = false;
  int frames_first = 0;  // A, 0..MAX_JOURNAL_FRAME
  int frames_step = 1;   // S, 1..
  // --shard I/N: the I-th of N shares of the frames; or from an array job's variables.
  int shard_index = 0;  // I, 0..shard_count-1
  int shard_count = 1;  // N, 1..MOST_FILM_FRAMES
  bool shard_from_slurm = false;
  bool skip_existing = false;  // --skip-existing: whole frames already written are kept
  FramePattern pattern;        // with frames and an output: the output read as a pattern
  std::string from;            // --from: the picture whose settings are read first; or ""
  bool print_settings = false;
  bool print_command = false;
  bool quiet = false;    // -q: no timing lines, no progress bar
  bool timings = false;  // --timings: with frames, each frame's timing lines
  std::string journal;  // --journal: the window's journal to write, the renderer's to replay; or ""
  int frame = -1;       // --frame, the renderer's with --journal: 0..MAX_JOURNAL_FRAME, or -1
  bool all_frames = false;  // --frames all, with --journal: every frame from --frame on
};

// The most frames one run makes, --frames K's bound and the most of --frames all.
constexpr int MOST_FILM_FRAMES = 100000;

// The most threads --threads takes.
constexpr int MAX_THREADS = 1024;

// The outcome of reading the command line: `error` is empty when `options` can be used, and
// otherwise says which option and which value could not be used, or (with `from_failed`) why the
// picture of --from could not be read.
struct ParsedOptions {
  ProgramOptions options;
  std::string error;
  bool from_failed = false;
};

// Reads argv[1] .. argv[argc - 1] as getopt_long would: options and their values in any order,
// "--name=value" or "--name value", any unique beginning of a long name for the name, "--" ending
// the options, -h, -q and -o FILE (also -oFILE, and bundled as in -qho FILE) as the short forms of
// --help, --quiet and --output; a later option overrides an earlier one. Words are not reordered:
// the first word that cannot be used (left to right) is the one reported. Complaints name the
// option as the user wrote it: "unknown option '-x'", "unknown option '-b' in '-hb'", "option
// '--help' takes no value", "option '-o' needs a value", "option '--no' is ambiguous: it could be
// ...", or the value messages "option --terms: cannot use '0': expected ...". --output is required
// unless --help,
// --version, --print-settings or --print-command is given; with --frames it must be a frame pattern
// (ReadFramePattern), not "-". A centre whose square (centre +- half-size, as the last --center
// and --half-size leave them) has an edge that is not finite is refused by the --center given, or
// by --half-size when the centre comes from `start`. The options are applied to `start`, which
// --from's picture gives.
//
// `program` takes only its own options of the table, and its abbreviations stand for its own
// options alone; an option of the other program's, in full or abbreviated, is refused as
// belonging to it ("option '--size' belongs to series-render, not to series-explorer"). A
// program's own abbreviations win: "--fr" is the window's --from, though the renderer's --frames
// begins so too. Only the renderer needs --output.
ParsedOptions ParseOptions(int argc, char** argv, const ProgramOptions& start = ProgramOptions{},
                           Program program = Program::kRenderer);

// ParseOptions from the start settings and then, when --from names a picture (and neither --help
// nor --version is given), again from the settings kept in it (ReadPngSettings), so that the
// other options change what it read wherever they stand. A picture that cannot be read gives
// "cannot use --from 'NAME': " and the reason, with from_failed.
ParsedOptions ReadCommandLine(int argc, char** argv, Program program);

// One series-render command line, its words shell-quoted where they need it, ending in a newline,
// that makes `request` again, byte for byte: every setting of the picture written out, its
// velocity as --drift, and the --frames and --output of `o` when it has them. The keys are not
// repeated: `request` is what they left. Requires RequestWithinBounds(request).
std::string RenderCommand(const PictureRequest& request, const ProgramOptions& o);

// `word` as a shell reads it back: as it stands when it holds only letters, digits and
// "%+,-./:=@_", otherwise in single quotes (a quote itself as '\'').
std::string ShellQuoted(const std::string& word);

// The text of --help of `program`.
std::string Usage(Program program = Program::kRenderer);

// The name `program` goes by on its command line: "series-explorer" or "series-render".
const char* ProgramName(Program program);
