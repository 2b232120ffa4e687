/*
 * Steps the drifting parameter and does the frame timing on tick values passed in, reading no
 * clock itself.
 */
#include "app/frame.h"

#include <climits>
#include <cmath>

#include "app/state.h"

void DriftParameter() {
  POLYNOM_K.real(POLYNOM_K.real() + POLYNOM_K_SPEED.real());
  POLYNOM_K.imag(POLYNOM_K.imag() + POLYNOM_K_SPEED.imag());
}

bool IsDrifting() {
  const double re = POLYNOM_K_SPEED.real();
  const double im = POLYNOM_K_SPEED.imag();
  return std::sqrt(re * re + im * im) > 1e-8;
}

uint32_t PacingDelay(uint32_t deadline, uint32_t now) {
  // The subtraction wraps first: deadline 5 and now 4294967290 give 11.
  const int32_t left = static_cast<int32_t>(deadline - now);
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void StampFrame(uint32_t ticks) {
  const int32_t slot = fpscounter.frames % 10;
  fpscounter.stamps[slot] = ticks;
  // With a 32-bit int, INT_MAX sits in slot 7 and becomes 18, so slot 8 follows.
  fpscounter.frames = fpscounter.frames == INT_MAX ? 10 + (slot + 1) % 10 : fpscounter.frames + 1;
}
