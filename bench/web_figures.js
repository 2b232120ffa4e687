// The browser build's figures, measured in the page in the headless browser SERIES_BROWSER
// names: a full recomputation at M = 50 (the program's own timing lines, and the page's clock
// between them), the recomputations per second while x drifts, at M = 50 and M = 400, and in
// explorer mode the frames that handle a wheel step or a drag, each against its 33 ms, for the
// plot the page lays out (at most 262,144 cells) on its workers. Run by script/bench --web for
// each engine.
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
  return {
    frames: frames.length,
    mean: mean(lengths),
    p90: lengths[Math.min(lengths.length - 1, Math.floor(lengths.length * 0.9))],
    max: lengths[lengths.length - 1],
    over: lengths.filter((length) => length > kPeriod).length,
    grid: mean(grid),
    gradient: mean(gradient),
    rest: mean(lengths) - mean(grid) - mean(gradient),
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
}, {arguments: ['--explore']});
