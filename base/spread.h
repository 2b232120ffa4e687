// How a stage's loop over [0, count) is spread over threads.
//
// A stage hands its loop body over as work(context, first, last); `run` calls it on ranges that
// cover [0, count) exactly once, in any order and on any threads, and returns when all of them
// are done. Every body writes only its own range's part of its output, so no result depends on
// how the ranges fell. The core never starts a thread: the window uses ONE_THREAD, the renderer
// its workers (render/workers.h).
#pragma once

using RangeWork = void (*)(void* context, int first, int last);

struct Spread {
  // `phase` names the loop for a progress display ("grid", "rank"); it may be ignored.
  void (*run)(const Spread& spread, const char* phase, int count, RangeWork work, void* context);
  void* runner;  // the run function's own state
};

inline void RunOnThisThread(const Spread&, const char*, int count, RangeWork work, void* context) {
  if (count > 0) work(context, 0, count);
}

// The whole range in one call, on the calling thread.
inline constexpr Spread ONE_THREAD = {&RunOnThisThread, nullptr};

// Runs body(first, last) over [0, count) as `spread` decides.
template <class Body>
void SpreadLoop(const Spread& spread, const char* phase, int count, Body& body) {
  const RangeWork work = [](void* context, int first, int last) {
    (*static_cast<Body*>(context))(first, last);
  };
  spread.run(spread, phase, count, work, &body);
}
