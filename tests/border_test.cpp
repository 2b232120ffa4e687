/*
 * Checks which cells the border pass darkens and by how much. Most tests paint the shared image,
 * plant a few cells of another colour, run the pass through Darken and compare the result with the
 * copy taken just before it. The rule they pin down is that a cell is marked when one of its up to
 * eight neighbours has a strictly greater colour. The last test compares MakeGradient's own border
 * switch with a separate run of the pass.
 */
#include "colouring/border.h"

#include <cstring>

#include "colouring/gradient.h"
#include "fixture.h"
#include "tests/support/window_border.h"

namespace {

Color image[GRID_SIZE][GRID_SIZE];
Color before[GRID_SIZE][GRID_SIZE];

// The colour of band 0 to 9 of a ten-level picture. A lower band has the greater colour, so of two
// adjoining bands the higher-numbered one is marked.
Color Band(int band) {
  return RampColor(BandT(band / 9.0, 10));
}

class BorderTest : public CoreTest {
 protected:
  static void Fill(const Color& c) {
    for (auto& column : image)
      for (Color& cell : column) cell = c;
  }
  static void Darken() {
    std::memcpy(before, image, sizeof image);
    DarkenBorders(image);
  }
  // Sees a changed colour, not a mark: a black cell that is marked stays black and is not counted.
  static bool Darkened(int i, int j) { return !SameColor(image[i][j], before[i][j]); }
  static int DarkenedCount() {
    int n = 0;
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) n += Darkened(i, j);
    return n;
  }
};

// The results are 10/11 of the byte, rounded down: 230 gives 209.09, so 209. The exception is 110,
// which gives 99 and not 100, as a double division by 1.1 falls just short of 100 before it is
// cut.
TEST_F(BorderTest, DarkenedBytes) {
  const uint8_t cases[][2] = {{230, 209}, {190, 172}, {25, 22},  {2, 1},   {1, 0},
                              {0, 0},     {22, 20},   {110, 99}, {11, 10}, {255, 231}};
  for (const auto& c : cases) EXPECT_EQ(DarkenByte(c[0]), c[1]) << int{c[0]};
}

TEST_F(BorderTest, ColourOrderIsRedThenGreenThenBlue) {
  EXPECT_TRUE(ColorGreater(Color(2, 0, 0), Color(1, 255, 255)));
  EXPECT_TRUE(ColorGreater(Color(1, 2, 0), Color(1, 1, 255)));
  EXPECT_TRUE(ColorGreater(Color(1, 1, 2), Color(1, 1, 1)));
  EXPECT_FALSE(ColorGreater(Color(1, 1, 1), Color(1, 1, 1)));
  Color with_a(1, 1, 1);
  with_a.a = 200;
  // Alpha takes no part in the order, and equal colours are not greater.
  EXPECT_FALSE(ColorGreater(with_a, Color(1, 1, 1)));
}

TEST_F(BorderTest, MarkedBandColoursOfTenLevels) {
  // Row 0 is a filler: the loop starts at band 1.
  const int expected[10][3] = {{0, 0, 0},     {196, 154, 1}, {183, 138, 3}, {171, 121, 6},
                               {159, 105, 8}, {148, 88, 10}, {135, 71, 12}, {123, 55, 15},
                               {110, 39, 17}, {99, 22, 20}};
  for (int band = 1; band < 10; ++band) {
    // A single cell of the band at the centre of a band-0 field: it is marked, the field is not.
    Fill(Band(0));
    image[200][200] = Band(band);
    Darken();
    EXPECT_TRUE(ColorIs(image[200][200], expected[band][0], expected[band][1], expected[band][2]))
        << band;
    EXPECT_EQ(DarkenedCount(), 1) << band;
  }
}

TEST_F(BorderTest, LowerCellInsideHigherRegionGetsARing) {
  Fill(Band(6));
  image[100][100] = Band(5);  // the greater colour
  Darken();
  EXPECT_FALSE(Darkened(100, 100));
  // All eight neighbours see the greater centre, the diagonal ones too.
  EXPECT_EQ(DarkenedCount(), 8);
  for (int p = 99; p <= 101; ++p)
    for (int q = 99; q <= 101; ++q)
      if (p != 100 || q != 100) {
        EXPECT_TRUE(Darkened(p, q)) << p << " " << q;
      }
}

TEST_F(BorderTest, HigherCellInsideLowerRegionIsMarkedAlone) {
  Fill(Band(5));
  image[100][100] = Band(6);
  Darken();
  EXPECT_TRUE(Darkened(100, 100));
  EXPECT_EQ(DarkenedCount(), 1);
}

TEST_F(BorderTest, UniformImagesAreUnchanged) {
  for (const Color& c : {Black(), Band(3)}) {
    Fill(c);
    Darken();
    EXPECT_EQ(DarkenedCount(), 0);
  }
}

TEST_F(BorderTest, CornersSeeOnlyTheirThreeNeighbours) {
  Fill(Band(9));
  // Greater cells just out of reach of the corners, and across the edges where indices would wrap.
  image[0][2] = image[2][0] = image[399][0] = image[0][399] = Band(0);
  // The far corner's counterparts, two cells away along each edge.
  image[397][399] = image[399][397] = Band(0);
  Darken();
  EXPECT_FALSE(Darkened(0, 0));
  EXPECT_FALSE(Darkened(399, 399));
  Fill(Band(9));
  // Now each corner's diagonal neighbour is greater, which is within reach.
  image[1][1] = image[398][398] = Band(0);
  Darken();
  EXPECT_TRUE(Darkened(0, 0));
  EXPECT_TRUE(Darkened(399, 399));
}

TEST_F(BorderTest, BlackCellsNextToRankedOnesAreMarkedAndStayBlack) {
  Fill(Band(4));
  image[50][60] = Black();
  Darken();
  EXPECT_TRUE(ColorIs(image[50][60], 0, 0, 0));
  EXPECT_EQ(DarkenedCount(), 0);  // the ranked neighbours are not marked by the black cell
}

TEST_F(BorderTest, GradientAppliesThePassOnlyWhenSwitchedOn) {
  // Static, so that the lambdas below can use it without a capture. The values rise from 1.0 at
  // (200, 150), so no cell is black and the bands form rings.
  static double grid[GRID_SIZE][GRID_SIZE];
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j)
      grid[i][j] = 1.0 + (i - 200) * (i - 200) + (j - 150) * (j - 150);
  CapturedStderr([] { MakeGradient(grid, image, false); });
  std::memcpy(before, image, sizeof image);
  DarkenBorders(before);
  CapturedStderr([] { MakeGradient(grid, image, true); });
  EXPECT_EQ(std::memcmp(image, before, sizeof image), 0);
  // Shows that the pass changes this picture at all; without that, the equality above would prove
  // nothing.
  CapturedStderr([] { MakeGradient(grid, before, false); });
  EXPECT_NE(std::memcmp(image, before, sizeof image), 0);
}

}  // namespace
