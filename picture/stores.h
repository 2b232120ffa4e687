// The stores of one W by H picture: every table its stages write, in one description.
//
// Invariant: the stores of a picture are claimed whole, before any work, in one block that they
// own and give back when they are destroyed; PictureStoreBytes is exactly that block's size. The
// window's are its static tables instead, handed to the same stages piece by piece (its
// geometry's, CalcGrid's value grid, MakeGradient's colouring stores and `data`).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/state.h"
#include "colouring/gradient.h"
#include "series/grid_geometry.h"

struct PictureStores {
  GridSize size{0, 0};       // W by H; 0 by 0 before a claim
  KeptGeometry geometry{};   // the square's axes, moduli and mirror plan, built for every picture
  double* values = nullptr;  // W * H, [column][row]
  // The ranking groups (which share their memory with geometry.tables.modulus: the moduli are
  // read by the grid only, the groups written after it, so the geometry is never kept), the
  // ranking's buffers, tables and blocks, the bands below each group, the border marks.
  GradientStore gradient{};
  Color* image = nullptr;  // W * H, [column][row]
  uint8_t* rgb = nullptr;  // 3 * W * H, rows from the top

  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<void, Free> block;  // the memory all of the above lie in
};

// The ranking blocks of a picture made on `threads` threads: 1 to MAX_RANK_BLOCKS.
int RankingBlocks(int threads);

// The bytes ClaimPictureStores takes for a W by H picture on `threads` threads.
uint64_t PictureStoreBytes(GridSize size, int threads);

// Claims every store of a W by H picture (GridSizeInBounds) to be made on `threads`
// threads (RankingBlocks of them; the picture is the same for any) into `stores`, replacing what
// they held. The ranking tables start zeroed, as a ranking needs them. False, with `stores`
// empty, when the memory cannot be had.
bool ClaimPictureStores(GridSize size, int threads, PictureStores& stores);
