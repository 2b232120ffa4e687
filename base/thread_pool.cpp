#include "base/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Ranges small enough that threads finish together although columns differ in cost, large
// enough that taking one costs nothing.
constexpr int kRangesPerThread = 16;

struct Loop {
  int count = 0;
  int chunk = 1;
  RangeWork work = nullptr;
  void* context = nullptr;
  std::atomic<int> next{0};
};

void TakeRanges(Loop& loop) {
  for (;;) {
    const int first = loop.next.fetch_add(loop.chunk);
    if (first >= loop.count) return;
    loop.work(loop.context, first, std::min(loop.count, first + loop.chunk));
  }
}

}  // namespace

struct ThreadPool {
  std::mutex mutex;
  std::condition_variable wake;  // a new loop, for the helpers
  std::condition_variable idle;  // the last helper has left the loop, for the caller
  Loop loop;
  long generation = 0;  // loops begun; a helper joins each one once
  int busy = 0;         // helpers inside the current loop
  std::vector<std::thread> helpers;
};

namespace {

#ifndef __EMSCRIPTEN__
void Help(ThreadPool& pool) {
  long seen = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.wake.wait(lock, [&pool, seen] { return pool.generation != seen; });
    seen = pool.generation;
    ++pool.busy;
    lock.unlock();
    TakeRanges(pool.loop);
    lock.lock();
    if (--pool.busy == 0) pool.idle.notify_one();
  }
}
#endif

void RunOnPool(const Spread& spread, const char*, int count, RangeWork work, void* context) {
  if (count <= 0) return;
  ThreadPool& pool = *static_cast<ThreadPool*>(spread.runner);
  const int threads = static_cast<int>(pool.helpers.size()) + 1;
  if (threads == 1 || count == 1) {
    work(context, 0, count);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    // Helpers still leaving the last loop have taken its last range already.
    pool.idle.wait(lock, [&pool] { return pool.busy == 0; });
    pool.loop.count = count;
    pool.loop.chunk = std::max(1, count / (threads * kRangesPerThread));
    pool.loop.work = work;
    pool.loop.context = context;
    pool.loop.next.store(0);
    ++pool.generation;
  }
  pool.wake.notify_all();
  TakeRanges(pool.loop);
  // Every range is taken; the call returns when the helpers have finished theirs.
  std::unique_lock<std::mutex> lock(pool.mutex);
  pool.idle.wait(lock, [&pool] { return pool.busy == 0; });
}

}  // namespace

ThreadPool* StartThreadPool(int threads) {
  // Kept for the program's life: its helpers wait on it until the process ends.
  ThreadPool* pool = new ThreadPool;
#ifndef __EMSCRIPTEN__
  // A thread the system refuses only slows the loops; std::thread says so by an exception, which
  // ends the starting here.
  try {
    pool->helpers.reserve(static_cast<std::size_t>(std::max(0, threads - 1)));
    for (int t = 1; t < threads; ++t) pool->helpers.emplace_back([pool] { Help(*pool); });
  } catch (const std::exception&) {
  }
#else
  // The page's build has no threads of its own.
  static_cast<void>(threads);
#endif
  for (std::thread& helper : pool->helpers) helper.detach();
  return pool;
}

int PoolThreads(const ThreadPool* pool) {
  return static_cast<int>(pool->helpers.size()) + 1;
}

int ProcessorCount() {
#ifndef __EMSCRIPTEN__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count >= 1) return count;
  }
#endif
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware >= 1 ? static_cast<int>(hardware) : 1;
}

Spread PoolSpread(ThreadPool* pool) {
  return {&RunOnPool, pool};
}
