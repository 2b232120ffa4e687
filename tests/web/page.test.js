// The page around the program: explorer mode by default and its switch, the address's fragment as
// the start view, the canvas fitted to a phone's viewport, the keypad with its labels and its Esc
// that asks first, the start again at the view the program ended at, and the wheel, drags, a
// pinch and long presses sent to the program as mouse events. Every plot is held to the desktop's
// of the same view or session. Needs SERIES_SITE, CORE_IMAGE and SERIES_RENDER, as the browser
// tests do. Only puppeteer's own input calls drive the page.
'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');
const h = require('./page_driver.js');

const kLimit = {timeout: 90000};
const kPhone = {width: 390, height: 844, hasTouch: true};

// What each key of the keypad shows beside it: what the program's command for the key does.
const kShown = {
  'a': 'x \u22120.1', 'd': 'x +0.1', 's': 'x \u22120.1i', 'w': 'x +0.1i',
  '\u2190': 'x\u2032 \u22120.01', '\u2192': 'x\u2032 +0.01', '\u2193': 'x\u2032 \u22120.01i',
  '\u2191': 'x\u2032 +0.01i', '0': 'M \u00d72', '9': 'M \u00f72', '[': 'bands \u22121',
  ']': 'bands +1', '-': 'zoom out', '=': 'zoom in', 'l': 'bands on/off', 'b': 'borders on/off',
  'q': 'reflect on/off', 'Tab': 'next part', 'c': 'centre 0', 'k': 'colours', 'h': 'help',
  'Esc': 'end the program',
};

// Taps the keypad's button of `key`, as the key table writes it.
async function tapKey(page, key) {
  await (await page.$(`#keypad [data-key="${key}"]`)).tap();
}

// The page's width beyond its viewport's, 0 when it cannot scroll sideways.
function sidewaysOverflow(page) {
  return page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
}

// Where the page has put the plot's box, the panel and the buttons, in CSS pixels.
function pageLayout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width,
              height: r.height};
    };
    return {scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth,
            plot: box('plot'), panel: box('panel'), actions: box('actions'),
            panelPlace: document.getElementById('view').dataset.panel,
            panelText: document.getElementById('panel').textContent,
            rendering: getComputedStyle(document.getElementById('canvas')).imageRendering};
  });
}

let server;
let browser;

before(async () => {
  server = await h.serve(h.SITE);
  browser = await h.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function open(fragment = '', viewport = null) {
  const explorer = await h.openExplorer(browser.browser, server.url + fragment,
                                        viewport ? {viewport} : {});
  explorer.errors = [];
  explorer.page.on('pageerror', (error) => explorer.errors.push(String(error)));
  await h.settle(explorer, 1);
  return explorer;
}

// A whole point of the viewport over the canvas near the centre of pixel (column, row), and the
// pixel it lies on once mapped through the canvas's CSS scaling, which is what the program must be
// sent for a gesture there.
async function pointAt(explorer, column, row) {
  const rect = await explorer.page.$eval('#canvas', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height,
            columns: canvas.width, rows: canvas.height};
  });
  const x = Math.round(rect.left + (column + 0.5) * rect.width / rect.columns);
  const y = Math.round(rect.top + (row + 0.5) * rect.height / rect.rows);
  return {x, y, column: Math.floor((x - rect.left) * rect.columns / rect.width),
          row: Math.floor((y - rect.top) * rect.rows / rect.height)};
}

const at = (word, point) => `${word}:${point.column},${point.row}`;

// Runs each step's gesture, waits for its recomputation and holds the plot to the desktop's replay
// of the session so far; each step is one frame of the session.
async function checkSession(explorer, steps, t) {
  const frames = [];
  const size = await explorer.plotSize();
  let recomputations = (await explorer.sample()).recomputations;
  for (const {name, gesture} of steps) {
    const inputs = await gesture();
    frames.push(inputs);
    recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
    const differing = h.assertPlotMatches(await explorer.plot(),
                                          h.desktopReplay([], frames, size), name);
    t.diagnostic(`${name} (${inputs.join(' ')}): ${differing} pixels differ`);
  }
  assert.deepEqual(explorer.errors, []);
}

describe('the page', () => {
  test('starts in explorer mode; the fragment gives the view, and its words the mode and the ' +
       'keypad', kLimit, async () => {
    const rows = [
      {fragment: '', options: [], mode: 'explore', keypad: false},
      {fragment: '#x=-0.7,0.1&terms=100&levels=7&center=0.3,0',
       options: ['--x', '-0.7,0.1', '--terms', '100', '--levels', '7', '--center', '0.3,0'],
       mode: 'explore', keypad: false},
      // A plus is a plus: "1e+0" is not form-decoded into "1e 0".
      {fragment: '#exact&half-size=1e+0&part=im&keypad',
       options: ['--half-size', '1', '--part', 'im'], mode: 'exact', keypad: true},
      {fragment: '#keypad&bands=0&velocity=0,0', options: ['--no-bands'], mode: 'explore',
       keypad: true},
    ];
    for (const row of rows) {
      const explorer = await open(row.fragment);
      const page = explorer.page;
      h.assertPlotMatches(await explorer.plot(),
                          h.desktopRender(row.options, await explorer.plotSize()), row.fragment);
      assert.equal(await page.evaluate(() => document.body.dataset.mode), row.mode, row.fragment);
      assert.equal(await page.$eval('#keypad', (e) => !e.hidden), row.keypad, row.fragment);
      assert.equal(await page.$eval('#fragment-message', (e) => e.hidden), true);
      assert.deepEqual(explorer.errors, []);
      await page.close();
    }
  });

  test('a fragment the program cannot read is shown in its words, and the start view runs',
       kLimit, async () => {
         const rows = [
           ['#terms=0&x=1,0', 'setting terms: cannot use \'0\': expected a whole number from 1 ' +
                              'to 29999'],
           ['#x=-0.7,0.1&zoom=2', '\'zoom=2\' is not a setting, exact or keypad'],
           ['#x=1,0&x=2,0', 'setting x appears twice'],
         ];
         for (const [fragment, message] of rows) {
           const explorer = await open(fragment);
           const page = explorer.page;
           const shown = await page.$eval('#fragment-message', (e) => e.hidden ? '' : e.textContent);
           assert.ok(shown.includes(message), `${fragment}: ${shown}`);
           assert.equal(await page.evaluate(() => document.body.dataset.mode), 'explore');
           h.assertPlotMatches(await explorer.plot(),
                               h.desktopRender([], await explorer.plotSize()), fragment);
           assert.deepEqual(explorer.errors, []);
           await page.close();
         }
       });

  test('the switch goes to the exact window and back, and the buttons work from the keyboard',
       kLimit, async () => {
         const explorer = await open('#terms=100');
         const page = explorer.page;
         // Shift+Tab leaves the canvas for the buttons; Tab and Enter work them.
         await page.keyboard.down('Shift');
         await page.keyboard.press('Tab');
         await page.keyboard.up('Shift');
         assert.equal(await page.evaluate(() => document.activeElement.id), 'mode');
         await page.keyboard.press('Tab');
         assert.equal(await page.evaluate(() => document.activeElement.id), 'keypad-button');
         await page.keyboard.press('Enter');
         assert.equal(await page.$eval('#keypad', (e) => !e.hidden), true);
         assert.ok(await page.$$eval('#actions button, #keypad button',
                                     (all) => all.every((b) => b.tagName === 'BUTTON')));

         // The switch changes the fragment, and the page starts the program anew from it.
         const started = (mode) => explorer.waitFor(
             () => page.evaluate((m) => document.body.dataset.mode === m && document.readyState ===
                                 'complete', mode).catch(() => false), `the ${mode} mode`);
         await page.click('#mode');
         await started('exact');
         assert.equal(await page.evaluate(() => window.location.hash), '#terms=100&exact');
         assert.equal(await page.$eval('#mode', (e) => e.textContent), 'Explorer mode');
         // The exact window has no history of views: no buttons for it.
         assert.equal(await page.$('#view-back'), null);
         assert.ok((await explorer.panel()).includes('M (/): 100'));
         await page.click('#mode');
         await started('explore');
         assert.equal(await page.evaluate(() => window.location.hash), '#terms=100');
         await page.close();
       });

  test('the wheel steps by whole steps of its deltas about the pointer; a drag pans; a right ' +
       'click sets x', kLimit, async (t) => {
    const explorer = await open();
    const page = explorer.page;
    const mouse = page.mouse;
    const a = await pointAt(explorer, 200, 150);
    const b = await pointAt(explorer, 300, 100);
    const c = await pointAt(explorer, 50, 350);
    const from = await pointAt(explorer, 100, 100);
    const to = await pointAt(explorer, 180, 140);
    const pick = await pointAt(explorer, 250, 260);
    await page.evaluate(() => {
      window.__menus = [];
      document.addEventListener('contextmenu', (e) => window.__menus.push(e.defaultPrevented));
    });
    await checkSession(explorer, [
      {name: 'wheel in', gesture: async () => {
        await mouse.move(a.x, a.y);
        await mouse.wheel({deltaY: -100});
        return [at('wheel-in', a)];
      }},
      {name: 'a trackpad\'s small deltas, added up', gesture: async () => {
        await mouse.move(b.x, b.y);
        for (let k = 0; k < 3; ++k) await mouse.wheel({deltaY: -40});
        return [at('wheel-in', b)];
      }},
      {name: 'wheel out', gesture: async () => {
        await mouse.move(c.x, c.y);
        await mouse.wheel({deltaY: 100});
        return [at('wheel-out', c)];
      }},
      {name: 'drag', gesture: async () => {
        await mouse.move(from.x, from.y);
        await mouse.down();
        await mouse.move(to.x, to.y, {steps: 5});
        await mouse.up();
        return [at('press', from), at('move', to), at('release', to)];
      }},
      {name: 'right click', gesture: async () => {
        await mouse.click(pick.x, pick.y, {button: 'right'});
        return [at('pick', pick)];
      }},
    ], t);
    assert.deepEqual(await page.evaluate(() => window.__menus), [true]);
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the wheel scrolled the page');
    // The panel keeps its background where no text is, although the program's copy of the screen
    // is written out whole at each frame: its left margin; once c has put the centre back to 0,
    // the readout says so, and names the cell under the pointer, which rests where it set x.
    const size = await explorer.plotSize();
    assert.equal(await panelPixelsNotBackground(explorer, size.width, 0, 10, size.height), 0,
                 'the margin');
    const recomputations = (await explorer.sample()).recomputations;
    await explorer.press(['KeyC']);
    await h.settle(explorer, recomputations + 1);
    const panel = await explorer.panel();
    assert.ok(panel.includes('centre 0+0i'), panel.join(' | '));
    assert.ok(panel.some((line) => line.startsWith('z ')), panel.join(' | '));
    await page.close();
  });

  test('the Colours button and k step through the colour maps; after the Box zoom button a drag ' +
       'zooms to its box', kLimit, async () => {
    const explorer = await open();
    const page = explorer.page;
    const mouse = page.mouse;
    const size = await explorer.plotSize();
    const label = () => page.$eval('#palette', (b) => b.textContent);
    // The button keeps its width whatever it names, so that the buttons never wrap anew.
    const width = () => page.$eval('#palette', (b) => b.getBoundingClientRect().width);
    const wide = await width();
    let recomputations = (await explorer.sample()).recomputations;
    for (const [name, step] of [['cyclic', () => page.click('#palette')],
                                ['viridis', () => explorer.press(['KeyK'])],
                                ['grey', () => explorer.press(['KeyK'])]]) {
      await step();
      recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
      h.assertPlotMatches(await explorer.plot(), h.desktopRender(['--palette', name], size), name);
      await explorer.waitFor(async () => (await label()) === `Colours: ${name}`, `${name}'s label`);
      assert.equal(await width(), wide, name);
    }
    await page.click('#box-zoom');
    assert.equal(await page.$eval('#box-zoom', (b) => b.getAttribute('aria-pressed')), 'true');
    const from = await pointAt(explorer, 100, 120);
    const to = await pointAt(explorer, 260, 200);
    await mouse.move(from.x, from.y);
    await mouse.down();
    await mouse.move(to.x, to.y, {steps: 5});
    await mouse.up();
    await h.settle(explorer, recomputations + 1);
    h.assertPlotMatches(await explorer.plot(),
                        h.desktopReplay(['--palette', 'grey'],
                                        [[at('box', from), at('move', to), at('release', to)]],
                                        size),
                        'the box');
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('Backspace, Shift+Backspace, Home, their buttons and the browser\'s Back and Forward go ' +
       'through the views in place', kLimit, async () => {
    const options = ['--center', '0.3,-0.2', '--half-size', '1'];
    const explorer = await open('#center=0.3,-0.2&half-size=1');
    const page = explorer.page;
    const size = await explorer.plotSize();
    // A page that Home would scroll, and a mark that a new start would lose.
    await page.evaluate(() => {
      window.__mark = true;
      window.__keys = [];
      window.addEventListener('keydown', (e) => window.__keys.push([e.key, e.defaultPrevented]));
      document.body.style.minHeight = '4000px';
      window.scrollTo(0, 60);
    });
    const point = await pointAt(explorer, 120, 90);
    const changes = [];
    const views = [h.desktopRender(options, size)];
    let recomputations = (await explorer.sample()).recomputations;
    // The step's view, the browser's entry for the program's entry `at`, and the page as it was.
    async function shows(what, view, at) {
      await explorer.waitFor(async () => await page.evaluate(() => window.history.state.at) ===
                             at, `${what}: the browser's entry ${at}`);
      recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
      h.assertPlotMatches(await explorer.plot(), views[view], what);
      assert.deepEqual(await page.evaluate(() => [window.__mark, window.scrollY]), [true, 60], what);
    }
    async function change(what, gesture, inputs) {
      await gesture();
      changes.push(inputs);
      views.push(h.desktopReplay(options, changes, size));
      await shows(what, views.length - 1, views.length - 1);
    }
    await change('wheel in', async () => {
      await page.mouse.move(point.x, point.y);
      await page.mouse.wheel({deltaY: -100});
    }, [at('wheel-in', point)]);
    await change('Tab', () => explorer.press(['Tab']), ['#9']);
    await change('=', () => explorer.press(['Equal']), ['=']);
    const steps = [
      ['Backspace', () => explorer.press(['Backspace']), 2, 2],
      ['the browser\'s Back', () => page.goBack(), 1, 1],
      ['the browser\'s Forward', () => page.goForward(), 2, 2],
      ['Shift+Backspace', async () => {
        await page.keyboard.down('Shift');
        await page.keyboard.press('Backspace');
        await page.keyboard.up('Shift');
      }, 3, 3],
      ['the Back button', () => page.click('#view-back'), 2, 2],
      ['the Forward button', () => page.click('#view-forward'), 3, 3],
      // The start view is a change like any other: an entry after the view it left.
      ['the Start view button', () => page.click('#view-home'), 0, 4],
      ['the browser\'s Back again', () => page.goBack(), 3, 3],
      ['Home', () => explorer.press(['Home']), 0, 4],
    ];
    for (const [what, step, view, entry] of steps) {
      await step();
      await shows(what, view, entry);
    }
    assert.deepEqual(await page.evaluate(() => window.__keys.filter(
                         ([key]) => key === 'Home' || key === 'Backspace')),
                     [['Backspace', true], ['Backspace', true], ['Home', true]]);
    // Each entry's address is its view's, as "Link to this view" gives it.
    assert.deepEqual(await page.evaluate(() => [
      window.location.hash, '#' + Module.UTF8ToString(Module._SeriesViewFragment())]),
                     ['#half-size=1&center=0.29999999999999999,-0.20000000000000001',
                      '#half-size=1&center=0.29999999999999999,-0.20000000000000001']);
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('h shows the keys and gestures over the plot and takes them away, the plot as it was',
       kLimit, async () => {
         const explorer = await open();
         const before = await explorer.plot();
         await explorer.press(['KeyH']);
         await explorer.waitFor(async () => (await explorer.panel())
             .includes('Explorer mode (h hides this)'), 'the help');
         await explorer.waitFor(async () => h.differingPixels(await explorer.plot(), before) >
                                10000, 'the help over the plot');
         // The page saves into no folder: no p; its f asks the browser for the full screen.
         const panel = await explorer.panel();
         assert.ok(panel.includes('this help on or off'), panel.join(' | '));
         assert.ok(panel.includes('full screen on or off'), panel.join(' | '));
         assert.ok(!panel.includes('save the view as a PNG'), panel.join(' | '));
         await explorer.press(['KeyH']);
         await explorer.waitFor(async () => h.differingPixels(await explorer.plot(), before) === 0,
                                'the plot as it was');
         assert.ok(!(await explorer.panel()).includes('this help on or off'));
         assert.deepEqual(explorer.errors, []);
         await explorer.page.close();
       });
});

// The pixels of the canvas's rectangle at (x, y), width by height, that are not the panel's
// background, rgb(0, 43, 54).
function panelPixelsNotBackground(explorer, x, y, width, height) {
  return explorer.page.evaluate((x, y, width, height) => {
    const canvas = document.getElementById('canvas');
    const rgba = canvas.getContext('2d').getImageData(x, y, width, height).data;
    let n = 0;
    for (let i = 0; i < rgba.length; i += 4) {
      n += rgba[i] !== 0 || rgba[i + 1] !== 43 || rgba[i + 2] !== 54 ? 1 : 0;
    }
    return n;
  }, x, y, width, height);
}

describe('the page on a phone (390 x 844, touch)', () => {
  test('fits the viewport: no sideways scrolling, the plot filling the width with the panel ' +
       'under it and the buttons in sight, the keypad shown with what its keys do', kLimit,
  async () => {
    let explorer = await open('', kPhone);
    let page = explorer.page;
    // A touch screen shows the keypad from the start. Chromium's emulation of a phone's touch
    // makes one that the page can tell; Firefox's sends touches without it, so there the
    // keypad comes with the address's word.
    const touchScreen = await page.evaluate(
        () => window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window);
    assert.equal(await page.$eval('#keypad', (e) => !e.hidden), touchScreen);
    if (!touchScreen) {
      await page.close();
      explorer = await open('#keypad', kPhone);
      page = explorer.page;
    }
    const layout = await pageLayout(page);
    assert.equal(layout.innerWidth, 390);
    assert.ok(layout.scrollWidth <= 390, `the page is ${layout.scrollWidth} pixels wide`);
    assert.ok(layout.plot.left >= 0 && layout.plot.right <= 390 && layout.plot.width > 300,
              JSON.stringify(layout));
    assert.equal(layout.rendering, 'pixelated');
    // The panel under the plot, and the buttons in sight under it: the page around the canvas,
    // whose touches are the program's, is there to scroll to the keypad by.
    assert.equal(layout.panelPlace, 'below');
    assert.ok(layout.panel.top >= layout.plot.bottom, JSON.stringify(layout));
    assert.match(layout.panelText, /^FPS: .*\nM \(\/\): 50\n/s);
    assert.ok(layout.actions.bottom <= 844, JSON.stringify(layout));

    // Every key of the key table, as the table writes it, beside what it does, both within
    // its button, and named for screen readers by what it does.
    const buttons = await page.$$eval('#keypad .keypad-key', (all) => all.map((b) => {
      const box = b.getBoundingClientRect();
      const inside = [...b.children].every((span) => {
        const r = span.getBoundingClientRect();
        return r.width > 0 && r.left >= box.left && r.right <= box.right &&
               r.top >= box.top && r.bottom <= box.bottom;
      });
      return {key: b.querySelector('.key').textContent,
              shown: b.querySelector('.does').textContent, inside,
              name: b.getAttribute('aria-label')};
    }));
    assert.deepEqual(Object.fromEntries(buttons.map((b) => [b.key, b.shown])), kShown);
    assert.ok(buttons.every((b) => b.inside && b.name && b.name.length > 5),
              JSON.stringify(buttons));
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('the keypad\'s buttons tapped act as the keys', kLimit, async () => {
    const explorer = await open('#keypad', kPhone);
    const page = explorer.page;
    const tap = (key) => tapKey(page, key);
    // The buttons with the SDL key symbols of their keys.
    const taps = [['d', 100], ['=', 61], [']', 93], ['0', 48], ['l', 108], ['q', 113], ['-', 45],
                  ['[', 91], ['s', 115], ['9', 57], ['b', 98], ['w', 119], ['a', 97]];
    let recomputations = (await explorer.sample()).recomputations;
    for (const [label] of taps) {
      await tap(label);
      recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
    }
    h.assertPlotMatches(await explorer.plot(),
                        h.desktopExplorerAfterKeys(taps.map(([, symbol]) => symbol),
                                                   await explorer.plotSize()), 'after the taps');
    // The arrows give x a drift, and the opposite arrow stops it.
    for (const [go, stop, drift] of [['\u2192', '\u2190', '0.01+0.00i'],
                                     ['\u2191', '\u2193', '0.00+0.01i']]) {
      await tap(go);
      await explorer.waitFor(async () => (await explorer.panel()).includes(`x' (arrows): ${drift}`),
                             `the drift ${drift}`);
      await tap(stop);
      await h.settle(explorer, 0);
      assert.ok((await explorer.panel()).includes("x' (arrows): 0.00+0.00i"));
    }
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('the keypad\'s Esc asks first; End ends the program, and the page starts again at the ' +
       'view it ended at', kLimit, async () => {
    const explorer = await open('#keypad&x=-0.7,0.1', kPhone);
    const page = explorer.page;
    const ended = () => page.evaluate(() => document.body.dataset.ended === 'true');
    const asking = () => page.$eval('#end-confirm', (e) => !e.hidden);
    let recomputations = (await explorer.sample()).recomputations;
    for (const key of ['d', '0']) {
      await tapKey(page, key);
      recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
    }
    await page.click('#link-view');
    // Said once the clipboard has answered and the focus has moved (which scrolls the page), so
    // that the taps below find the keypad where it stays.
    await explorer.waitFor(() => page.$eval('#pictures-message', (e) => e.textContent !== ''),
                           'the link');
    const link = await page.$eval('#view-link', (e) => e.value);

    // Esc tapped asks, and the program goes on until the question is answered: frames keep
    // coming while it is asked, once taken back, and once asked again.
    const goesOn = async (what) => {
      const frames = await explorer.frames();
      await explorer.waitFor(async () => (await explorer.frames()) >= frames + 3, what);
      assert.equal(await ended(), false, what);
    };
    for (const [tap, asked] of [['Esc', true], ['Keep exploring', false], ['Esc', true]]) {
      if (tap === 'Esc') await tapKey(page, 'Esc');
      else await (await page.$('#end-confirm .keep')).tap();
      assert.equal(await asking(), asked, tap);
      assert.ok(await sidewaysOverflow(page) <= 0, `${tap}: the page scrolls sideways`);
      await goesOn(`frames after ${tap}`);
    }
    await (await page.$('#end-confirm .end')).tap();
    await explorer.waitFor(ended, 'the end of the program');
    assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
    assert.equal(await asking(), false);
    assert.ok(await page.$$eval('#keypad button', (all) => all.every((b) => b.disabled)));
    assert.equal(await page.$eval('#restart', (e) => e.textContent), 'Start again at this view');

    // The offer loads the page again at the link's view, with its keypad.
    await Promise.all([page.waitForNavigation(), (await page.$('#restart')).tap()]);
    await explorer.waitFor(() => page.evaluate(() => document.body.dataset.mode === 'explore')
                               .catch(() => false), 'the program after the start again');
    assert.equal(await page.evaluate(() => window.location.hash), new URL(link).hash + '&keypad');
    assert.equal(await page.$eval('#keypad', (e) => !e.hidden), true);
    await h.settle(explorer, 1);
    h.assertPlotMatches(await explorer.plot(),
                        h.desktopRender(['--view', link], await explorer.plotSize()),
                        'started again');
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('on a scrolled page a one-finger drag pans, a pinch zooms about its midpoint and a long ' +
       'press sets x', kLimit, async (t) => {
    const explorer = await open('', kPhone);
    const page = explorer.page;
    const touch = page.touchscreen;
    // The toolchain's own touch handling would map these wrongly once the page has scrolled.
    await page.evaluate(() => window.scrollTo(0, 60));
    assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page did not scroll');
    const from = await pointAt(explorer, 300, 200);
    const to = await pointAt(explorer, 360, 150);
    // Halfway across the plot, so that both fingers of the widest pinch lie on it.
    const mid = await pointAt(explorer, Math.floor((await explorer.plotSize()).width / 2), 180);
    const press = await pointAt(explorer, 120, 300);
    const pinch = async (start, end) => {
      const left = await touch.touchStart(mid.x - start, mid.y);
      const right = await touch.touchStart(mid.x + start, mid.y);
      await left.move(mid.x - end, mid.y);
      await right.move(mid.x + end, mid.y);
      await left.end();
      await right.end();
    };
    await checkSession(explorer, [
      {name: 'one-finger drag', gesture: async () => {
        const finger = await touch.touchStart(from.x, from.y);
        for (let k = 1; k <= 4; ++k) {
          await finger.move(from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4);
        }
        await finger.end();
        return [at('press', from), at('move', to), at('release', to)];
      }},
      // From 40 to 100 pixels apart, 2.5 times: one step; 70 on the way is not yet one.
      {name: 'pinch out', gesture: async () => {
        await pinch(20, 50);
        return [at('wheel-in', mid)];
      }},
      {name: 'pinch in twice', gesture: async () => {
        await pinch(100, 20);
        return [at('wheel-out', mid), at('wheel-out', mid)];
      }},
      {name: 'long press', gesture: async () => {
        const before = explorer.count('Calc gradient');
        const finger = await touch.touchStart(press.x, press.y);
        // Held until the page's timer has made it a right click, which recomputes, however late
        // a busy host runs the timer.
        await explorer.waitForRecomputations(before + 1);
        await finger.end();
        return [at('pick', press)];
      }},
    ], t);
    await page.close();
  });
});

describe('the plot at the device\'s pixels', () => {
  // ?cells lifts the cap on the cells, which a ratio of 2 or 3 would reach here.
  const kAnyCells = '?cells=4000000';

  test('at a device pixel ratio of 1, 2 and 3 the plot has a cell for each device pixel and is ' +
       'series-render\'s picture of its size, pixel for pixel, on one worker and on several; ' +
       'past the cap it has fewer cells', {timeout: 180000}, async (t) => {
    const fragment = 'x=-0.7,0.1&center=0.3,0';
    for (const [ratio, workers] of [[1, 1], [1, 4], [2, 1], [2, 4], [3, 1], [3, 4]]) {
      const explorer = await open(`${kAnyCells}&workers=${workers}#${fragment}`,
                                  {width: 480, height: 800, deviceScaleFactor: ratio});
      assert.equal(await explorer.page.evaluate(() => SeriesWorkers.count()), workers);
      const size = await explorer.plotSize();
      const layout = await pageLayout(explorer.page);
      assert.ok(Math.abs(layout.plot.width * ratio - size.width) < 0.5 &&
                Math.abs(layout.plot.height * ratio - size.height) < 0.5,
                `${ratio}: ${JSON.stringify(size)} in ${JSON.stringify(layout.plot)}`);
      assert.equal(h.differingPixels(await explorer.plot(),
                                     h.desktopRender(['--view', fragment], size)), 0,
                   `${ratio}, ${workers} workers`);
      t.diagnostic(`ratio ${ratio}, ${workers} workers: ${size.width} x ${size.height} cells`);
      assert.deepEqual(explorer.errors, []);
      await explorer.page.close();
    }
    const capped = await open('', {width: 480, height: 800, deviceScaleFactor: 3});
    const size = await capped.plotSize();
    const cells = size.width * size.height;
    assert.ok(cells <= 262144 * 1.01 && cells >= 262144 * 0.98, JSON.stringify(size));
    assert.match(await capped.page.$eval('#log', (e) => e.textContent),
                 new RegExp(`drawn at ${size.width} x ${size.height} cells and scaled`));
    assert.equal(h.differingPixels(await capped.plot(), h.desktopRender([], size)), 0, 'capped');
    await capped.page.close();
  });

  test('a rotation, a window resized and f\'s full screen re-size the plot about the same ' +
       'centre and half-size, as the desktop\'s resizes do', kLimit, async () => {
    const view = ['--view', 'x=-0.7,0.1&center=0.3,0.2&half-size=1.5'];
    const explorer = await open(`${kAnyCells}#${view[1]}`,
                                {width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true});
    const page = explorer.page;
    const start = await explorer.plotSize();
    // A zoom first, so that the view is the session's own, not the start's.
    await explorer.press(['Equal']);
    const frames = [['=']];
    let recomputations = (await h.settle(explorer, 2)).recomputations;
    let size = start;
    const resized = async (what, act, place) => {
      await act();
      await explorer.waitFor(async () => {
        const now = await explorer.plotSize();
        return now.width !== size.width || now.height !== size.height;
      }, `the plot re-sized after ${what}`);
      recomputations = (await h.settle(explorer, recomputations + 1)).recomputations;
      size = await explorer.plotSize();
      frames.push([`resize:${size.width + 200},${size.height}`]);
      assert.equal(h.differingPixels(await explorer.plot(), h.desktopReplay(view, frames, start)),
                   0, what);
      assert.equal((await pageLayout(page)).panelPlace, place, what);
    };
    await resized('a rotation', () => page.setViewport(
        {width: 844, height: 390, deviceScaleFactor: 2, hasTouch: true}), 'beside');
    // Still with touch: a change of it would load the page again.
    await resized('a window resized', () => page.setViewport(
        {width: 1000, height: 700, deviceScaleFactor: 1, hasTouch: true}), 'beside');
    await resized('f', () => explorer.press(['KeyF']), 'beside');
    assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'view');
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });
});

describe('the page\'s workers', () => {
  // The page's log: what the program and the page said, but the timing lines.
  const said = async (explorer) => (await explorer.page.$eval('#log', (e) => e.textContent))
      .split('\n').filter((line) => !line.startsWith('Calc '));

  test('the grid runs on min(cores - 1, 7) workers, and on the page\'s one thread where that is ' +
       'below 2 or they cannot start, as the log says, with the same plot', kLimit, async () => {
    const rows = [
      {cores: 16, workers: 7, says: /^The grid is computed on 7 Web Workers\.$/},
      {cores: 4, workers: 3, says: /^The grid is computed on 3 Web Workers\.$/},
      {cores: 2, workers: 0, says: /^The grid is computed on the page's one thread: the device has 2 cores\.$/},
      {cores: 8, junk: true, workers: 0,
       says: /^The grid is computed on the page's one thread: the workers could not start \(.+\)\.$/},
    ];
    for (const row of rows) {
      const site = row.junk ? await h.serve(h.SITE, 0, (name) => name === 'series-cells.wasm' ?
        Buffer.from('not a module') : null) : server;
      const explorer = await h.openExplorer(browser.browser, site.url, {cores: row.cores});
      try {
        await h.settle(explorer, 1);
        assert.equal(await explorer.page.evaluate(() => SeriesWorkers.count()), row.workers);
        assert.ok((await said(explorer)).some((line) => row.says.test(line)),
                  `${row.cores} cores: ${(await said(explorer)).join(' | ')}`);
        await explorer.press(['KeyD', 'KeyW']);
        await h.settle(explorer, 2);
        assert.equal(h.differingPixels(await explorer.plot(), h.desktopRender(
            ['--x', '-0.9,0.1'], await explorer.plotSize())), 0, `${row.cores} cores`);
      } finally {
        await explorer.page.close();
        if (row.junk) site.close();
      }
    }
  });
});
