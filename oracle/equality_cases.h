// The settings at which the tests hold the window's fast recomputation to the straightforward
// one, bit for bit; the differential fuzzer's seeds are made from them too.
#pragma once

#include <cfloat>
#include <limits>

#include "app/state.h"

struct EqualityCase {
  const char* name;
  Settings settings;  // what differs from the start settings
  bool zero_radius;   // the radius forced to 0 after the coefficients
};

inline const EqualityCase EQUALITY_CASES[] = {
    {"defaults", {}, false},
    {"bands off", {.bands = false}, false},
    {"borders off", {.border = false}, false},
    {"reflection off", {.reflect = false}, false},
    {"off axis", {.x = {-0.5, 0.5}}, false},
    {"one term", {.x = {0.3, 0.1}, .M = 1}, false},
    {"two terms", {.x = {0.3, 0.1}, .M = 2, .bands = false}, false},
    {"three terms", {.x = {0.3, 0.1}, .M = 3, .levels = 3, .reflect = false}, false},
    {"overflow to infinity and NaN", {.x = {-0.5, 0.5}, .M = 3200, .reflect = false}, false},
    {"3200 terms reflected", {.x = {-0.5, 0.5}, .M = 3200, .bands = false}, false},
    {"huge coefficients", {.x = {1e200, 0.0}}, false},
    {"zero radius", {}, true},
    {"two levels", {.x = {0.2, -0.7}, .M = 60, .levels = 2}, false},
    {"eleven levels", {.x = {0.2, -0.7}, .M = 60, .levels = 11}, false},
    {"more levels than cells", {.x = {0.2, -0.7}, .M = 60, .levels = 1000000}, false},
    {"largest square", {.half_size = 0x1p1014}, false},
    {"largest square unreflected", {.reflect = false, .half_size = 0x1p1014}, false},
    {"smallest square", {.half_size = DBL_MIN}, false},
    {"infinite square", {.half_size = std::numeric_limits<double>::infinity()}, false},
    // Real coefficients with P not even: rows whose coordinates are exact negatives take their
    // values from each other, at every zoom.
    {"real x", {.x = {-1.0 + 0.1, 0.0}}, false},
    {"real x, imaginary part -0", {.x = {-0.9, -0.0}, .bands = false}, false},
    {"real x zoomed in", {.x = {-0.9, 0.0}, .half_size = 0.5}, false},
    {"real x zoomed far in", {.x = {-0.9, 0.0}, .levels = 70, .half_size = 0x1p-20}, false},
    {"real x, smallest square", {.x = {-0.9, 0.0}, .half_size = DBL_MIN}, false},
    {"real x, largest square", {.x = {-0.9, 0.0}, .half_size = 0x1p1014}, false},
    {"real x, largest square unreflected",
     {.x = {-0.9, 0.0}, .reflect = false, .half_size = 0x1p1014},
     false},
    {"real x overflowing to infinity and NaN",
     {.x = {-0.9, 0.0}, .M = 800, .reflect = false},
     false},
    {"real x, zero radius", {.x = {0.7, 0.0}, .M = 400}, true},
    // A view the start options can give the window: a centre and another part of P.
    {"centre off the origin, phase",
     {.x = {-0.5, 0.5}, .half_size = 0.3, .centre = {0.62, -0.78}, .part = Part::kArg},
     false},
    {"real x, centre on the real axis, imaginary part",
     {.x = {-0.9, 0.0}, .centre = {-0.25, 0.0}, .part = Part::kIm},
     false},
    {"real x, centre on the real axis", {.x = {-0.9, 0.0}, .centre = {-0.25, 0.0}}, false},
};
