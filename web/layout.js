// Explorer mode's plot laid out in the page: as many cells as the space the page leaves for it has
// device pixels (its CSS size times devicePixelRatio), within the program's bounds and a cap on
// the cells, the canvas's panel columns clipped away and the panel's lines shown beside the plot
// (or under it, on a phone's width) in the page's own type. The program is told each new size as
// the desktop's window is, by an SDL_VIDEORESIZE event of the window's size, the plot and its
// panel's columns; the canvas's CSS size follows once the program has set the new video mode.
'use strict';

window.SeriesLayout = (function () {
  // The program's panel columns at the right of the canvas (PANEL_WIDTH), its smallest window
  // height (MIN_WINDOW_HEIGHT), its plot's smallest and largest sides (MIN_GRID_SIZE,
  // MAX_GRID_SIZE), all in cells: app/state.h.
  const kPanelColumns = 200;
  const kMinRows = 300;
  const kMinColumns = 16;
  const kMaxSide = 8192;
  // The most cells a plot is drawn at unless the address's "?cells=N" says otherwise: a frame of
  // this many cells, recomputed on every core of a phone-class device, stays within the frame
  // period of 33 ms (bench/README.md, "The page at the device's pixels", says how it was chosen).
  // A larger space is drawn at fewer cells, square as ever, and scaled by the browser.
  const kMostCells = 262144;
  // CSS pixels: the panel's column beside the plot, the gap, the narrowest plot the panel is put
  // beside, the lowest plot, and the margin kept under the page's buttons.
  const kPanelWidth = 200;
  const kGap = 12;
  const kNarrowestBeside = 360;
  const kLowest = 160;
  const kMargin = 12;
  // CSS pixels kept at the page's right for a classic scrollbar, whatever its own width: the
  // engines draw theirs 12 to 17 pixels wide, and a plot laid out in what each leaves would have
  // other cells in each. No wider bar is known to the page's engines; an overlay scrollbar (a
  // phone's) takes no room and gets none.
  const kGutter = 20;

  // The cells of a plot for a space of `width` by `height` CSS pixels at `ratio` device pixels a
  // CSS pixel, at most `most` cells: {columns, rows, scale (CSS pixels a cell), capped}. A cell
  // is a device pixel (rounded to whole cells) unless the cap or the program's bounds say
  // otherwise; every cell stays square, and the plot never exceeds the space by more than the
  // rounding.
  function plan(width, height, ratio, most = kMostCells) {
    let scale = 1 / ratio;
    let capped = false;
    if ((width / scale) * (height / scale) > most) {
      scale = Math.sqrt((width * height) / most);
      capped = true;
    }
    // The fewest rows the program's window has: a lower space has fewer CSS pixels a cell.
    if (height / scale < kMinRows) scale = height / kMinRows;
    const side = (length, low) => Math.min(kMaxSide, Math.max(low, Math.round(length / scale)));
    const columns = side(width, kMinColumns);
    const rows = side(height, kMinRows);
    // Sides held at their bounds leave the space partly empty: the scale that fits both.
    scale = Math.min(width / columns, height / rows);
    return {columns, rows, scale, capped: capped && scale * ratio > 1};
  }

  // The most cells the address asks for ("?cells=N", at least the smallest plot's), or the cap.
  function mostCells() {
    const asked = Number(new URLSearchParams(window.location.search).get('cells'));
    return Number.isInteger(asked) && asked >= kMinColumns * kMinRows ? asked : kMostCells;
  }

  // Lays the plot out in `view` (the plot's box `plot`, holding `canvas`, and `panel`) and tells
  // `resize(width, height)` each window size the program should take; `said(text)` is told when
  // the plot is drawn at fewer cells than the space has device pixels. `below` are the elements
  // under the plot that stay in sight with it (the page's buttons, by which a phone's page is
  // scrolled to the keypad: touches on the canvas are the program's). Returns {window(): the window's size now asked
  // for, fit(): lays out again, start(): from now on a new size goes to `resize`}.
  function attach({view, plot, canvas, panel, below, resize, said}) {
    let asked = null;
    let started = false;
    let lastCapped = '';

    // The canvas's CSS size for its backing store: each cell `scale` CSS pixels, the panel's
    // columns beyond the plot's box, which clips them.
    function showCanvas() {
      const scale = asked ? asked.scale : 1;
      view.style.setProperty('--canvas-width', `${canvas.width * scale}px`);
      view.style.setProperty('--canvas-height', `${canvas.height * scale}px`);
      view.style.setProperty('--plot-width', `${(canvas.width - kPanelColumns) * scale}px`);
      view.style.setProperty('--plot-height', `${canvas.height * scale}px`);
    }

    // The page's right padding grown by what the scrollbar leaves of the gutter (the bar's width
    // is the viewport's less the root element's), so that the page lays out its plot and its
    // buttons alike beside a bar of any width up to the gutter's. Set before the space is measured,
    // which it changes.
    function keepGutter() {
      const bar = window.innerWidth - document.documentElement.clientWidth;
      const rest = bar > 0 ? Math.max(0, kGutter - bar) : 0;
      document.documentElement.style.setProperty('--gutter-rest', `${rest}px`);
    }

    function space() {
      const full = document.fullscreenElement === view;
      const style = getComputedStyle(view);
      const width = view.clientWidth - parseFloat(style.paddingLeft) -
                    parseFloat(style.paddingRight);
      const beside = width >= kPanelWidth + kGap + kNarrowestBeside;
      view.dataset.panel = beside ? 'beside' : 'below';
      const plotWidth = beside ? width - kPanelWidth - kGap : width;
      let height;
      if (full) {
        height = view.clientHeight - parseFloat(style.paddingTop) -
                 parseFloat(style.paddingBottom) - (beside ? 0 : panel.offsetHeight + kGap);
      } else {
        const box = plot.getBoundingClientRect();
        const bottom = Math.max(box.bottom, ...below.map((e) => e.getBoundingClientRect().bottom));
        height = window.innerHeight - (box.top + window.scrollY) - (bottom - box.bottom) - kMargin;
      }
      return {width: plotWidth, height: Math.max(kLowest, height)};
    }

    function fit() {
      keepGutter();
      const room = space();
      const ratio = window.devicePixelRatio || 1;
      const made = plan(room.width, room.height, ratio, mostCells());
      const capped = made.capped ? `${made.columns}x${made.rows}` : '';
      if (capped !== '' && capped !== lastCapped) {
        said(`The plot is drawn at ${made.columns} x ${made.rows} cells and scaled: the space ` +
             `has ${Math.round(room.width * ratio)} x ${Math.round(room.height * ratio)} device ` +
             `pixels, more than the ${mostCells()} cells that keep a frame within 33 ms.`);
      }
      lastCapped = capped;
      const changed = !asked || asked.columns !== made.columns || asked.rows !== made.rows;
      asked = made;
      if (changed && started) resize(made.columns + kPanelColumns, made.rows);
      showCanvas();
    }

    // Once per animation frame at most, whatever asked for it.
    let pending = false;
    function fitSoon() {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        fit();
      });
    }
    window.addEventListener('resize', fitSoon);
    document.addEventListener('fullscreenchange', fitSoon);
    // A new device pixel ratio (a browser's zoom, a window moved to another screen) comes with no
    // resize event in every browser.
    function watchRatio() {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      query.addEventListener('change', () => {
        fitSoon();
        watchRatio();
      }, {once: true});
    }
    watchRatio();
    // The elements under the plot change their height (the buttons wrapped anew).
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver(fitSoon);
      for (const element of below) observer.observe(element);
    }
    // The program's new video mode has set the canvas's backing store.
    new MutationObserver(showCanvas).observe(canvas, {attributes: true,
                                                      attributeFilter: ['width', 'height']});
    fit();
    return {
      window: () => ({width: asked.columns + kPanelColumns, height: asked.rows}),
      fit,
      start: () => {
        started = true;
      },
    };
  }

  return {plan, attach, kMostCells, kPanelColumns};
})();
