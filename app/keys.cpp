#include "app/keys.h"

#include <SDL_keysym.h>

#include <climits>
#include <complex>

#include "app/state.h"
#include "base/check.h"

namespace {

constexpr double kPositionStep = 0.1;
constexpr double kVelocityStep = 0.01;

// Doubling stops at MAX_HALF_SIZE, before the coordinate maps would overflow (x2pixel forms
// (x - MIN) * GRID_SIZE), also from a start option's half-size that is no power of two; halving
// stops before the bounds turn subnormal.
void ScaleSquare(double factor) {
  const double low = MIN * factor;
  const double high = MAX * factor;
  if (!HalfSizeInBounds(high)) return;
  MIN = low;
  MAX = high;
}

void MoreTerms() {
  const int doubled = POLYNOM_M << 1;
  if (doubled <= MAX_TERMS) POLYNOM_M = doubled;
}

void FewerTerms() {
  POLYNOM_M = POLYNOM_M / 2 < 1 ? 1 : POLYNOM_M / 2;
}

void FewerLevels() {
  LEVELS = LEVELS - 1 <= 1 ? 2 : LEVELS - 1;
}

void MoreLevels() {
  if (LEVELS < INT_MAX) ++LEVELS;
}

// Steps touch one part only; the other keeps its bits (a -0 included).
void StepReal(std::complex<double>& z, double step) {
  z.real(z.real() + step);
}
void StepImag(std::complex<double>& z, double step) {
  z.imag(z.imag() + step);
}

Palette NextPalette(Palette palette) {
  switch (palette) {
    case Palette::kWindow: return Palette::kCyclic;
    case Palette::kCyclic: return Palette::kViridis;
    case Palette::kViridis: return Palette::kGrey;
    case Palette::kGrey: return Palette::kWindow;
  }
  return Palette::kWindow;
}

Part NextPart(Part part) {
  switch (part) {
    case Part::kRe: return Part::kIm;
    case Part::kIm: return Part::kAbs;
    case Part::kAbs: return Part::kArg;
    case Part::kArg: return Part::kRe;
  }
  return Part::kRe;
}

}  // namespace

void HandleKey(int key, LoopFlags& flags) {
  flags.recompute = true;
  switch (key) {
    case SDLK_ESCAPE: flags.running = false; break;
    case SDLK_MINUS: ScaleSquare(2.0); break;
    case SDLK_EQUALS: ScaleSquare(0.5); break;
    case SDLK_0: MoreTerms(); break;
    case SDLK_9: FewerTerms(); break;
    case SDLK_LEFTBRACKET: FewerLevels(); break;
    case SDLK_RIGHTBRACKET: MoreLevels(); break;
    case SDLK_a: StepReal(POLYNOM_K, -kPositionStep); break;
    case SDLK_d: StepReal(POLYNOM_K, kPositionStep); break;
    case SDLK_w: StepImag(POLYNOM_K, kPositionStep); break;
    case SDLK_s: StepImag(POLYNOM_K, -kPositionStep); break;
    case SDLK_UP: StepImag(POLYNOM_K_SPEED, kVelocityStep); break;
    case SDLK_DOWN: StepImag(POLYNOM_K_SPEED, -kVelocityStep); break;
    case SDLK_RIGHT: StepReal(POLYNOM_K_SPEED, kVelocityStep); break;
    case SDLK_LEFT: StepReal(POLYNOM_K_SPEED, -kVelocityStep); break;
    case SDLK_b: BORDER_IS_ON = !BORDER_IS_ON; break;
    case SDLK_l: LEVELS_IS_ON = !LEVELS_IS_ON; break;
    case SDLK_q: IS_ANALYTICAL_CONTINUATION = !IS_ANALYTICAL_CONTINUATION; break;
    default: break;
  }
  // The bounds of state.h that the commands keep (the square's are kept by the refused steps).
  SERIES_CHECK(1 <= POLYNOM_M && POLYNOM_M <= MAX_TERMS);
  SERIES_CHECK(LEVELS >= 2);
  SERIES_CHECK(MIN == -MAX);
}

void HandleExplorerKey(int key, bool& save) {
  switch (key) {
    case SDLK_TAB: PART = NextPart(PART); break;
    // Any half-size the keys leave gives finite edges about 0.
    case SDLK_c: CENTRE = {0.0, 0.0}; break;
    case SDLK_k: PALETTE = NextPalette(PALETTE); break;
    case SDLK_p: save = true; break;
    default: break;
  }
}

void PressNamedKey(int key, LoopFlags& flags) {
  HandleKey(key, flags);
  bool save = false;
  HandleExplorerKey(key, save);
}

void HandleExplorerModeKey(int key, LoopFlags& flags, ExplorerAsks& asks) {
  if (key == SDLK_h) {
    asks.help = !asks.help;
    return;
  }
  if (key == SDLK_EQUALS && !ZoomInAllowed(CurrentSettings(), PLOT_SIZE)) {
    flags.recompute = true;
    return;
  }
  HandleKey(key, flags);
  HandleExplorerKey(key, asks.save);
}
