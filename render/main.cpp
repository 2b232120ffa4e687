// series-render: the plot that the window would show for the given settings, as a PNG, or the
// same picture at another size, centre or part of P.
#include <signal.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/state.h"
#include "output/output_file.h"
#include "output/png_file.h"
#include "render/black_picture.h"
#include "render/bounded_file.h"
#include "render/film.h"
#include "render/kept_frames.h"
#include "render/memory.h"
#include "render/picture.h"
#include "render/progress.h"
#include "render/shard.h"
#include "render/workers.h"
#include "session/replay.h"
#include "session/start_view.h"
#include "settings/journal.h"
#include "settings/options.h"
#include "settings/settings_text.h"
#include "settings/values.h"

#ifndef SERIES_VERSION
#define SERIES_VERSION "unknown"
#endif

namespace {

// Says on standard error that `where` could not be written, and why; returns the exit status.
int CannotWrite(const std::string& where, const std::string& reason) {
  ProgressClear();
  std::fprintf(stderr, "series-render: cannot write %s: %s\n", where.c_str(), reason.c_str());
  return 1;
}

// Writes `text` to standard output, unbuffered, so that a failure is seen here and not lost at
// exit; returns the exit status.
int Print(const std::string& text) {
  const std::string reason = WriteAll(STDOUT_FILENO, text.data(), text.size());
  return reason.empty() ? 0 : CannotWrite("standard output", reason);
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "series-render: %s\n", message.c_str());
  return 2;
}

bool IsFinite(std::complex<double> z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// How many of `wanted` W by H pictures, each with its own stores, fit the memory the run may
// claim: from 1 to `wanted`, or 0 after saying on standard error why not even one does.
int PicturesThatFit(GridSize N, int threads, int wanted, int& status) {
  const MemoryLimit limit = CurrentMemoryLimit();
  if (!limit.error.empty()) {
    std::fprintf(stderr, "series-render: %s\n", limit.error.c_str());
    status = 2;
    return 0;
  }
  const uint64_t needed = PictureBytes(N, threads);
  if (!limit.known) return wanted;
  const uint64_t fit = limit.bytes / needed;
  if (fit >= 1) return fit < static_cast<uint64_t>(wanted) ? static_cast<int>(fit) : wanted;
  std::string message = "series-render: a " + DimensionsText(N) + " picture needs " +
                        ByteCount(needed) + " of memory, but only " + ByteCount(limit.bytes) +
                        " is available";
  if (limit.from_variable) message += std::string(" (") + MEMORY_LIMIT_VARIABLE + ")";
  std::fprintf(stderr, "%s\n", message.c_str());
  status = 1;
  return 0;
}

// The numbers of the frames this run makes: `count` from `first`, every --frames step, in the
// share of --shard (with --shard slurm, the one the array job's variables give this task); "" or
// why not.
std::string RunFrameNumbers(const ProgramOptions& o, int64_t first, int64_t count,
                            std::vector<int64_t>& numbers) {
  Share share = {o.shard_index, o.shard_count, ""};
  if (o.shard_from_slurm) {
    share = SlurmShare([](const char* name) -> const char* { return std::getenv(name); });
    if (!share.error.empty()) return "option --shard: cannot use 'slurm': " + share.error;
  }
  numbers = ShareOf(FrameNumbers(first, count, o.frames_step), share.index, share.count);
  if (numbers.size() > static_cast<std::size_t>(MOST_FILM_FRAMES)) {
    return "option --frames: this run's " + std::to_string(numbers.size()) +
           " frames are more than the " + std::to_string(MOST_FILM_FRAMES) + " one run makes";
  }
  return "";
}

// The frames of `film` (its pattern, its first request, its frames and their numbers filled in),
// on one worker process per processor (or --threads), as many as the memory holds; with
// --skip-existing, only those whose files are not already whole. The exit status: 0, 1, or
// EX_TEMPFAIL (75) for a failure that a run again may mend.
int MakeFilm(const ProgramOptions& o, Film& film) {
  std::size_t kept = 0;
  if (o.skip_existing) {
    std::size_t to = 0;
    for (std::size_t f = 0; f < film.frames.size(); ++f) {
      PictureRequest request = film.first;
      request.settings = film.frames[f].picture;
      request.size = film.frames[f].size;
      if (IsKeptFrame(FrameName(film.pattern, film.numbers[f]), request)) continue;
      film.frames[to] = film.frames[f];
      film.numbers[to] = film.numbers[f];
      ++to;
    }
    kept = film.frames.size() - to;
    film.frames.resize(to);
    film.numbers.resize(to);
  }
  const auto say_kept = [&o, &film, kept] {
    if (o.skip_existing) {
      std::fprintf(stderr, "series-render: %zu frames kept, %zu made\n", kept, film.frames.size());
    }
  };
  // A share of no frames (more shares than frames), or every frame kept: nothing to make.
  if (film.frames.empty()) {
    say_kept();
    return 0;
  }
  const int count = static_cast<int>(film.frames.size());
  const int wanted = o.threads > 0 ? o.threads : ProcessorCount();
  int status = 0;
  film.workers = PicturesThatFit(film.first.size, 1, wanted < count ? wanted : count, status);
  if (film.workers == 0) return status;
  const FilmOutcome outcome = RenderFilm(film);
  if (outcome.failure.empty()) {
    say_kept();
    return 0;
  }
  std::fprintf(stderr, "series-render: %s\n", outcome.failure.c_str());
  if (!outcome.not_written.empty()) {
    std::fprintf(stderr, "series-render: %s\n", outcome.not_written.c_str());
  }
  if (outcome.signal != 0) {
    // Ended as the signal would have ended it, now that the film is cleared away.
    signal(outcome.signal, SIG_DFL);
    raise(outcome.signal);
  }
  return outcome.temporary ? EX_TEMPFAIL : 1;
}

// The film of the drift from `first`: frame f is `first` with x moved f times.
int MakeDriftFilm(const ProgramOptions& o, const PictureRequest& first) {
  std::vector<int64_t> numbers;
  const std::string error =
      RunFrameNumbers(o, o.frames_range ? o.frames_first : 0, o.frames, numbers);
  if (!error.empty()) return Refuse(error);
  Film film{first, {}, o.pattern, numbers, 1, o.timings && !o.quiet};
  const std::vector<std::complex<double>> xs = FilmXsAt(numbers);
  for (std::size_t f = 0; f < xs.size(); ++f) {
    if (!IsFinite(xs[f])) {
      return Refuse("the drift carries x past the largest double by frame " +
                    std::to_string(numbers[f]));
    }
  }
  film.frames = DriftFrames(first, xs);
  return MakeFilm(o, film);
}

// One picture, made on every thread --threads gives and written with its chunks to --output,
// the radius line following it on standard output unless the picture goes there.
int MakeOnePicture(const ProgramOptions& o, const PictureRequest& request,
                   const ShownFrame& shown) {
  const GridSize N = request.size;
  int status = 0;
  Workers workers = {o.threads > 0 ? o.threads : ProcessorCount(),
                     static_cast<int64_t>(N.width) * static_cast<int64_t>(N.height)};
  if (PicturesThatFit(N, workers.threads, 1, status) == 0) return status;
  PictureStores stores;
  if (!ClaimPictureStores(N, workers.threads, stores)) {
    std::fprintf(stderr, "series-render: cannot claim the %s of memory a %s picture needs\n",
                 ByteCount(PictureBytes(N, workers.threads)).c_str(), DimensionsText(N).c_str());
    return 1;
  }
  RenderShownFrame(shown, request, stores, WorkerSpread(workers));
  const std::string note = BlackPictureNote(stores.values, N, request.settings.M);
  std::vector<SettingText> text = SettingsText(request);
  text.push_back(RadiusText(POLYNOM_R));

  // Asked before the writing, which replaces a regular file by another inode.
  const bool on_standard_output = IsStandardOutput(o.output);
  if (o.output != "-") {
    const std::string folder_reason = MakeLastFolder(o.output);
    if (!folder_reason.empty()) {
      return CannotWrite("'" + o.output + "'",
                         "cannot make the folder '" + FolderOf(o.output) + "': " + folder_reason);
    }
  }
  const std::string reason =
      WritePng(o.output, stores.rgb, N.width, N.height, text, WorkerSpread(workers));
  ProgressClear();
  stores = PictureStores{};
  if (!reason.empty()) {
    return CannotWrite(o.output == "-" ? "standard output" : "'" + o.output + "'", reason);
  }
  // The picture is what the settings give, black or not: the note explains it, and the run
  // still succeeds.
  if (!note.empty()) std::fprintf(stderr, "series-render: %s\n", note.c_str());
  // The radius line would follow the picture into the same stream.
  if (on_standard_output) return 0;
  char radius[400];  // the largest double has 309 digits before the point
  std::snprintf(radius, sizeof radius, "Radius : %.03lf\n", POLYNOM_R);
  return Print(radius);
}

// The whole of a journal's file, up to MOST_JOURNAL_BYTES, or why it cannot be read.
std::string ReadJournalFile(const std::string& path, std::string& text) {
  const std::string reason = ReadFileUpTo(path, MOST_JOURNAL_BYTES, text);
  if (!reason.empty()) return reason;
  if (text.size() > MOST_JOURNAL_BYTES) {
    return "larger than " + std::to_string(MOST_JOURNAL_BYTES >> 20) + " MiB";
  }
  return "";
}

// The session of --journal replayed: the picture of its last frame or of --frame, or a film of
// --frames of its frames from --frame (or 0) on, each the window's plot with its marker.
int ReplaySession(const ProgramOptions& o) {
  const std::string where = "cannot use --journal '" + o.journal + "': ";
  std::string text;
  std::string error = ReadJournalFile(o.journal, text);
  if (!error.empty()) return Refuse(where + error);
  Journal journal;
  error = ReadJournal(text, journal);
  if (!error.empty()) return Refuse(where + error);
  const bool film = o.frames > 0;
  const int first = o.frames_range ? o.frames_first
                    : o.frame >= 0 ? o.frame
                    : film         ? 0
                                   : journal.last;
  const std::string frames_are = "the session's frames are 0 to " + std::to_string(journal.last);
  if (first > journal.last) {
    return Refuse(std::string(o.frames_range ? "option --frames" : "option --frame") +
                  ": cannot use '" + std::to_string(first) + "': " + frames_are);
  }
  const int64_t session_frames = static_cast<int64_t>(journal.last) - first + 1;
  std::vector<int64_t> numbers = {first};
  if (film) {
    int64_t count = o.frames;
    if (o.all_frames) {
      count = session_frames;
    } else if (!o.frames_range) {
      count = std::min(count, session_frames);
    } else if (first + (count - 1) * o.frames_step > journal.last) {
      return Refuse("option --frames: frame " +
                    std::to_string(first + (count - 1) * o.frames_step) +
                    " is past the end: " + frames_are);
    }
    error = RunFrameNumbers(o, first, count, numbers);
    // All of a session's frames, or none: a film cut short at the cap would look whole.
    if (!error.empty() && o.all_frames) {
      return Refuse("option --frames: cannot use 'all': the session has " +
                    std::to_string(session_frames) + " frames from frame " + std::to_string(first) +
                    ", more than the " + std::to_string(MOST_FILM_FRAMES) + " one run makes");
    }
    if (!error.empty()) return Refuse(error);
    if (numbers.empty()) return 0;
  }
  // The frames from this run's first to its last, of which it makes every step-th.
  const std::vector<ShownFrame> replayed =
      ReplayJournal(journal, static_cast<int>(numbers.front()),
                    static_cast<int>(numbers.back() - numbers.front() + 1));
  std::vector<ShownFrame> shown;
  for (const int64_t n : numbers) {
    shown.push_back(replayed[static_cast<std::size_t>(n - numbers.front())]);
  }
  // The first frame whose settings cannot be written, and why: the frames before it are made as
  // the window showed them, and the run then ends refusing it.
  std::string refused;
  for (std::size_t k = 0; k < shown.size() && refused.empty(); ++k) {
    const std::string frame = std::to_string(numbers[k]);
    if (!IsFinite(shown[k].marker_x) || !IsFinite(shown[k].picture.x)) {
      refused = "the drift carries x past the largest double by frame " + frame;
    } else if (!IsFiniteSquare(ViewSquare(shown[k].picture, shown[k].size))) {
      refused = "the keys carry the square's edges past the largest double by frame " + frame;
    }
    if (!refused.empty()) {
      shown.resize(k);
      numbers.resize(k);
    }
  }
  if (shown.empty()) return Refuse(refused);
  if (o.print_command) {
    // The journal's own frames, as this run makes them: the marker of a slow drift stands where
    // no settings alone can put it.
    std::string line = "series-render --journal " + ShellQuoted(o.journal);
    if (!film) {
      line += " --frame " + std::to_string(numbers.front());
    } else {
      line += " --frames " + std::to_string(numbers.front()) + "-" + std::to_string(numbers.back());
      if (numbers.size() > 1 && o.frames_step > 1) line += ":" + std::to_string(o.frames_step);
    }
    if (!o.output.empty()) line += " --output " + ShellQuoted(o.output);
    return Print(line + "\n");
  }
  const PictureRequest request = {shown[0].picture, shown[0].size, true, shown[0].palette};
  if (!film) return MakeOnePicture(o, request, shown[0]);
  // The memory a worker needs is its largest frame's.
  PictureRequest largest = request;
  for (const ShownFrame& frame : shown) {
    const auto cells = [](GridSize s) { return static_cast<int64_t>(s.width) * s.height; };
    if (cells(frame.size) > cells(largest.size)) largest.size = frame.size;
  }
  Film session{largest, shown, o.pattern, numbers, 1, o.timings && !o.quiet};
  const int status = MakeFilm(o, session);
  if (status != 0 || refused.empty()) return status;
  const std::string last = std::to_string(numbers.back());
  return Refuse(refused + (shown.size() == 1 ? "; frame " + last + " before it is written"
                                             : "; frames " + std::to_string(numbers.front()) +
                                                   " to " + last + " before it are written"));
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ReadCommandLine(argc, argv, Program::kRenderer);
  if (parsed.from_failed) return Refuse(parsed.error);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-render: %s\nTry 'series-render --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) return Print(Usage());
  if (parsed.options.version) return Print("series-render " SERIES_VERSION "\n");
  const ProgramOptions& o = parsed.options;
  const std::string quiet_period = ProgressReadQuietPeriod(std::getenv(PROGRESS_AFTER_VARIABLE));
  if (!quiet_period.empty()) return Refuse(quiet_period);
  if (o.quiet) {
    SetTimingLines(false, "");
    ProgressSilence();
  }
  if (!o.journal.empty()) {
    // A journal within its bound may still hold more frames than the memory left can keep; the
    // standard library says so by an exception, which ends the run here with a message.
    try {
      return ReplaySession(o);
    } catch (const std::bad_alloc&) {
      ProgressClear();
      std::fprintf(stderr, "series-render: cannot use --journal '%s': not enough memory\n",
                   o.journal.c_str());
      return 1;
    }
  }
  // The picture of the window's first frame of the same options.
  ApplyWholeStartView(o.view);
  if (!IsFinite(POLYNOM_K)) return Refuse("the drift carries x past the largest double");
  const PictureRequest request = {CurrentSettings(), o.size, o.marker, PALETTE};
  // The keys scale the square about its centre, and may carry its edges past the largest double
  // where the centre is far out.
  if (!IsFiniteSquare(ViewSquare(request.settings, request.size))) {
    return Refuse(
        "the keys carry the square's edges, centre +- half-size, past the largest double");
  }
  if (o.print_settings) return Print(SettingsLines(SettingsText(request)));
  if (o.print_command) return Print(RenderCommand(request, o));
  if (o.frames > 0) return MakeDriftFilm(o, request);
  return MakeOnePicture(o, request, {request.settings, request.settings.x, o.size, PALETTE});
}
