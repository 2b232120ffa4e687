// The explorer's page in a headless browser (page_driver's engine), driven with real key events:
// the picture against the desktop's, the timing lines, the drift, the end of the program and a
// missing font. Needs SERIES_SITE (the built site), CORE_IMAGE and SERIES_RENDER (the
// desktop build's helpers).
'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');
const h = require('./page_driver.js');

// Each test's own limit, so that a page that hangs fails the test instead of stalling the run.
const kLimit = {timeout: 90000};

// SDL 1.2 key symbols of the desktop program, for the helper that computes its plot.
const kSymbol = {
  Escape: 27, Minus: 45, Equal: 61, Digit0: 48, Digit9: 57, BracketLeft: 91, BracketRight: 93,
  KeyA: 97, KeyD: 100, KeyW: 119, KeyS: 115, ArrowUp: 273, ArrowDown: 274, ArrowRight: 275,
  ArrowLeft: 276, KeyB: 98, KeyL: 108, KeyQ: 113,
};

let server;
let chromium;

before(async () => {
  server = await h.serve(h.SITE);
  chromium = await h.launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
});

// The page's exact window, the program as it is without explorer mode.
async function open(query = '') {
  const explorer = await h.openExplorer(chromium.browser, server.url + query + '#exact');
  explorer.errors = [];
  explorer.page.on('pageerror', (error) => explorer.errors.push(String(error)));
  return explorer;
}

const {settle, assertPlotMatches} = h;

// The panel's x line, "x (wasd): RE+IMi", as two numbers of two decimals.
function panelX(lines) {
  const line = lines.find((l) => l.startsWith('x (wasd): '));
  const match = /^x \(wasd\): (-?\d+\.\d\d)\+(-?\d+\.\d\d)i$/.exec(line || '');
  assert.ok(match, `panel line ${JSON.stringify(line)}`);
  return [match[1], match[2]];
}

// The number of drift steps of 0.01 from `start` that the panel's two decimals show, with the
// double the program then holds: the steps are added one by one, as the frame loop adds them.
function driftSteps(start, shown) {
  let value = start;
  for (let n = 0; n < 10000; ++n) {
    if (value.toFixed(2) === shown) return {n, value};
    value += 0.01;
  }
  throw new Error(`no drift from ${start} shows ${shown}`);
}

describe(`the explorer in ${h.ENGINE}`, () => {
  test('the plot equals the desktop\'s at the start and after every command key', kLimit,
       async (t) => {
         const explorer = await open();
         let recomputations = (await settle(explorer, 1)).recomputations;
         const start = assertPlotMatches(await explorer.plot(), h.desktopRender(), 'start');
         t.diagnostic(`start: ${start} pixels differ`);
         const rows = [
           ['zoom out', ['Minus']],
           ['zoom in', ['Equal', 'Equal']],
           ['more terms', ['Digit0']],
           ['fewer terms', ['Digit9', 'Digit9']],
           ['fewer bands', ['BracketLeft', 'BracketLeft']],
           ['more bands', ['BracketRight']],
           ['moves', ['KeyA', 'KeyW', 'KeyW', 'KeyD', 'KeyD', 'KeyS']],
           ['borders off', ['KeyB']],
           ['reflection off', ['KeyQ']],
           ['bands off', ['KeyL']],
           ['all on again', ['KeyB', 'KeyQ', 'KeyL']],
         ];
         const keys = [];
         for (const [name, row] of rows) {
           const before = await explorer.plot();
           await explorer.press(row);
           keys.push(...row);
           recomputations = (await settle(explorer, recomputations + 1)).recomputations;
           const expected = h.desktopPlotAfterKeys(keys.map((k) => kSymbol[k]));
           const differing = assertPlotMatches(await explorer.plot(), expected, name);
           t.diagnostic(`${name}: ${differing} pixels differ`);
           assert.notDeepEqual(await explorer.plot(), before, `${name} changed nothing`);
         }
         assert.deepEqual(explorer.errors, []);
       });

  test('a drift started and stopped on both axes shows the desktop\'s plot for where x ' +
       'came to rest', kLimit, async () => {
    const explorer = await open();
    let recomputations = (await settle(explorer, 1)).recomputations;
    for (const [go, stop] of [['ArrowRight', 'ArrowLeft'], ['ArrowUp', 'ArrowDown']]) {
      await explorer.press([go]);
      await explorer.waitForRecomputations(recomputations + 8);
      await explorer.press([stop]);
      recomputations = (await settle(explorer, recomputations + 9)).recomputations;
    }
    const [re, im] = panelX(await explorer.panel());
    const real = driftSteps(-1.0, re);
    const imag = driftSteps(0.0, im);
    assert.ok(real.n >= 8 && imag.n >= 8, `x drifted ${real.n} and ${imag.n} steps`);
    const x = `${real.value.toPrecision(17)},${imag.value.toPrecision(17)}`;
    assertPlotMatches(await explorer.plot(), h.desktopRender(['--x', x]), `x = ${x}`);
    assert.deepEqual(explorer.errors, []);
  });

  test('the timing lines reach the console in the program\'s order', kLimit, async () => {
    const explorer = await open();
    await settle(explorer, 1);
    await explorer.press(['KeyD']);  // a new x: the coefficients too
    await settle(explorer, 2);
    await explorer.press(['KeyB']);  // the same x and M: grid and colouring only
    await settle(explorer, 3);
    await explorer.press([' ']);  // no command, still a recomputation (Space, by its key)
    await settle(explorer, 4);
    const timing = explorer.lines.map((l) => l.text).filter((text) => text.startsWith('Calc '));
    for (const line of timing) {
      assert.match(line, /^Calc (polynom|grid|gradient): \d+\.\d{6}$/);
    }
    assert.deepEqual(timing.map((line) => line.split(':')[0]), [
      'Calc polynom', 'Calc grid', 'Calc gradient',
      'Calc polynom', 'Calc grid', 'Calc gradient',
      'Calc grid', 'Calc gradient',
      'Calc grid', 'Calc gradient',
    ]);
    // Under the canvas they are behind their button, the page's other visitors undisturbed.
    const page = explorer.page;
    const shown = () => page.$eval('#log', (e) => ({hidden: e.hidden, text: e.textContent}));
    assert.equal((await shown()).hidden, true);
    await page.click('#log-button');
    assert.equal((await shown()).hidden, false);
    assert.match((await shown()).text, /Calc gradient: /);
    assert.equal(await page.$eval('#log-button', (e) => e.getAttribute('aria-expanded')), 'true');
    await page.click('#log-button');
    assert.equal((await shown()).hidden, true);
  });

  // Counted in frames, not in time, so that a slow or busy host only makes the test longer.
  test('a drift recomputes every frame, and Left stops it', kLimit, async () => {
    const explorer = await open();
    const first = await settle(explorer, 1);
    const frames = (from) => explorer.waitFor(async () => (await explorer.frames()) >= from + 20,
                                              'twenty frames');
    await explorer.press(['ArrowRight']);
    await explorer.waitForRecomputations(first.recomputations + 3);
    const drifting = await explorer.sample();
    await frames(drifting.frames);
    const drifted = await explorer.sample();
    assert.equal(drifted.recomputations - drifting.recomputations,
                 drifted.frames - drifting.frames, 'one recomputation a frame');

    await explorer.press(['ArrowLeft']);
    const resting = await settle(explorer, drifted.recomputations + 1);
    await frames(resting.frames);
    const rested = await explorer.sample();
    assert.equal(rested.recomputations, resting.recomputations, 'no recomputation at rest');
    assert.deepEqual(explorer.errors, []);
  });

  test('at M = 3200, where every drifting frame overruns its period, keys and frames ' +
       'still come', kLimit, async () => {
    const explorer = await open();
    await settle(explorer, 1);
    await explorer.press(['Digit0', 'Digit0', 'Digit0', 'Digit0', 'Digit0', 'Digit0']);
    const before = await settle(explorer, 2);
    assert.ok((await explorer.panel()).includes('M (/): 3200'));
    await explorer.press(['ArrowRight']);
    await explorer.waitForRecomputations(before.recomputations + 4);
    await explorer.press(['ArrowLeft']);
    const rested = await settle(explorer, before.recomputations + 5);
    assert.ok((await explorer.panel()).includes("x' (arrows): 0.00+0.00i"));
    await h.sleep(500);
    assert.equal((await explorer.sample()).recomputations, rested.recomputations);
    assert.deepEqual(explorer.errors, []);
  });

  test('Escape ends the program at once, and the page says so and offers to start again at the ' +
       'view', kLimit, async () => {
    const explorer = await open();
    const page = explorer.page;
    await settle(explorer, 1);
    await explorer.press(['KeyD']);
    await settle(explorer, 2);
    // What "Link to this view" gives.
    const address = await page.evaluate(() => SeriesPictures.viewAddress());
    assert.match(address, /#x=.*&exact$/);
    await explorer.press(['Escape']);
    await explorer.waitFor(() => page.evaluate(() => document.body.dataset.ended),
                           'the end of the program');
    assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
    assert.match(await page.$eval('#status', (e) => e.textContent), /program has ended/);
    assert.equal(await page.$eval('#restart', (e) => e.textContent), 'Start again at this view');
    // Escape recomputes once more, then no frame follows.
    const ended = await explorer.sample();
    assert.equal(ended.recomputations, 3);
    await h.sleep(300);
    assert.equal((await explorer.sample()).frames, ended.frames);

    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await explorer.waitFor(async () => (await explorer.sample()).recomputations >= 1,
                           'the program after the start again');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Running/);
    assert.equal(await page.evaluate(() => window.location.href), address);
    await settle(explorer, 1);
    assertPlotMatches(await explorer.plot(), h.desktopPlotAfterKeys([kSymbol.KeyD]), 'again');
    assert.deepEqual(explorer.errors, []);
  });

  test('without its font the program says "Error with font" and ends with status 1',
       kLimit, async () => {
         const explorer = await open('?nofont');
         const page = explorer.page;
         await explorer.waitFor(() => page.evaluate(() => document.body.dataset.exitStatus),
                                'the end of the program');
         assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '1');
         assert.match(await page.$eval('#status', (e) => e.textContent),
                      /^Error with font: the program ended with status 1\./);
         assert.match(await page.$eval('#log', (e) => e.textContent), /Error with font/);
         // A failure shows the lines that say why, without the button.
         assert.equal(await page.$eval('#log', (e) => e.hidden), false);
         const texts = explorer.lines.map((l) => l.text);
         assert.ok(texts.includes('Error with font'), texts.join('\n'));
         assert.ok(!texts.some((text) => text.startsWith('Calc ')), 'nothing was computed');
         assert.equal(await explorer.frames(), 0);
       });

  test('a freed surface\'s canvas serves the next surface of its size alone, cleared, and ' +
       'at most 64 are kept', kLimit, async () => {
    const explorer = await open();
    await settle(explorer, 1);
    // Between two frames, so that the program's own panel lines do not take part.
    const seen = await explorer.page.evaluate(() => {
      const canvasOf = (surface) => SDL.surfaces[surface].canvas;
      const first = SDL.makeSurface(37, 11, 0, false, 'text:probe');
      const painted = canvasOf(first);
      const context = painted.getContext('2d');
      context.fillStyle = 'rgb(255, 0, 0)';
      context.translate(3, 2);
      context.fillRect(-3, -2, 37, 11);
      SDL.freeSurface(first);
      const wider = SDL.makeSurface(38, 11, 0, false, 'text:probe');
      const same = SDL.makeSurface(37, 11, 0, false, 'text:probe');
      const again = canvasOf(same);
      const alpha = Array.from(again.getContext('2d').getImageData(0, 0, 37, 11).data)
                        .filter((_, k) => k % 4 === 3);
      const result = {
        widerTookIt: canvasOf(wider) === painted, sameTookIt: again === painted,
        size: [again.width, again.height], opaque: alpha.filter((a) => a !== 0).length,
        identity: again.getContext('2d').getTransform().isIdentity,
      };
      SDL.freeSurface(wider);
      SDL.freeSurface(same);
      // 100 sizes freed one after another: only the latest 64 are still there to take, asked for
      // from the latest back, as each new canvas freed gives up the oldest size kept.
      const made = [];
      for (let k = 0; k < 100; ++k) made.push(SDL.makeSurface(500 + k, 7, 0, false, 'text:probe'));
      const canvases = made.map(canvasOf);
      for (const surface of made) SDL.freeSurface(surface);
      result.kept = [];
      for (let k = 99; k >= 0; --k) {
        const surface = SDL.makeSurface(500 + k, 7, 0, false, 'text:probe');
        if (canvasOf(surface) === canvases[k]) result.kept.unshift(k);
        SDL.freeSurface(surface);
      }
      return result;
    });
    assert.deepEqual(seen, {
      widerTookIt: false, sameTookIt: true, size: [37, 11], opaque: 0, identity: true,
      kept: Array.from({length: 64}, (_, k) => 36 + k),
    });
    // The panel is still drawn as before.
    await explorer.press(['Digit0']);
    await settle(explorer, 2);
    assert.ok((await explorer.panel()).includes('M (/): 100'));
    assert.deepEqual(explorer.errors, []);
  });
});
