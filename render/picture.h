// One picture of the renderer at any size: its stores, claimed once per run, and its stages.
//
// Invariant: a picture reads its settings and writes its stores, the coefficient table and the
// radius (through CalcPolynomial) and nothing else of the program's state. At GRID_SIZE with the
// centre 0 and Re P it is exactly the window's picture.
#pragma once

#include <cstdint>

#include "app/spread.h"
#include "app/state.h"
#include "colouring/ranking.h"
#include "series/part.h"

// What one picture is; made without arguments, the window's picture at start (no marker).
struct PictureRequest {
  Settings settings = START_SETTINGS;  // x, M, bands, levels, border, reflection, half-size,
                                       // centre; the velocity is only kept in the PNG's chunks
  int size = GRID_SIZE;                // N, MIN_GRID_SIZE..MAX_GRID_SIZE
  Part part = Part::kRe;
  bool marker = false;

  bool operator==(const PictureRequest&) const = default;
};

// The stores of an N by N picture. `groups` shares its memory with `modulus`: the moduli are read
// by the grid only, the groups written after it.
struct PictureStores {
  int size;
  double* column;          // N
  double* row;             // N
  int* row_source;         // N, the rows' mirror plan
  int* mirror_rows;        // N
  double* modulus;         // N * N
  double* values;          // N * N
  uint16_t* groups;        // N * N, within `modulus`
  RankedCell* entries;     // N * N
  RankedCell* spare;       // N * N
  RankingTables* tables;   // one
  uint8_t* group_band;     // RANK_GROUPS
  int blocks;              // the ranking's blocks, 1..MAX_RANK_BLOCKS
  uint32_t* block_counts;  // blocks * RANK_GROUPS
  bool* marks;             // N * N
  Color* image;            // N * N, [column][row]
  uint8_t* rgb;            // 3 * N * N, rows from the top
};

// The bytes an N by N picture needs from claiming its stores to writing its PNG: the stores
// above (with the most blocks) and, for the PNG, twice the RGB image (the encoder's output
// buffer and its copy).
uint64_t PictureBytes(int N);

// Claims every store for an N by N picture to be made on `threads` threads (as many ranking
// blocks, up to MAX_RANK_BLOCKS; the picture is the same for any). False, with nothing claimed,
// when an allocation fails.
bool ClaimPictureStores(int N, int threads, PictureStores& stores);

// Gives the stores back; they may be claimed again.
void ReleasePictureStores(PictureStores& stores);

// Computes the picture into stores.rgb: the coefficients (CalcPolynomial, which writes its
// timing line when it recomputes), the square's geometry, the grid, "Calc grid: %lf\n" (the
// coefficients' time included), the colouring and border pass, "Calc gradient: %lf\n", the RGB
// image and the marker. The progress bar is cleared before each timing line. Loops are spread
// as `spread` decides; the picture is the same for any spread. Requires stores claimed for
// request.size.
void RenderPicture(const PictureRequest& request, PictureStores& stores, const Spread& spread);
