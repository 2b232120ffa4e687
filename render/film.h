// A film: the pictures of the window's drift, one file a frame, rendered by worker processes.
//
// Each worker is a process of its own, forked once the frames' x are known: it has its own copy
// of every global of the program (the settings, the coefficient table and its cache, the radius)
// and claims its own picture stores, so the single-threaded core runs unchanged in each, on one
// thread, and no store is shared but the counter that hands out the frames.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "render/picture.h"
#include "settings/frame_pattern.h"

struct Film {
  PictureRequest first;                  // frame 0; settings.velocity is the film's drift
  std::vector<std::complex<double>> xs;  // the x of each frame (FilmXs); at least one
  FramePattern pattern;                  // frame f goes to FrameName(pattern, f)
  int workers = 1;                       // processes, 1 or more; never more than frames
};

// Renders every frame of `film`, the picture of `first` with x = xs[f] (RenderPicture on one
// thread, its timing lines included), and writes it with its settings in its chunks
// (SettingsText, RadiusText), on min(workers, frames) processes, each frame written atomically.
// Each worker claims the stores of one picture of first.size. The frames are handed out one at a
// time, in order, to whichever worker is free. The workers' timing lines reach standard error
// whole, through this process, which also draws the progress bar (frames done, rate, time left)
// there. A frame that cannot be written stops the film: the workers finish the frames they have
// begun, take no more, and the frames written stay. A missing folder of a frame's name is made (one
// level, as mkdir does). Workers end with this process, removing any frame half written.
// Returns "" when every frame was written, otherwise what went wrong first ("cannot write
// 'film/f00003.png': No space left on device", "cannot claim the 5.1 GiB of memory a 8192x8192
// picture needs").
std::string RenderFilm(const Film& film);
