// Threads started once and kept, for the loops of pictures made again and again (explorer mode's
// plot): each loop's ranges are handed out in turn to the pool's threads and the calling one.
//
// Invariant: a loop's ranges cover [0, count) exactly once and the call returns only when every
// range is done, so a stage writes the same results on any number of threads (base/spread.h). One
// caller at a time: the pool runs one loop, from one thread, at once.
#pragma once

#include "base/spread.h"

struct ThreadPool;

// Starts `threads` - 1 helper threads (threads >= 1; 1 starts none) that wait for loops. Threads
// the system refuses are done without: the calling thread always works. Never null.
ThreadPool* StartThreadPool(int threads);

// The threads a pool works with: its helpers that started, and the calling thread.
int PoolThreads(const ThreadPool* pool);

// One thread per processor the program may run on (its affinity mask), at least 1.
int ProcessorCount();

// A spread that runs each loop on the pool. `pool` must outlive the spread's use.
Spread PoolSpread(ThreadPool* pool);
