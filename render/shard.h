// Which frames of a film one run makes: a range's numbers, and the run's share of them when a
// film is split over several runs (an array job's tasks, the jobs of GNU parallel), each frame
// made by one run alone and the same file whichever run made it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The numbers of `count` frames from `first`, every `step`-th. count >= 0, step >= 1.
std::vector<int64_t> FrameNumbers(int64_t first, int64_t count, int64_t step);

// The `index`-th of `count` shares of `numbers`: a run of consecutive entries, the first
// numbers.size() % count shares one entry longer than the others, so that the shares, in order,
// are `numbers` once each. 0 <= index < count.
std::vector<int64_t> ShareOf(const std::vector<int64_t>& numbers, int index, int count);

// The share that the variables of an array job of Slurm give its task, or why they give none.
struct Share {
  int index = 0;      // SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN
  int count = 1;      // SLURM_ARRAY_TASK_COUNT
  std::string error;  // "" or why: a variable missing or not a number, a step other than 1, an
                      // array of tasks that are not MIN to MAX
};

// The share of the task that `variable` (getenv, or a stand-in) describes. Shares need an array of
// consecutive task numbers (--array=0-15, or 1-16): a stepped or listed array is refused.
Share SlurmShare(const char* (*variable)(const char* name));
