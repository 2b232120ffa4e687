// A film: the pictures of the window's drift, one file a frame, rendered by worker processes.
//
// Each worker is a process of its own, forked once the frames' x are known: it has its own copy
// of every global of the program (the settings, the coefficient table and its cache, the radius)
// and claims its own picture stores, so the single-threaded core runs unchanged in each, on one
// thread, and no store is shared but the counter that hands out the frames and each worker's
// slot, in which it tells the parent the frame it is making and its temporary file's name, so
// that the parent knows what a worker leaves however it ends.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "render/picture.h"
#include "session/replay.h"
#include "settings/frame_pattern.h"

struct Film {
  PictureRequest first;            // the size and the marker of every frame; the chunks' velocity
  std::vector<ShownFrame> frames;  // what each frame shows: a drift's (FilmXs), a journal's
                                   // (ReplayJournal); at least one
  FramePattern pattern;            // frame f goes to FrameName(pattern, numbers[f])
  std::vector<int64_t> numbers;    // each frame's number in the whole film, in its name and its
                                   // timing lines: one a frame, increasing
  int workers = 1;                 // processes, 1 or more; never more than frames
  bool timings = false;            // each frame's timing lines, begun by "frame F: "
};

// The frames of a drift from `first`, at its size in its colour map: frame f is its settings with
// x = xs[f] (FilmXs), the marker there.
std::vector<ShownFrame> DriftFrames(const PictureRequest& first,
                                    const std::vector<std::complex<double>>& xs);

// How a film ended: `failure` empty when every frame was written.
struct FilmOutcome {
  // What stopped the film first ("cannot write 'film/f00003.png': No space left on device",
  // "cannot claim the 5.1 GiB of memory a 8192x8192 picture needs", "a worker was ended by
  // signal 9 (Killed) while making 'film/f00007.png'", "stopped by signal 2 (Interrupt)"), or "".
  std::string failure;
  // With a failure: the frames not written, "117 of 200 frames not written: f082.png–f083.png,
  // f085.png, f088.png–f199.png" (runs of frames as their first and last names).
  std::string not_written;
  int signal = 0;  // SIGINT, SIGTERM or SIGHUP when one sent to this process stopped the film
  // With a failure: whether a retry may mend it, a full disk or quota, or a worker ended by a
  // signal that was not this process's (the system's out-of-memory killer, a node's end).
  bool temporary = false;
};

// Renders every frame of `film`, frames[f] at first.size with first.marker (RenderShownFrame on
// one thread, its timing lines included), and writes it with its settings in its chunks
// (SettingsText, RadiusText), on min(workers, frames) processes, each frame written atomically.
// The frames write their timing lines only with `timings`, each line then begun by "frame F: ".
// Each worker claims the stores of one picture of first.size. The frames are handed out one at a
// time, in order, to whichever worker is free. The workers' timing lines reach standard error
// whole, through this process, which also draws the progress bar (frames done, rate, time left)
// there. A missing folder of a frame's name is made (one level, as mkdir does).
// A film stops at the first frame that cannot be written (or whose folder cannot be made), a worker
// that ends otherwise than by itself with status 0, or SIGINT, SIGTERM or SIGHUP sent to this
// process (those ignored when it started stay ignored): after a failure the other workers finish
// the frames they have begun and take no more; after a signal they are ended at once by SIGTERM.
// Each worker keeps the name of its temporary file where this process reads it, and once every
// worker has ended this process removes any that is left (a worker ended by SIGKILL leaves one),
// so that only whole frames remain under their names. Workers end with this process.
FilmOutcome RenderFilm(const Film& film);
