#include "app/replay.h"

#include "app/frame.h"
#include "app/keys.h"
#include "app/state.h"

void ReplayKeys(const std::vector<int>& keys) {
  for (const int key : keys) {
    LoopFlags flags = {true, false};
    DriftParameter();
    HandleKey(key, flags);
  }
}

std::vector<std::complex<double>> FilmXs(int count) {
  std::vector<std::complex<double>> xs;
  xs.reserve(static_cast<std::size_t>(count));
  xs.push_back(POLYNOM_K);
  for (int f = 1; f < count; ++f) {
    DriftParameter();
    xs.push_back(POLYNOM_K);
  }
  return xs;
}
