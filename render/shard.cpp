/*
 * Lists a film's frame numbers and cuts out the part one run makes. SlurmShare turns an array
 * task's variables into an index and a count, which ShareOf applies to the list from FrameNumbers.
 * A share without an error meets ShareOf's precondition, because the task number has been checked
 * to lie within the array's range.
 */
#include "render/shard.h"

#include "base/check.h"
#include "settings/values.h"

std::vector<int64_t> FrameNumbers(int64_t first, int64_t count, int64_t step) {
  SERIES_CHECK(count >= 0 && step >= 1);
  std::vector<int64_t> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  // From 5, three frames with step 10 are 5, 15, 25.
  for (int64_t k = 0; k < count; ++k) numbers.push_back(first + k * step);
  return numbers;
}

std::vector<int64_t> ShareOf(const std::vector<int64_t>& numbers, int index, int count) {
  SERIES_CHECK(0 <= index && index < count);
  const auto n = static_cast<int64_t>(numbers.size());
  const int64_t base = n / count;
  const int64_t longer = n % count;
  // Each earlier share that is one longer shifts the start by one. Ten numbers in 3 shares give
  // base 3 and longer 1: starts 0, 4, 7 and sizes 4, 3, 3. With fewer numbers than shares, the
  // last shares are empty.
  const int64_t from = index * base + (index < longer ? index : longer);
  const int64_t size = base + (index < longer ? 1 : 0);
  return std::vector<int64_t>(numbers.begin() + from, numbers.begin() + from + size);
}

// Failures return index 0 of 1, which would be the whole film, so callers must test `error` first.
Share SlurmShare(const char* (*variable)(const char* name)) {
  const char* names[] = {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_MAX",
                         "SLURM_ARRAY_TASK_COUNT"};
  int values[4] = {};
  for (int k = 0; k < 4; ++k) {
    const char* text = variable(names[k]);
    if (text == nullptr) {
      return {0, 1,
              std::string(names[k]) +
                  " is not set: --shard slurm is for the tasks of an array "
                  "job (sbatch --array=0-15)"};
    }
    // At most nine digits, so that differences of two stay within an int.
    if (!ReadWholeValue(text, 0, 999999999, values[k]).empty()) {
      return {0, 1, std::string(names[k]) + " is '" + text + "', not a task's number"};
    }
  }
  const int id = values[0];
  const int low = values[1];
  const int high = values[2];
  const int count = values[3];
  const char* step = variable("SLURM_ARRAY_TASK_STEP");
  // An unset step is accepted; a set one is compared as text.
  if (step != nullptr && std::string(step) != "1") {
    return {0, 1,
            "the array's step is " + std::string(step) +
                " (SLURM_ARRAY_TASK_STEP): shares need consecutive tasks, such as --array=0-15"};
  }
  // A list such as 0,2,5 has 3 tasks where 0 to 5 would need 6, so it is refused. For 1-16, task 3
  // passes and gets index 2 of 16.
  if (low > high || count != high - low + 1 || id < low || id > high) {
    return {0, 1,
            "the array's " + std::to_string(count) + " tasks are not all of " +
                std::to_string(low) + " to " + std::to_string(high) +
                ": shares need consecutive tasks, such as --array=0-15"};
  }
  return {id - low, count, ""};
}
