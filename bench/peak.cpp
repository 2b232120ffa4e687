// The core's peak rate of double-precision multiplies and additions without fused operations,
// measured with independent chains on the widest vectors the CPU has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/peak.cpp"
#include "bench/peak.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace series_bench {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Seven chains of each kind: more than the six that cover a three-cycle latency on two units of
// each kind, and with the two constants still within the sixteen vector registers.
constexpr int kChains = 7;

double PeakKernel(long rounds, double seed) {
  const hn::ScalableTag<double> d;
  using V = hn::Vec<decltype(d)>;
  V product[kChains], sum[kChains];
#pragma GCC unroll 16
  for (int c = 0; c < kChains; ++c) {
    product[c] = hn::Set(d, seed + c + 1.0);
    sum[c] = hn::Set(d, seed - c);
  }
  // Two million multiplies by 1 - 1e-7 shrink a value by a factor of e^-0.2 only, and the sums
  // stay far from overflow: no operand ever becomes subnormal or infinite.
  const V factor = hn::Set(d, 1.0 - 1e-7);
  const V step = hn::Set(d, 1e-3);
  for (long r = 0; r < rounds; ++r) {
#pragma GCC unroll 16
    for (int c = 0; c < kChains; ++c) {
      product[c] = hn::Mul(product[c], factor);
      sum[c] = hn::Add(sum[c], step);
    }
#pragma GCC unroll 16
    for (int c = 0; c < kChains; ++c) {
      product[c] = hn::Mul(product[c], factor);
      sum[c] = hn::Add(sum[c], step);
    }
  }
  V total = hn::Zero(d);
  for (int c = 0; c < kChains; ++c) total = hn::Add(total, hn::Add(product[c], sum[c]));
  return hn::GetLane(total);
}

double PeakLanes() {
  return static_cast<double>(hn::Lanes(hn::ScalableTag<double>()));
}

}  // namespace HWY_NAMESPACE
}  // namespace series_bench
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace series_bench {
HWY_EXPORT(PeakKernel);
HWY_EXPORT(PeakLanes);
}  // namespace series_bench

double RunPeakKernel(long rounds, double seed) {
  return HWY_DYNAMIC_DISPATCH(series_bench::PeakKernel)(rounds, seed);
}

double PeakOperationsPerRound() {
  return 4.0 * 7.0 * HWY_DYNAMIC_DISPATCH(series_bench::PeakLanes)();
}
#endif
