#include "render/workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "render/progress.h"

namespace {

// Ranges small enough that threads finish together although columns differ in cost (those that
// stop early on NaN, those inside the radius), large enough that taking one costs nothing.
constexpr int kRangesPerThread = 32;

struct Loop {
  int count;
  int chunk;
  RangeWork work;
  void* context;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
};

// Takes ranges until none is left; the calling thread reports the progress.
void TakeRanges(Loop& loop, bool report) {
  for (;;) {
    const int first = loop.next.fetch_add(loop.chunk);
    if (first >= loop.count) return;
    const int last = std::min(loop.count, first + loop.chunk);
    loop.work(loop.context, first, last);
    const int done = loop.done.fetch_add(last - first) + (last - first);
    if (report) ProgressUpdate(done);
  }
}

void RunOnWorkers(const Spread& spread, const char* phase, int count, RangeWork work,
                  void* context) {
  if (count <= 0) return;
  const Workers& workers = *static_cast<const Workers*>(spread.runner);
  const int threads = std::max(1, std::min(workers.threads, count));
  Loop loop;
  loop.count = count;
  loop.chunk = std::max(1, count / (threads * kRangesPerThread));
  loop.work = work;
  loop.context = context;
  // A loop of blocks or groups stands for the cells they hold, about evenly.
  ProgressBegin(phase, count, "cells", std::max<int64_t>(1, workers.cells / count));
  std::vector<std::thread> helpers;
  // A thread the system refuses (a limit on threads, memory or address space) only slows the
  // loop; std::thread says so by an exception, which ends the starting here.
  try {
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t) helpers.emplace_back([&loop] { TakeRanges(loop, false); });
  } catch (const std::exception&) {
  }
  TakeRanges(loop, true);
  for (std::thread& helper : helpers) helper.join();
  ProgressUpdate(count);
}

}  // namespace

Spread WorkerSpread(Workers& w) {
  return {&RunOnWorkers, &w};
}
