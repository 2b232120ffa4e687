// Why a picture of series-render came out black, or nearly: a picture whose values are all NaN or
// within 1e-8 of zero has no ranked cell and is black throughout, and coefficients beyond the
// doubles make NaN of the values they reach. Said in one line, for the renderer alone.
#pragma once

#include <string>

#include "app/state.h"

// The note for a picture whose `values` (W * H, as the grid wrote them) were computed from the
// coefficients p_0 .. p_M now in p_values, or "" when no cell is left unranked by either cause:
//   "coefficient 3107 overflowed; every value is infinite or NaN, so the picture is black"
//   "coefficient 3107 overflowed; 52000 of the 160000 values are NaN, and black"
//   "every value is NaN or within 1e-8 of zero, so the picture is black"
// The coefficient named is the first whose real or imaginary part is not finite. Requires
// 1 <= M <= MAX_TERMS and both sides at least 1.
std::string BlackPictureNote(const double* values, GridSize size, int M);
