#include "session/mouse.h"

#include <SDL_keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/keys.h"
#include "fixture.h"
#include "picture/marker.h"
#include "session/apply_input.h"
#include "session/save_view.h"
#include "settings/png_settings.h"

namespace {

using MouseTest = CoreTest;

LoopFlags Idle() {
  return {true, false};
}

void SetView(std::complex<double> centre, double half_size) {
  CENTRE = centre;
  MAX = half_size;
  MIN = -half_size;
}

// The views of the cases: the start, the gallery's close-up, a far centre and a tiny square.
const struct View {
  std::complex<double> centre;
  double half_size;
} kViews[] = {
    {{0.0, 0.0}, 2.0}, {{0.62, -0.78}, 0.3}, {{-1e6, 3e5}, 1.0 / 1024}, {{1.0, -1.0}, 1e-9}};

const struct Cell {
  int column, row;
} kCells[] = {{0, 0}, {399, 399}, {0, 399}, {200, 200}, {100, 300}, {321, 17}};

TEST_F(MouseTest, AWheelStepKeepsTheCellUnderThePointer) {
  for (const View& v : kViews) {
    for (const Cell& c : kCells) {
      for (const bool in : {true, false}) {
        SCOPED_TRACE(testing::Message() << v.centre << " h " << v.half_size << " cell " << c.column
                                        << "," << c.row << (in ? " in" : " out"));
        SetView(v.centre, v.half_size);
        const Square before = WindowSquare();
        const double re = CellCentre(before.column, GRID_SIZE, c.column);
        const double im = CellCentre(before.row, GRID_SIZE, c.row);
        LoopFlags flags = Idle();
        WheelZoom(c.column, c.row, in, flags);
        EXPECT_TRUE(flags.recompute);
        EXPECT_EQ(MAX, in ? v.half_size / 2 : v.half_size * 2);
        EXPECT_EQ(MIN, -MAX);
        const Square after = WindowSquare();
        EXPECT_EQ(AxisIndex(after.column, GRID_SIZE, re), c.column);
        EXPECT_EQ(AxisIndex(after.row, GRID_SIZE, im), c.row);
        // The point is the new cell's centre, to the rounding of the coordinates.
        const double cell = 2 * MAX / GRID_SIZE;
        EXPECT_NEAR(CellCentre(after.column, GRID_SIZE, c.column), re,
                    1e-6 * cell + 1e-15 * std::abs(re));
        EXPECT_NEAR(CellCentre(after.row, GRID_SIZE, c.row), im,
                    1e-6 * cell + 1e-15 * std::abs(im));
      }
    }
  }
}

TEST_F(MouseTest, TheWheelKeepsTheKeysBoundsAndThePlot) {
  const struct {
    double half_size;
    bool in;
    int column, row;
    double after;
  } cases[] = {
      {2 * DBL_MIN, true, 10, 10, DBL_MIN},  // the smallest normal, as Equals allows
      {DBL_MIN, true, 10, 10, DBL_MIN},      // refused, as Equals refuses it
      {std::ldexp(1.0, 1013), false, 10, 10, std::ldexp(1.0, 1014)},
      {std::ldexp(1.0, 1014), false, 10, 10, std::ldexp(1.0, 1014)},  // as Minus refuses it
      {2.0, true, 400, 10, 2.0},                                      // over the panel
      {2.0, true, -1, 10, 2.0},                                       // off the window
      {2.0, false, 10, 400, 2.0},                                     // below the plot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.half_size << (c.in ? " in at " : " out at ") << c.column << "," << c.row);
    SetView({0.0, 0.0}, c.half_size);
    LoopFlags flags = Idle();
    WheelZoom(c.column, c.row, c.in, flags);
    EXPECT_EQ(MAX, c.after);
    EXPECT_EQ(flags.recompute, c.after != c.half_size);
    if (c.after == c.half_size) {
      EXPECT_EQ(CENTRE, std::complex<double>(0.0, 0.0));
    }
  }
  // A centre far out whose square would reach past the largest double stays where it is: out at
  // the left edge, the new square's right edge lies about three old half-sizes right of it.
  SetView({1.796e308, 0.0}, std::ldexp(1.0, 1013));
  LoopFlags flags = Idle();
  WheelZoom(0, 200, false, flags);
  EXPECT_FALSE(flags.recompute);
  EXPECT_EQ(MAX, std::ldexp(1.0, 1013));
  EXPECT_EQ(CENTRE, std::complex<double>(1.796e308, 0.0));
  // About the right edge the same step is taken.
  WheelZoom(399, 200, false, flags);
  EXPECT_TRUE(flags.recompute);
  EXPECT_EQ(MAX, std::ldexp(1.0, 1014));
}

TEST_F(MouseTest, ADragMovesThePictureWithThePointerOncePerFrame) {
  const struct {
    Cell press;
    std::vector<Cell> moves;  // the last is where the button is released
    int frames;               // PanToPointer after every move when > 1, else once at the end
    std::complex<double> centre;
  } cases[] = {
      // One cell is 2 * 2 / 400 = 0.01 wide at the start; the picture follows the pointer, so the
      // centre moves against it, on the rows as on the columns.
      {{200, 200}, {{210, 200}}, 1, {-10 * 0.01, 0.0}},
      {{200, 200}, {{200, 190}}, 1, {0.0, 10 * 0.01}},
      {{200, 200}, {{230, 190}, {260, 170}, {230, 150}}, 1, {-30 * 0.01, 50 * 0.01}},
      {{200, 200}, {{230, 190}, {260, 170}, {230, 150}}, 3, {-30 * 0.01, 50 * 0.01}},
      // Out of the plot and back: only where it ends counts.
      {{10, 10}, {{590, 399}, {-30, -40}, {5, 20}}, 3, {5 * 0.01, -10 * 0.01}},
      // A press off the plot begins no drag.
      {{450, 10}, {{100, 100}}, 1, {0.0, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "press " << c.press.column << "," << c.press.row << " frames " << c.frames);
    RestoreStartSettings();
    Drag drag;
    PressLeft(drag, c.press.column, c.press.row);
    int recomputations = 0;
    for (std::size_t k = 0; k < c.moves.size(); ++k) {
      const Cell& m = c.moves[k];
      if (k + 1 < c.moves.size()) {
        MovePointer(drag, m.column, m.row);
      } else {
        LoopFlags released = Idle();
        ReleaseLeft(drag, m.column, m.row, released);
        EXPECT_FALSE(released.recompute);
      }
      if (c.frames > 1 || k + 1 == c.moves.size()) {
        LoopFlags flags = Idle();
        PanToPointer(drag, flags);
        recomputations += flags.recompute;
      }
    }
    EXPECT_FALSE(drag.held);
    EXPECT_DOUBLE_EQ(CENTRE.real(), c.centre.real());
    EXPECT_DOUBLE_EQ(CENTRE.imag(), c.centre.imag());
    EXPECT_EQ(MAX, 2.0);
    EXPECT_LE(recomputations, c.frames);
    // A frame without motion recomputes nothing.
    LoopFlags flags = Idle();
    PanToPointer(drag, flags);
    EXPECT_FALSE(flags.recompute);
  }
}

TEST_F(MouseTest, AWheelStepDuringADragGoesOnFromTheNewView) {
  Drag drag;
  PressLeft(drag, 100, 100);
  MovePointer(drag, 140, 100);
  LoopFlags flags = Idle();
  TurnWheel(drag, 140, 100, true, flags);
  EXPECT_TRUE(flags.recompute);
  // The pending pan came first (40 cells of 0.01), then the zoom about cell 140.
  const double moved = -40 * 0.01;
  const double point = CellCentre({moved - 2.0, moved + 2.0}, GRID_SIZE, 140);
  EXPECT_EQ(MAX, 1.0);
  EXPECT_EQ(CENTRE.real(), point + (0.5 - 140.5 / 400) * 2.0);
  const std::complex<double> zoomed = CENTRE;
  // Cells are now 0.005 wide; 20 more cells move the centre by 0.1.
  flags = Idle();
  ReleaseLeft(drag, 160, 100, flags);
  PanToPointer(drag, flags);
  EXPECT_DOUBLE_EQ(CENTRE.real(), zoomed.real() - 20 * 0.005);
  EXPECT_EQ(CENTRE.imag(), zoomed.imag());
}

TEST_F(MouseTest, ADragThatWouldLeaveTheFiniteSquaresIsRefused) {
  // Dragged 399 cells to the left, the centre moves about two half-sizes right, past the largest
  // double's reach.
  SetView({1.7975e308, 0.0}, std::ldexp(1.0, 1010));
  Drag drag;
  PressLeft(drag, 399, 0);
  LoopFlags flags = Idle();
  ReleaseLeft(drag, 0, 0, flags);
  PanToPointer(drag, flags);
  EXPECT_FALSE(flags.recompute);
  EXPECT_EQ(CENTRE, std::complex<double>(1.7975e308, 0.0));
  // Back the other way it moves.
  PressLeft(drag, 0, 0);
  ReleaseLeft(drag, 399, 0, flags);
  PanToPointer(drag, flags);
  EXPECT_TRUE(flags.recompute);
  EXPECT_LT(CENTRE.real(), 1.7975e308);
}

// A box zooms to the least view about its centre that holds it: its larger share of the plot's
// columns or of its rows fills the view, on square plots and on others.
TEST_F(MouseTest, ABoxZoomsToTheLeastViewThatHoldsIt) {
  const struct {
    GridSize size;
    std::complex<double> centre;  // of the view before, of half-size 2
    BoxCells cells;
    double half_size;  // after
    std::complex<double> box_centre;
  } cases[] = {
      // The start's cells are 0.01 wide: 100 by 50 cells are a quarter of the columns.
      {400, {0.0, 0.0}, {100, 100, 199, 149}, 0.5, {-0.5, -0.75}},
      // Corners in any order; here the rows' share is the larger.
      {400, {0.0, 0.0}, {199, 149, 150, 50}, 0.5, {-0.25, -1.0}},
      // A corner off the plot counts as the cell at its edge.
      {400, {0.0, 0.0}, {-5, 500, 99, 200}, 1.0, {-1.5, 1.0}},
      {400,
       {0.25, -1.0},
       {17, 17, 17, 17},
       2.0 / 400,
       {0.25 - 2 + 17.5 * 0.01, -1 - 2 + 17.5 * 0.01}},
      // 600 by 400: h on the rows, 1.5 h on the columns; half the columns decide.
      {GridSize{600, 400}, {0.0, 0.0}, {0, 0, 299, 99}, 1.0, {-1.5, -1.5}},
      // The rows' half decides.
      {GridSize{600, 400}, {0.0, 0.0}, {0, 200, 59, 399}, 1.0, {-2.7, 1.0}},
      // 300 by 500: h on the columns, the rows' cells as wide.
      {GridSize{300, 500},
       {0.0, 0.0},
       {150, 0, 299, 99},
       1.0,
       {1.0, -2.0 * 500 / 300 + 50 * 4.0 / 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size.width << "x" << c.size.height << " cells " << c.cells.column0 << ","
                 << c.cells.row0 << " " << c.cells.column1 << "," << c.cells.row1);
    const Settings before = {.half_size = 2.0, .centre = c.centre, .part = Part::kAbs};
    const Settings after = BoxView(before, c.size, c.cells);
    EXPECT_NEAR(after.half_size, c.half_size, 1e-15);
    EXPECT_NEAR(after.centre.real(), c.box_centre.real(), 1e-15);
    EXPECT_NEAR(after.centre.imag(), c.box_centre.imag(), 1e-15);
    EXPECT_EQ(after.part, Part::kAbs);
    // It holds the box, and a view a little smaller would not.
    const Square q = ViewSquare(before, c.size);
    const int W = c.size.width;
    const int H = c.size.height;
    const double left =
        AxisCoordinate(q.column, W, std::max(std::min(c.cells.column0, c.cells.column1), 0));
    const double right = AxisCoordinate(
        q.column, W, std::min(std::max(c.cells.column0, c.cells.column1), W - 1) + 1);
    const double top = AxisCoordinate(q.row, H, std::max(std::min(c.cells.row0, c.cells.row1), 0));
    const double bottom =
        AxisCoordinate(q.row, H, std::min(std::max(c.cells.row0, c.cells.row1), H - 1) + 1);
    const auto holds = [&](double h) {
      Settings s = after;
      s.half_size = h;
      const Square v = ViewSquare(s, c.size);
      return v.column.low <= left && v.column.high >= right && v.row.low <= top &&
             v.row.high >= bottom;
    };
    EXPECT_TRUE(holds(after.half_size));
    EXPECT_FALSE(holds(after.half_size * (1 - 0x1p-40)));
  }
}

// A drag begun with Shift pans nothing; its release takes the box's view, within the keys'
// bounds only, and a press off the plot begins no box.
TEST_F(MouseTest, ABoxDragZoomsOnItsRelease) {
  Drag drag;
  PressBox(drag, 100, 100);
  EXPECT_TRUE(drag.held && drag.box);
  MovePointer(drag, 150, 300);
  LoopFlags flags = Idle();
  PanToPointer(drag, flags);
  EXPECT_FALSE(flags.recompute);
  EXPECT_EQ(CENTRE, std::complex<double>(0.0, 0.0));
  ReleaseLeft(drag, 199, 199, flags);
  EXPECT_TRUE(flags.recompute);
  EXPECT_FALSE(drag.held || drag.box);
  EXPECT_EQ(MAX, 0.5);
  EXPECT_EQ(MIN, -0.5);
  EXPECT_EQ(CENTRE, std::complex<double>(-0.5, -0.5));
  flags = Idle();
  PanToPointer(drag, flags);
  EXPECT_FALSE(flags.recompute);
  // At the smallest half-size a box of one cell would go below it: refused.
  SetView({0.0, 0.0}, 0x1p-1020);
  PressBox(drag, 10, 10);
  ReleaseLeft(drag, 10, 10, flags);
  EXPECT_FALSE(flags.recompute);
  EXPECT_EQ(MAX, 0x1p-1020);
  PressBox(drag, 400, 10);
  EXPECT_FALSE(drag.held || drag.box);
}

TEST_F(MouseTest, ARightClickPutsTheMarkerUnderThePointer) {
  for (const View& v : kViews) {
    for (const Cell& c : kCells) {
      SCOPED_TRACE(testing::Message()
                   << v.centre << " h " << v.half_size << " cell " << c.column << "," << c.row);
      SetView(v.centre, v.half_size);
      LoopFlags flags = Idle();
      PickParameter(c.column, c.row, flags);
      EXPECT_TRUE(flags.recompute);
      // Column to Re x, row to -Im x: the mirror image of the marker's rule.
      const Square square = WindowSquare();
      EXPECT_EQ(POLYNOM_K.real(), CellCentre(square.column, GRID_SIZE, c.column));
      EXPECT_EQ(POLYNOM_K.imag(), -CellCentre(square.row, GRID_SIZE, c.row));
      const CellRect marker = MarkerCells(POLYNOM_K, WindowSquare(), GRID_SIZE);
      EXPECT_TRUE(marker.x0 <= c.column && c.column <= marker.x1);
      EXPECT_TRUE(marker.y0 <= c.row && c.row <= marker.y1);
      EXPECT_EQ(AxisIndex(square.column, GRID_SIZE, POLYNOM_K.real()), c.column);
      EXPECT_EQ(AxisIndex(square.row, GRID_SIZE, -POLYNOM_K.imag()), c.row);
    }
  }
  RestoreStartSettings();
  LoopFlags flags = Idle();
  PickParameter(400, 200, flags);
  PickParameter(200, -1, flags);
  EXPECT_FALSE(flags.recompute);
  EXPECT_EQ(POLYNOM_K, std::complex<double>(-1.0, 0.0));
}

TEST_F(MouseTest, TheExplorersKeys) {
  bool save = false;
  const Part cycle[] = {Part::kIm, Part::kAbs, Part::kArg, Part::kRe, Part::kIm};
  for (Part part : cycle) {
    HandleExplorerKey(SDLK_TAB, save);
    EXPECT_EQ(PART, part);
  }
  CENTRE = {0.62, -0.78};
  MAX = 0.3;
  MIN = -0.3;
  HandleExplorerKey(SDLK_c, save);
  EXPECT_EQ(CENTRE, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(MAX, 0.3);
  EXPECT_FALSE(save);
  const Palette maps[] = {Palette::kCyclic, Palette::kViridis, Palette::kGrey, Palette::kWindow,
                          Palette::kCyclic};
  for (Palette palette : maps) {
    const Settings before = CurrentSettings();
    HandleExplorerKey(SDLK_k, save);
    EXPECT_EQ(PALETTE, palette);
    EXPECT_TRUE(CurrentSettings() == before);
  }
  for (int key : {SDLK_a, SDLK_q, SDLK_ESCAPE, SDLK_SPACE, SDLK_MINUS}) {
    const Settings before = CurrentSettings();
    HandleExplorerKey(key, save);
    EXPECT_TRUE(CurrentSettings() == before) << key;
    EXPECT_EQ(PALETTE, Palette::kCyclic) << key;
  }
  EXPECT_FALSE(save);
  HandleExplorerKey(SDLK_p, save);
  EXPECT_TRUE(save);
}

// h shows and hides the help and changes nothing else: no setting, no recomputation.
TEST_F(MouseTest, HTogglesTheHelpAlone) {
  ExplorerAsks asks;
  for (const bool shown : {true, false, true}) {
    const Settings before = CurrentSettings();
    LoopFlags flags = Idle();
    HandleExplorerModeKey(SDLK_h, flags, asks);
    EXPECT_EQ(asks.help, shown);
    EXPECT_FALSE(flags.recompute);
    EXPECT_FALSE(asks.save);
    EXPECT_TRUE(CurrentSettings() == before);
  }
  // Every other key is the window's and the explorer's, as before.
  LoopFlags flags = Idle();
  HandleExplorerModeKey(SDLK_TAB, flags, asks);
  EXPECT_EQ(PART, Part::kIm);
  EXPECT_TRUE(flags.recompute);
  HandleExplorerModeKey(SDLK_d, flags, asks);
  EXPECT_EQ(POLYNOM_K, std::complex<double>(-0.9, 0.0));
  HandleExplorerModeKey(SDLK_p, flags, asks);
  EXPECT_TRUE(asks.save);
  EXPECT_TRUE(asks.help);
}

// The wheel and = zoom in until the next step would make the cells narrower than the precision
// limit allows, on any plot, about any cell; the plain window's = goes on to its own bound.
TEST_F(MouseTest, TheZoomStopsAtThePrecisionLimit) {
  const struct {
    std::complex<double> centre;
    GridSize size;
  } views[] = {
      {{1.0, 0.0}, {400, 400}},    {{0.62, -0.78}, {400, 400}}, {{-1e6, 3e5}, {1720, 1080}},
      {{0.999, 0.5}, {16, 300}},   {{0.0, -7.5}, {600, 8192}},  {{1e300, 1e-300}, {400, 400}},
      {{-0.5, 0.5}, {8192, 8192}},
  };
  const Cell cells[] = {{0, 0}, {15, 299}, {7, 150}};
  for (const auto& v : views) {
    for (int way = 0; way < 4; ++way) {  // =, then the wheel at each cell
      SCOPED_TRACE(testing::Message()
                   << v.centre << " on " << v.size.width << "x" << v.size.height << " way " << way);
      RestoreStartSettings();
      PLOT_SIZE = v.size;
      SetView(v.centre, std::fmax(std::fabs(v.centre.real()), std::fabs(v.centre.imag())) / 4);
      ExplorerAsks asks;
      int steps = 0;
      for (double before = 0.0; before != MAX; ++steps) {
        ASSERT_LT(steps, 2100);
        before = MAX;
        LoopFlags flags = Idle();
        if (way == 0) {
          HandleExplorerModeKey(SDLK_EQUALS, flags, asks);
          // A refused step still asks for a recomputation, as every key does.
          EXPECT_TRUE(flags.recompute);
        } else {
          WheelZoom(cells[way - 1].column, cells[way - 1].row, true, flags);
          EXPECT_EQ(flags.recompute, MAX != before);
        }
      }
      EXPECT_GT(steps, 20);
      // Where it stopped, the cells are still told apart, and the panel says it is the limit.
      EXPECT_TRUE(CellsResolved(WindowSquare(), PLOT_SIZE));
      EXPECT_FALSE(ZoomInAllowed(CurrentSettings(), PLOT_SIZE));
      EXPECT_GT(MAX, MIN_HALF_SIZE);
      // Out is never refused for it.
      const double limit = MAX;
      LoopFlags flags = Idle();
      WheelZoom(5, 5, false, flags);
      EXPECT_EQ(MAX, 2 * limit);
      // The plain window's = knows no such limit.
      HandleKey(SDLK_EQUALS, flags);
      HandleKey(SDLK_EQUALS, flags);
      EXPECT_EQ(MAX, limit / 2);
    }
  }
}

// A window made larger at the limit keeps its half-size, and the panel says the limit is passed;
// zooming out brings the view back within it.
TEST_F(MouseTest, AResizePastThePrecisionLimitKeepsTheHalfSize) {
  SetView({1.0, 0.0}, 1.0);
  while (ZoomInAllowed(CurrentSettings(), PLOT_SIZE)) SetView(CENTRE, MAX / 2);
  SetView(CENTRE, MAX * 2);
  ASSERT_TRUE(ZoomInAllowed(CurrentSettings(), PLOT_SIZE));
  const double half_size = MAX;
  LoopFlags flags = Idle();
  ResizePlot({PANEL_WIDTH + 4000, 4000}, flags);
  EXPECT_EQ(PLOT_SIZE, GridSize(4000));
  EXPECT_EQ(MAX, half_size);
  EXPECT_FALSE(ZoomInAllowed(CurrentSettings(), PLOT_SIZE));
  ExplorerAsks asks;
  HandleExplorerModeKey(SDLK_EQUALS, flags, asks);
  WheelZoom(2000, 2000, true, flags);
  EXPECT_EQ(MAX, half_size);
  // Ten times the cells across: four steps out make them wider than they were.
  for (int k = 0; k < 4; ++k) HandleExplorerModeKey(SDLK_MINUS, flags, asks);
  EXPECT_EQ(MAX, 16 * half_size);
  EXPECT_TRUE(ZoomInAllowed(CurrentSettings(), PLOT_SIZE));
}

// Every mouse input leaves its place as the pointer's, for the readout, while the journal keeps
// only those that change something; outside explorer mode the mouse leaves nothing.
TEST_F(MouseTest, ThePointerIsKeptForTheReadout) {
  Explorer explorer;
  explorer.on = true;
  LoopFlags flags = Idle();
  const Input move = {InputKind::kMove, 0, 120, 80};
  EXPECT_FALSE(InputMatters(move, explorer));
  ApplyInput(move, explorer, flags);
  EXPECT_TRUE(explorer.pointer.seen);
  EXPECT_EQ(explorer.pointer.column, 120);
  EXPECT_EQ(explorer.pointer.row, 80);
  EXPECT_FALSE(flags.recompute);
  ApplyInput({InputKind::kWheelIn, 0, 30, 40}, explorer, flags);
  EXPECT_EQ(explorer.pointer.column, 30);
  ApplyInput({InputKind::kResize, 0, 700, 500}, explorer, flags);
  EXPECT_EQ(explorer.pointer.column, 30);
  EXPECT_EQ(explorer.pointer.row, 40);
  PointerLeft(explorer);
  EXPECT_FALSE(explorer.pointer.seen);
  Explorer plain;
  ApplyInput(move, plain, flags);
  EXPECT_FALSE(plain.pointer.seen);
}

// With every name taken, the save is refused with the names it tried, and it leaves nothing.
TEST_F(MouseTest, ASaveWithEveryNameTakenIsSaid) {
  TemporaryFolder folder;
  ASSERT_NE(folder.path(), "");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  for (int n = 1; n <= 9999; ++n) {
    const int fd = open(SavedViewName(n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << n;
    close(fd);
  }
  EXPECT_EQ(CapturedStderr(SaveView),
            "series-explorer: cannot save the view: every name from view-0001.png to "
            "view-9999.png is taken\n");
  std::filesystem::current_path(before);
  const auto entries = std::filesystem::directory_iterator(folder.path());
  EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 9999);
}

// A view saved whole is kept and said to be saved, though its line on standard output fails.
TEST_F(MouseTest, ASaveWhoseLineCannotBeWrittenIsStillSaved) {
  TemporaryFolder folder;
  ASSERT_NE(folder.path(), "");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  // Standard output a pipe nobody reads, so that the line fails with EPIPE.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
  std::fflush(stdout);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  const std::string said = CapturedStderr(SaveView);
  std::fflush(stdout);
  std::clearerr(stdout);
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  std::signal(SIGPIPE, old_pipe);
  std::filesystem::current_path(before);
  EXPECT_EQ(said,
            "series-explorer: saved view-0001.png, but cannot say so on standard output: "
            "Broken pipe\n");
  // Whole: it reads back, settings and image.
  PictureRequest read;
  EXPECT_EQ(ReadPngSettings(folder.path() + "/view-0001.png", read), "");
  EXPECT_TRUE(read.settings == CurrentSettings());
}

TEST(SavedViewTest, NamesAndTheCommandThatMakesThePictureAgain) {
  EXPECT_EQ(SavedViewName(1), "view-0001.png");
  EXPECT_EQ(SavedViewName(9999), "view-9999.png");
  EXPECT_EQ(SavedViewLine("view-0012.png"),
            "saved view-0012.png: series-render --from view-0012.png --output "
            "view-0012-again.png\n");
  const struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"view-0001.png", "view-0001.png"},
      {"a/b_c%d+e,f:g=h@i.png", "a/b_c%d+e,f:g=h@i.png"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf x)", "'$(rm -rf x)'"},
      {"a;b|c&d", "'a;b|c&d'"},
      {"*?[", "'*?['"},
      {"~home", "'~home'"},
      {"\n", "'\n'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word;
}

}  // namespace
