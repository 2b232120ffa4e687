// The renderer's threads: every range of a loop done once, on any number of threads, and on the
// calling thread alone when the system refuses the others.
#include "render/workers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_pool.h"

// The sanitizers reserve far more address space than any limit that refuses a thread's stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SERIES_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SERIES_TEST_SANITIZED 1
#endif
#endif

namespace {

struct Tally {
  std::vector<std::atomic<int>> done;
  std::mutex lock;
  std::set<std::thread::id> threads;
  explicit Tally(int count) : done(static_cast<std::size_t>(count)) {}
  // The indices not done exactly once.
  int Wrong() const {
    int wrong = 0;
    for (const std::atomic<int>& d : done) wrong += d.load() != 1;
    return wrong;
  }
};

// Runs a loop over [0, count) on `threads` threads; the tally says what was done and by whom.
void RunLoop(int threads, int count, Tally& tally) {
  Workers workers = {threads};
  auto body = [&tally](int first, int last) {
    for (int k = first; k < last; ++k) ++tally.done[static_cast<std::size_t>(k)];
    const std::lock_guard<std::mutex> hold(tally.lock);
    tally.threads.insert(std::this_thread::get_id());
  };
  SpreadLoop(WorkerSpread(workers), "test", count, body);
}

TEST(WorkersTest, EveryRangeIsDoneOnceOnAnyNumberOfThreads) {
  const struct {
    int threads, count;
  } cases[] = {{1, 1000}, {4, 1000}, {15, 7}, {64, 5000}, {3, 1}};
  for (const auto& c : cases) {
    Tally tally(c.count);
    RunLoop(c.threads, c.count, tally);
    EXPECT_EQ(tally.Wrong(), 0) << c.threads << " threads, " << c.count;
    EXPECT_LE(tally.threads.size(), static_cast<std::size_t>(c.threads));
  }
}

// The pool explorer mode keeps: its threads started once and reused by loop after loop, each
// loop's ranges done once, on the pool's threads and the caller's alone.
TEST(WorkersTest, APoolDoesEveryRangeOnceLoopAfterLoop) {
  // Kept for the program's life, as the window keeps its own.
  static ThreadPool* const pool = StartThreadPool(6);
  EXPECT_EQ(PoolThreads(pool), 6);
  std::set<std::thread::id> seen;
  for (int loop = 0; loop < 200; ++loop) {
    const int count = 1 + (loop * 37) % 3000;
    Tally tally(count);
    auto body = [&tally](int first, int last) {
      for (int k = first; k < last; ++k) ++tally.done[static_cast<std::size_t>(k)];
      const std::lock_guard<std::mutex> hold(tally.lock);
      tally.threads.insert(std::this_thread::get_id());
    };
    SpreadLoop(PoolSpread(pool), "test", count, body);
    ASSERT_EQ(tally.Wrong(), 0) << "loop " << loop << ", " << count;
    seen.insert(tally.threads.begin(), tally.threads.end());
  }
  // No thread is started for a loop: the same few do them all.
  EXPECT_LE(seen.size(), 6u);
  static ThreadPool* const alone = StartThreadPool(1);
  Tally tally(100);
  auto body = [&tally](int first, int last) {
    for (int k = first; k < last; ++k) ++tally.done[static_cast<std::size_t>(k)];
    const std::lock_guard<std::mutex> hold(tally.lock);
    tally.threads.insert(std::this_thread::get_id());
  };
  SpreadLoop(PoolSpread(alone), "test", 100, body);
  EXPECT_EQ(tally.Wrong(), 0);
  EXPECT_EQ(tally.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// With the address space limited to what the process holds and a little more, no thread's stack
// fits: the loop must still be done, on the calling thread alone.
TEST(WorkersTest, RefusedThreadsLeaveTheLoopToTheCallingThread) {
#ifdef SERIES_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' reservations exceed any such limit";
#else
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  const auto refused = [] {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    Tally tally(1000);
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit = {room + (4 << 20), room + (4 << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    // The limit must refuse a thread, or the test shows nothing.
    try {
      std::thread([] {}).join();
      std::_Exit(2);
    } catch (const std::system_error&) {
    }
    RunLoop(8, 1000, tally);
    std::exit(tally.Wrong() != 0 ? 1 : tally.threads.size() != 1 ? 2 : 0);
  };
  EXPECT_EXIT(refused(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
