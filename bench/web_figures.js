// The browser build's figures, measured in the page in headless Chromium: a full recomputation
// at M = 50 (the program's own timing lines, and the page's clock between them), and the
// recomputations per second while x drifts, at M = 50 and M = 400. Run by script/bench --web.
'use strict';

const h = require('../web/page_driver.js');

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

h.runWithExplorer(async (explorer) => {
  await explorer.waitForRecomputations(1);
  await h.sleep(1000);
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
  await explorer.press(['Digit0', 'Digit0', 'Digit0']);
  await h.sleep(1000);
  const at400 = await driftRate(explorer, 5);
  const rows400 = stageTimes((await explorer.timing()).slice(-60));
  console.log(`M = 400, drifting: ${at400.recomputations.toFixed(1)} recomputations/s, ` +
              `${at400.frames.toFixed(1)} frames/s; Calc grid ` +
              `${mean(rows400.map((r) => r.grid)).toFixed(1)} ms, Calc gradient ` +
              `${mean(rows400.map((r) => r.gradient)).toFixed(1)} ms`);
});
