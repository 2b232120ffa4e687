// The browser build's figures, measured in the page in the headless browser SERIES_BROWSER
// names: a full recomputation at M = 50 (the program's own timing lines, and the page's clock
// between them), the recomputations per second while x drifts, at M = 50 and M = 400, and in
// explorer mode the frames that handle a wheel step or a drag, each against its 33 ms, for the
// plot the page lays out (at most 262,144 cells) on its workers. Then the same gestures' frames
// on larger plots, the cap lifted: a phone's portrait and a desktop page, each on one worker, on
// four and on the default pool, in turn, and in Chromium again with its processor slowed four
// times, as a phone's may be. Run by script/bench --web for each engine.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const h = require('../tests/web/page_driver.js');

// The frame loop's period.
const kPeriod = 33;

function mean(xs) {
  return xs.reduce((a, b) => a + b, 0) / xs.length;
}

function stageTimes(timing) {
  const value = (line) => Number(line.split(': ')[1]);
  const rows = [];
  for (let k = 0; k < timing.length; ++k) {
    if (!timing[k][0].startsWith('Calc gradient')) continue;
    const grid = timing[k - 1];
    const polynom = k >= 2 && timing[k - 2][0].startsWith('Calc polynom') ? timing[k - 2] : null;
    rows.push({
      polynom: polynom ? value(polynom[0]) : 0, grid: value(grid[0]), gradient: value(timing[k][0]),
      gradientByClock: timing[k][1] - grid[1],
    });
  }
  return rows;
}

async function driftRate(explorer, seconds) {
  await explorer.press(['ArrowRight']);
  await h.sleep(1000);
  const start = await explorer.sample();
  await h.sleep(seconds * 1000);
  const end = await explorer.sample();
  await explorer.press(['ArrowLeft']);
  await h.sleep(500);
  const span = (end.at - start.at) / 1000;
  return {
    recomputations: (end.recomputations - start.recomputations) / span,
    frames: (end.frames - start.frames) / span,
  };
}

// The value of a frame's timing line that starts with `prefix`, or 0 where it wrote none.
function stageOf(span, prefix) {
  const line = span.timing.find((text) => text.startsWith(prefix));
  return line ? Number(line.split(': ')[1]) : 0;
}

// The frames among `spans` that recomputed, summed up: their spans from wake to sleep on the
// page's clock, the stages' timing lines, and how many took longer than the period.
function frameFigures(spans) {
  const frames = spans.filter((span) => span.timing.length > 0);
  const lengths = frames.map((span) => span.end - span.start).sort((a, b) => a - b);
  const grid = frames.map((span) => stageOf(span, 'Calc grid'));
  const gradient = frames.map((span) => stageOf(span, 'Calc gradient'));
  // The frames over the period: the share of their spans that each stage took.
  const overs = frames.filter((span) => span.end - span.start > kPeriod);
  const overSpan = overs.reduce((sum, span) => sum + span.end - span.start, 0);
  const share = (prefix) => overs.reduce((sum, span) => sum + stageOf(span, prefix), 0) / overSpan;
  return {
    frames: frames.length,
    mean: mean(lengths),
    p90: lengths[Math.min(lengths.length - 1, Math.floor(lengths.length * 0.9))],
    max: lengths[lengths.length - 1],
    over: lengths.filter((length) => length > kPeriod).length,
    grid: mean(grid),
    gradient: mean(gradient),
    rest: mean(lengths) - mean(grid) - mean(gradient),
    overShares: overs.length === 0 ? null : {
      span: overSpan / overs.length, grid: share('Calc grid'), gradient: share('Calc gradient'),
      rest: 1 - share('Calc grid') - share('Calc gradient'),
    },
  };
}

function printFrames(what, f) {
  console.log(`${what}: ${f.frames} frames, each ${f.mean.toFixed(1)} ms on average (90 % within ` +
              `${f.p90.toFixed(1)}, longest ${f.max.toFixed(1)}), ${f.over} over ${kPeriod} ms; ` +
              `Calc grid ${f.grid.toFixed(1)}, Calc gradient ${f.gradient.toFixed(1)}, the rest ` +
              `of the frame (events, drawing) ${f.rest.toFixed(1)}; the page's thread ran ` +
              `${f.run.toFixed(1)} ms and waited ${f.wait.toFixed(1)} ms for a core per frame`);
}

// The time (ms) that each thread of the process `pid` and of its descendants has so far run on a
// core and waited for one (the scheduler's counts, /proc/PID/task/TID/schedstat), by thread: on a
// shared host a frame's span also holds the time the page's thread waited for a core.
function schedulerMs(pid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'latin1');
      // The fields after the command's name, which is in parentheses and may hold spaces.
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const tree = new Set([pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [child, parent] of parents) {
      if (tree.has(parent) && !tree.has(child)) {
        tree.add(child);
        grown = true;
      }
    }
  }
  const threads = new Map();
  for (const member of tree) {
    try {
      for (const task of fs.readdirSync(`/proc/${member}/task`)) {
        const [run, wait] = fs.readFileSync(`/proc/${member}/task/${task}/schedstat`, 'latin1')
                                .split(' ').map(Number);
        threads.set(task, {run: run / 1e6, wait: wait / 1e6});
      }
    } catch {
      // ended meanwhile
    }
  }
  return threads;
}

// What the thread that ran longest from `before` to now (the page's, which makes the frames) ran
// and waited, per frame of `figures`.
function addScheduler(figures, before, pid) {
  let busiest = {run: 0, wait: 0};
  for (const [task, now] of schedulerMs(pid)) {
    const then = before.get(task) || {run: 0, wait: 0};
    if (now.run - then.run > busiest.run) {
      busiest = {run: now.run - then.run, wait: now.wait - then.wait};
    }
  }
  figures.run = busiest.run / figures.frames;
  figures.wait = busiest.wait / figures.frames;
}

// Wheel steps one a frame apart at points off the centre (in, then out again, so that the square
// keeps its size and leaves the real axis), and then drags of the left button, in explorer mode.
async function gestureFigures(explorer, pid) {
  const points = [[120, 80], [300, 250], [60, 330], [340, 60], [200, 120], [90, 210]];
  let from = (await explorer.spans()).length;
  let before = schedulerMs(pid);
  for (let k = 0; k < 24; ++k) {
    const [column, row] = points[k % points.length];
    const recomputations = (await explorer.sample()).recomputations;
    await explorer.wheel(column, row, k % 2 === 0 ? 1 : -1);
    await explorer.waitFor(async () => (await explorer.sample()).recomputations > recomputations,
                           'a wheel step\'s recomputation');
    await h.sleep(100);
  }
  const wheel = frameFigures(await explorer.spans(from));
  addScheduler(wheel, before, pid);
  from = (await explorer.spans()).length;
  before = schedulerMs(pid);
  for (let k = 0; k < 3; ++k) {
    await explorer.drag([100 + 100 * k, 120], [220 - 60 * k, 300], 60);
    await h.sleep(300);
  }
  const drag = frameFigures(await explorer.spans(from));
  addScheduler(drag, before, pid);
  return {wheel, drag};
}

// The larger plots, in cells, and the device pixels a CSS pixel that lay each out: a phone's
// portrait at a device pixel ratio of 3 (350 by 500 CSS pixels of plot) and a desktop page's.
const kPlots = [
  {what: 'a phone\'s portrait', width: 1050, height: 1500, ratio: 3,
   viewport: {width: 360, height: 800}},
  {what: 'a desktop page', width: 1720, height: 1000, ratio: 1,
   viewport: {width: 1960, height: 1100}},
];
// The grid's workers for each plot: "?workers=N", or none asked for (the default pool).
const kPools = [1, 4, null];
// Chromium's processor slowed this many times, as a phone's cores run the page's WebAssembly.
const kThrottle = 4;

// A page of the explorer at `base` with a plot of `plot`'s cells (the cap lifted to them), its
// grid on `workers` workers, or the default pool where that is null, and, where `throttle` is
// given, Chromium's processor slowed that many times for the page and its workers. The viewport
// is grown or shrunk until the page lays out exactly that plot.
async function sizedExplorer(browser, base, plot, workers, throttle) {
  // The page's address keeps its view in the fragment, M = 400 by now: the start settings here.
  const url = new URL(base);
  url.hash = '';
  url.search = `?cells=${plot.width * plot.height}` + (workers === null ? '' : `&workers=${workers}`);
  let viewport = {...plot.viewport, deviceScaleFactor: plot.ratio};
  const explorer = await h.openExplorer(browser.browser, url.href,
                                        {arguments: ['--explore'], viewport});
  await explorer.waitFor(() => explorer.count('The grid is computed on') > 0, 'the grid\'s workers');
  await explorer.waitForRecomputations(1);
  // The page's margins need not be whole device pixels, so a ratio of 3 may miss the size by a
  // cell or two whatever the viewport: then the same cells at one device pixel a CSS pixel.
  let ratio = plot.ratio;
  for (let k = 0;; ++k) {
    const size = await explorer.plotSize();
    if (size.width === plot.width && size.height === plot.height) break;
    if (k === 8 && ratio === 1) {
      throw new Error(`the page laid out ${size.width} x ${size.height} cells, not ` +
                      `${plot.width} x ${plot.height}`);
    }
    // Whole CSS pixels, at least one towards the size wanted.
    const step = (cells) => Math.sign(cells) * Math.max(1, Math.round(Math.abs(cells) / ratio));
    viewport = {...viewport, width: viewport.width + step(plot.width - size.width),
                height: viewport.height + step(plot.height - size.height)};
    if (k === 8) {
      k = 0;
      ratio = 1;
      viewport = {width: plot.width + 400, height: plot.height + 150, deviceScaleFactor: 1};
    }
    await explorer.page.setViewport(viewport);
    await explorer.waitFor(async () => {
      const now = await explorer.plotSize();
      return now.width !== size.width || now.height !== size.height;
    }, 'the plot laid out anew', 3000).catch(() => {});
  }
  explorer.viewport = viewport;
  if (throttle) {
    const rate = {rate: throttle};
    await (await explorer.page.target().createCDPSession()).send(
        'Emulation.setCPUThrottlingRate', rate);
    // Chromium slows a page's thread only, not its workers: the output says so.
    explorer.workersSlowed = true;
    for (const worker of explorer.page.workers()) {
      await worker.client.send('Emulation.setCPUThrottlingRate', rate).catch(() => {
        explorer.workersSlowed = false;
      });
    }
  }
  await h.sleep(1000);
  return explorer;
}

function printShares(what, f) {
  if (!f.overShares) {
    console.log(`  ${what}: every frame within ${kPeriod} ms`);
    return;
  }
  const percent = (x) => `${(100 * x).toFixed(0)} %`;
  console.log(`  ${what}, the ${f.over} frames over ${kPeriod} ms (${f.overShares.span.toFixed(1)} ` +
              `ms on average): Calc grid ${percent(f.overShares.grid)}, Calc gradient (ranking, ` +
              `colouring) ${percent(f.overShares.gradient)}, the rest (events, drawing) ` +
              `${percent(f.overShares.rest)}`);
}

// Each of kPlots on each of kPools in turn, in one browser: the gestures' frames, and the grid's
// speed-up over one worker (the mean Calc grid of the frames that recomputed).
async function sizedFigures(browser, base, throttle) {
  const slowed = throttle ? `, the processor slowed ${throttle} times` : '';
  for (const plot of kPlots) {
    const grids = new Map();
    for (const workers of kPools) {
      const explorer = await sizedExplorer(browser, base, plot, workers, throttle);
      const ran = await explorer.page.evaluate(() => SeriesWorkers.count());
      const size = await explorer.plotSize();
      const what = `${size.width} x ${size.height} (${plot.what}, a viewport of ` +
                   `${explorer.viewport.width} x ${explorer.viewport.height} CSS pixels at ` +
                   `${explorer.viewport.deviceScaleFactor}), ` +
                   (ran > 0 ? `${ran} worker${ran === 1 ? '' : 's'}` : 'the page\'s one thread') +
                   (workers === null ? ' (the default pool)' : '') + slowed +
                   (throttle && !explorer.workersSlowed ? ' (the page\'s thread only)' : '');
      const gestures = await gestureFigures(explorer, browser.browser.process().pid);
      await explorer.page.close();
      printFrames(`M = 50, ${what}, frames with a wheel step`, gestures.wheel);
      printShares('wheel', gestures.wheel);
      printFrames(`M = 50, ${what}, frames of a drag`, gestures.drag);
      printShares('drag', gestures.drag);
      const {wheel, drag} = gestures;
      grids.set(workers, {ran, grid: (wheel.grid * wheel.frames + drag.grid * drag.frames) /
                                     (wheel.frames + drag.frames)});
    }
    const one = grids.get(1).grid;
    console.log(`${plot.width} x ${plot.height}${slowed}: Calc grid ${one.toFixed(1)} ms on one ` +
                `worker; ` + kPools.filter((w) => w !== 1).map((w) => {
                  const g = grids.get(w);
                  return `${g.grid.toFixed(1)} ms on ${g.ran}, ${(one / g.grid).toFixed(2)} times ` +
                         `as fast`;
                }).join('; '));
  }
}

h.runWithExplorer(async (explorer, browser) => {
  console.log(`${browser.engine}, ${await browser.browser.version()}; host load ` +
              `${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} cores`);
  await explorer.waitForRecomputations(1);
  await h.sleep(1000);
  const size = await explorer.plotSize();
  const workers = await explorer.page.evaluate(() => SeriesWorkers.count());
  console.log(`a plot of ${size.width} x ${size.height} cells, its grid on ` +
              (workers > 0 ? `${workers} Web Workers` : 'the page\'s one thread'));
  // Full recomputations at M = 50: every key moves x, so the coefficients are rebuilt too.
  const skip = (await explorer.timing()).length;
  const presses = 60;
  for (let k = 0; k < presses; ++k) {
    await explorer.press([k % 2 === 0 ? 'KeyD' : 'KeyA']);
    await explorer.waitForRecomputations(2 + k);
    await h.sleep(40);
  }
  const rows = stageTimes((await explorer.timing()).slice(skip));
  const total = rows.map((r) => r.grid + r.gradient);
  console.log(`M = 50, ${rows.length} full recomputations, timing lines (1 ms clock), mean ms:`);
  console.log(`  Calc polynom ${mean(rows.map((r) => r.polynom)).toFixed(2)}, Calc grid ` +
              `${mean(rows.map((r) => r.grid)).toFixed(2)}, Calc gradient ` +
              `${mean(rows.map((r) => r.gradient)).toFixed(2)}, recomputation ` +
              `${mean(total).toFixed(2)} (min ${Math.min(...total)}, max ${Math.max(...total)})`);
  console.log(`  gradient by the page's clock: ` +
              `${mean(rows.map((r) => r.gradientByClock)).toFixed(2)} ms`);
  const at50 = await driftRate(explorer, 5);
  console.log(`M = 50, drifting: ${at50.recomputations.toFixed(1)} recomputations/s, ` +
              `${at50.frames.toFixed(1)} frames/s`);
  const gestures = await gestureFigures(explorer, browser.browser.process().pid);
  if (await explorer.page.title() === 'series-explorer --explore') {
    printFrames('M = 50, explorer mode, frames with a wheel step', gestures.wheel);
    printFrames('M = 50, explorer mode, frames of a drag', gestures.drag);
  } else {
    console.log('explorer mode: the program took no arguments here, so no gestures were measured');
  }
  await explorer.press(['KeyC', 'Digit0', 'Digit0', 'Digit0']);
  await h.sleep(1000);
  const at400 = await driftRate(explorer, 5);
  const rows400 = stageTimes((await explorer.timing()).slice(-60));
  console.log(`M = 400, drifting: ${at400.recomputations.toFixed(1)} recomputations/s, ` +
              `${at400.frames.toFixed(1)} frames/s; Calc grid ` +
              `${mean(rows400.map((r) => r.grid)).toFixed(1)} ms, Calc gradient ` +
              `${mean(rows400.map((r) => r.gradient)).toFixed(1)} ms`);
  if (await explorer.page.title() !== 'series-explorer --explore') return;
  const base = explorer.page.url();
  await explorer.page.close();
  await sizedFigures(browser, base, 0);
  if (browser.engine === 'chromium') await sizedFigures(browser, base, kThrottle);
}, {arguments: ['--explore']});
