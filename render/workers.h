// The renderer's threads: the loops of one picture's stages spread over several processors.
//
// Invariant: a loop's ranges are handed out in turn to the threads (the calling one among them),
// each range to one thread, and the call returns only when every range is done; the calling
// thread alone draws the progress bar. Whatever the number of threads, every stage writes the
// same results (base/spread.h).
#pragma once

#include <cstdint>

#include "base/spread.h"
#include "base/thread_pool.h"  // ProcessorCount

// How many threads a loop may use: threads >= 1.
struct Workers {
  int threads;
  int64_t cells = 0;  // the picture's N * N cells, which every loop goes over once: the progress
                      // bar's rate counts them
};

// A spread that runs each loop on w's threads, the calling thread included, with the loop's
// phase and its progress on the progress bar (render/progress.h). `w` must outlive the spread's
// use. Threads that cannot be started are done without: the calling thread always works.
Spread WorkerSpread(Workers& w);
