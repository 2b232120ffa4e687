// Shared set-up of the core's tests: the settings back at their start values before each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/state.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { RestoreStartSettings(); }
};

// A folder of the test's own under the temporary folder, removed with what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "series-test-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // "" when none could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs `work` and returns what it wrote to the standard error stream (the timing lines), which so
// stays out of the test's output. The one place that uses GoogleTest's internal capture.
template <class Work>
std::string CapturedStderr(Work work) {
  testing::internal::CaptureStderr();
  work();
  return testing::internal::GetCapturedStderr();
}

inline bool SameColor(const Color& x, const Color& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

inline ::testing::AssertionResult ColorIs(const Color& c, int r, int g, int b) {
  if (c.r == r && c.g == g && c.b == b && c.a == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", a " << int(c.a)
         << "), expected (" << r << ", " << g << ", " << b << ", a 0)";
}
