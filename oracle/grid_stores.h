// The working stores of one N by N picture as the fast stages take them, in plain vectors, for
// the tests and benchmarks that run the stages at sizes other than the window's. (series-render
// claims its own, counted against the memory it may use: render/picture.h.)
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/state.h"
#include "colouring/gradient.h"
#include "colouring/ranking.h"

struct GridStores {
  explicit GridStores(int size)
      : N(size),
        cells(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)),
        column(static_cast<std::size_t>(size)),
        row(static_cast<std::size_t>(size)),
        modulus(cells),
        values(cells),
        groups(cells),
        entries(cells),
        spare(cells),
        group_band(RANK_GROUPS),
        marks(new bool[cells]),
        image(cells),
        tables(new RankingTables()) {}

  // The ranking's, colouring's and border pass's share of the stores, on one ranking block.
  GradientStore Store() {
    return {N,
            groups.data(),
            {entries.data(), spare.data(), tables.get()},
            group_band.data(),
            marks.get()};
  }

  int N;
  std::size_t cells;  // N * N
  std::vector<double> column, row, modulus, values;
  std::vector<uint16_t> groups;
  std::vector<RankedCell> entries, spare;
  std::vector<uint8_t> group_band;
  std::unique_ptr<bool[]> marks;
  std::vector<Color> image;
  std::unique_ptr<RankingTables> tables;  // value-initialised: the ranking needs them zeroed
};
