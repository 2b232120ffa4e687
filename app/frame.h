// The arithmetic of the frame loop: drift, the rest test, pacing and the frame stamps.
#pragma once

#include <cstdint>

// Milliseconds from one frame's stamp to the next frame's deadline.
constexpr uint32_t FRAME_PERIOD_MS = 33;

// Moves POLYNOM_K by POLYNOM_K_SPEED: the real part first, then the imaginary part. Runs every
// frame, also at rest.
void DriftParameter();

// Whether the drift is fast enough to need a recomputation every frame: |POLYNOM_K_SPEED| > 1e-8.
bool IsDrifting();

// How long to sleep before `deadline`, in ms: deadline - now taken as a signed 32-bit value, or 0
// when that is not positive. Right across the wrap of the tick counter.
uint32_t PacingDelay(uint32_t deadline, uint32_t now);

// Records a frame's stamp: stamps[frames mod 10] = ticks, then frames grows by one. Past the
// largest int the count folds back to a value of 10 or more with the same ring position, so the
// ring index stays in 0..9 and the panel keeps reading a full ring.
void StampFrame(uint32_t ticks);
