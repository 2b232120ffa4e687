// The page in both browser engines at once: every key of the key table reaches the program as its
// SDL symbol in each engine (its command shows on the panel), and the same keys and gestures give
// the same plot in both, bit for bit, since the maths library is compiled into the program; the
// keys' plots also agree with the desktop's, as in browser.test.js. Both engines are launched
// here whatever SERIES_BROWSER says, so script/test's run of each engine compares them once, in
// the first engine's run. Needs SERIES_SITE, CORE_IMAGE and SERIES_RENDER.
'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');
const h = require('./page_driver.js');

const kLimit = {timeout: 180000};
// As in browser.test.js: the platforms' maths libraries may swap the ranks of near-equal cells.
const kSkip = h.ENGINE === h.ENGINES[0] ? false :
  `both engines are compared once, in the run of ${h.ENGINES[0]}`;

// SDL 1.2 key symbols of the desktop program, for the helper that computes its plot.
const kSymbol = {
  Minus: 45, Equal: 61, Digit0: 48, Digit9: 57, BracketLeft: 91, BracketRight: 93, KeyA: 97,
  KeyD: 100, KeyW: 119, KeyS: 115, KeyB: 98, KeyL: 108, KeyQ: 113,
};

let server;
let browsers = [];

before(async () => {
  if (kSkip) return;
  server = await h.serve(h.SITE);
  browsers = await Promise.all(h.ENGINES.map((engine) => h.launch(engine)));
});

after(async () => {
  await Promise.all(browsers.map((browser) => browser.close()));
  if (server) server.close();
});

// A page in each engine, in the order of h.ENGINES, each with the page errors it reports.
function openAll(options) {
  return Promise.all(browsers.map(async (browser) => {
    const explorer = await h.openExplorer(browser.browser, server.url, options);
    explorer.engine = browser.engine;
    explorer.errors = [];
    explorer.page.on('pageerror', (error) => explorer.errors.push(String(error)));
    return explorer;
  }));
}

// The plots of all explorers, once each has settled after `atLeast` recomputations; the plots
// must be the same bytes.
async function samePlots(explorers, atLeasts, what) {
  const settled = await Promise.all(explorers.map((e, k) => e.settle(atLeasts[k])));
  const plots = await Promise.all(explorers.map((e) => e.plot()));
  for (let k = 1; k < plots.length; ++k) {
    const differing = h.differingPixels(plots[0], plots[k]);
    assert.equal(differing, 0, `${what}: ${differing} pixels of ${explorers[k].engine}'s plot ` +
                                   `differ from ${explorers[0].engine}'s`);
  }
  return {plot: plots[0], recomputations: settled.map((s) => s.recomputations)};
}

describe('both browser engines', {skip: kSkip}, () => {
  test('every key of the key table reaches the program as its SDL symbol in each engine',
       kLimit, async () => {
         // Each key in turn from the start, and the panel line its command makes.
         const rows = [
           ['KeyD', 'x (wasd): -0.90+0.00i'], ['KeyA', 'x (wasd): -1.00+0.00i'],
           ['KeyW', 'x (wasd): -1.00+0.10i'], ['KeyS', 'x (wasd): -1.00+0.00i'],
           ['Digit0', 'M (/): 100'], ['Digit9', 'M (/): 50'],
           ['BracketRight', 'levels [/]: 11'], ['BracketLeft', 'levels [/]: 10'],
           ['Equal', 'size -/+: [-1.0; 1.0]'], ['Minus', 'size -/+: [-2.0; 2.0]'],
           ['KeyB', 'border (b): 0'], ['KeyL', 'levels (l): 0'],
           ['KeyQ', 'analytical cont. (q): 0'],
           ['ArrowRight', "x' (arrows): 0.01+0.00i"], ['ArrowLeft', "x' (arrows): 0.00+0.00i"],
           ['ArrowUp', "x' (arrows): 0.00+0.01i"], ['ArrowDown', "x' (arrows): 0.00+0.00i"],
         ];
         const explorers = await openAll();
         await Promise.all(explorers.map(async (explorer) => {
           await explorer.settle(1);
           for (const [key, line] of rows) {
             await explorer.press([key]);
             await explorer.waitFor(async () => (await explorer.panel()).includes(line),
                                    `${explorer.engine}: ${key} showing ${line}`);
           }
           await explorer.press(['Escape']);
           await explorer.waitFor(
               () => explorer.page.evaluate(() => document.body.dataset.exitStatus === '0'),
               `${explorer.engine}: Escape ending the program`);
           assert.deepEqual(explorer.errors, [], explorer.engine);
         }));
       });

  test('the same keys give the same plot in both engines, bit for bit, and the desktop\'s',
       kLimit, async (t) => {
         const views = [
           ['start', []],
           ['moves', ['KeyA', 'KeyW', 'KeyW', 'KeyD']],
           ['fewer bands', ['BracketLeft', 'BracketLeft']],
           ['bands off', ['KeyL']],
           ['bands on, borders off', ['KeyL', 'KeyB']],
           ['reflection off', ['KeyQ']],
           ['zoom in', ['Equal', 'Equal']],
           ['zoom out', ['Minus']],
           ['more terms', ['Digit0']],
         ];
         const explorers = await openAll();
         let recomputations = explorers.map(() => 1);
         await Promise.all(explorers.map((e) => e.settle(1)));
         // Both pages lay out the same plot, which follows the page's size.
         const sizes = await Promise.all(explorers.map((e) => e.plotSize()));
         assert.deepEqual(sizes[1], sizes[0], 'the plots\' sizes');
         const keys = [];
         for (const [name, row] of views) {
           await Promise.all(explorers.map((e) => e.press(row)));
           keys.push(...row);
           const atLeasts = recomputations.map((n) => n + (row.length > 0 ? 1 : 0));
           const shown = await samePlots(explorers, atLeasts, name);
           recomputations = shown.recomputations;
           const expected = h.desktopExplorerAfterKeys(keys.map((k) => kSymbol[k]), sizes[0]);
           const differing = h.assertPlotMatches(shown.plot, expected, name);
           t.diagnostic(`${name}: the same in both engines; ${differing} pixels differ from ` +
                        `the desktop's`);
         }
         for (const explorer of explorers) assert.deepEqual(explorer.errors, [], explorer.engine);
       });

  test('in explorer mode the same wheel steps, drag, right click, Tab and c give the same plot ' +
       'in both engines, bit for bit', kLimit, async (t) => {
    const explorers = await openAll({arguments: ['--explore']});
    let {recomputations} = await samePlots(explorers, explorers.map(() => 1), 'start');
    const titles = await Promise.all(explorers.map((e) => e.page.title()));
    if (!titles.every((title) => title === 'series-explorer --explore')) {
      t.skip(`the program took no arguments here (the page's titles: ${titles.join(', ')})`);
      return;
    }
    // Each gesture or explorer key, and what its panel then shows (Tab and c by their lines).
    const always = () => true;
    const gestures = [
      ['a wheel step in', (e) => e.wheel(120, 80, 1), always],
      ['two wheel steps in', (e) => e.wheel(300, 250, 2), always],
      ['a wheel step out', (e) => e.wheel(50, 350, -1), always],
      ['a drag', (e) => e.drag([200, 200], [130, 260], 8), always],
      ['a right click', async (e) => {
        const point = await e.at(260, 140);
        await e.page.mouse.click(point.x, point.y, {button: 'right'});
      }, always],
      ['Tab', (e) => e.press(['Tab']), (panel) => panel.includes('part: Im P')],
      ['c', (e) => e.press(['KeyC']), (panel) => panel.includes('centre 0+0i')],
    ];
    let before = null;
    for (const [name, gesture, shows] of gestures) {
      await Promise.all(explorers.map(gesture));
      const shown = await samePlots(explorers, recomputations.map((n) => n + 1), name);
      recomputations = shown.recomputations;
      if (before) assert.notDeepEqual(shown.plot, before, `${name} changed nothing`);
      before = shown.plot;
      const panels = await Promise.all(explorers.map((e) => e.panel()));
      assert.deepEqual(panels[1].slice(1), panels[0].slice(1), `${name}: the panels (but FPS)`);
      assert.ok(shows(panels[0]), `${name}: the panel shows ${panels[0].join(' | ')}`);
    }
    for (const explorer of explorers) assert.deepEqual(explorer.errors, [], explorer.engine);
  });
});
