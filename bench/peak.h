#pragma once

// Runs `rounds` rounds of independent vector multiplies and additions; returns a value that
// depends on all of them, so that none can be left out.
double RunPeakKernel(long rounds, double seed);

// Double-precision operations in one round.
double PeakOperationsPerRound();
