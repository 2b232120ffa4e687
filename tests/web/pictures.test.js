// The page's pictures in a headless browser, driven by puppeteer's own input calls alone: "Save
// picture" against series-render --from of the downloaded file, "Open picture" of the renderer's
// pictures and of damaged ones against its messages, "Link to this view" against its
// --print-settings, and the program's calls made while it sleeps between frames. Needs
// SERIES_SITE, CORE_IMAGE and SERIES_RENDER, as the other browser tests.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {after, before, describe, test} = require('node:test');
const h = require('./page_driver.js');

const kLimit = {timeout: 90000};
// As in the other browser tests: the platforms' maths libraries differ in the last bit of some
// moduli, logarithms and powers, which can swap the ranks of near-equal cells.
// SDL 1.2 key symbols of the keys these tests press, for the desktop's plot after them.
const kSymbol = {KeyD: 100, Digit0: 48, BracketLeft: 91, Minus: 45, KeyW: 119};

let server;
let browser;
let folder;

before(async () => {
  server = await h.serve(h.SITE);
  browser = await h.launch();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'series-pictures-'));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (folder) fs.rmSync(folder, {recursive: true, force: true});
});

// A page whose downloads are kept in the page (window.__saved, base64) instead of reaching the
// browser's download folder, in any engine.
async function open(fragment = '') {
  const explorer = await h.openExplorer(browser.browser, server.url + fragment);
  explorer.errors = [];
  explorer.page.on('pageerror', (error) => explorer.errors.push(String(error)));
  await explorer.page.evaluate(() => {
    window.__saved = [];
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => {
        let text = '';
        const bytes = new Uint8Array(buffer);
        for (let i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        window.__saved.push({name, base64: btoa(text)});
      });
    };
  });
  return explorer;
}

// Waits for `n` recomputations in all and then three more frames, so that the last one is shown
// and the buttons, enabled once the first frame is, can be used.
async function rest(explorer, n) {
  await explorer.waitForRecomputations(n);
  const frames = await explorer.frames();
  await explorer.waitFor(async () => (await explorer.frames()) >= frames + 3, 'three frames');
}

// Presses each key after the recomputation of the one before, so that each has its own.
async function pressEach(explorer, keys) {
  for (const key of keys) {
    const before = explorer.count('Calc gradient');
    await explorer.press([key]);
    await explorer.waitForRecomputations(before + 1);
  }
  await rest(explorer, explorer.count('Calc gradient'));
}

async function message(page) {
  return page.$eval('#pictures-message', (e) => e.textContent);
}

async function click(page, selector) {
  await (await page.$(selector)).click();
}

// series-render with `args` in the tests' folder: its status, standard output and error.
function render(args) {
  const run = childProcess.spawnSync(h.RENDER, args,
                                     {cwd: folder, maxBuffer: 1 << 24});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr.toString()};
}

// The chunks of a PNG: type, data and place.
function chunks(png) {
  const list = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    list.push({type: png.toString('latin1', at + 4, at + 8),
               data: png.subarray(at + 8, at + 8 + length), at});
    at += 12 + length;
  }
  return list;
}

function textChunks(png) {
  return chunks(png).filter((c) => c.type === 'tEXt').map((c) => {
    const nul = c.data.indexOf(0);
    return [c.data.toString('latin1', 0, nul), c.data.toString('latin1', nul + 1)];
  });
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, sum]);
}

// `png` with each chunk replaced by what `change(chunk)` gives: a Buffer of whole chunks, or null
// to keep it.
function rebuilt(png, change) {
  const parts = [png.subarray(0, 8)];
  for (const c of chunks(png)) {
    const replaced = change(c);
    parts.push(replaced === null ? png.subarray(c.at, c.at + 12 + c.data.length) : replaced);
  }
  return Buffer.concat(parts);
}

// Runs `act()`, which starts the page again, and waits until the new page's program runs.
async function restarted(explorer, act) {
  const page = explorer.page;
  await page.evaluate(() => {
    window.__before = true;
  });
  await act();
  await explorer.waitFor(
      () => page.evaluate(() => !window.__before && window.Module && Module.calledRun === true)
          .catch(() => false),
      'the page again');
}

// Opens the file `name` of the tests' folder with the page's file chooser.
async function choose(page, name) {
  const input = await page.$('#picture-file');
  await input.uploadFile(path.join(folder, name));
}

describe('the page\'s pictures', () => {
  test('Save picture downloads the plot with the renderer\'s chunks, which series-render ' +
       '--from makes into the same picture', kLimit, async (t) => {
    const explorer = await open();
    const page = explorer.page;
    await rest(explorer, 1);
    const keys = ['KeyD', 'Digit0', 'BracketLeft', 'Minus'];
    await pressEach(explorer, keys);
    const plot = await explorer.plot();
    const size = await explorer.plotSize();
    await click(page, '#save-picture');
    await explorer.waitFor(() => page.evaluate(() => window.__saved.length === 1), 'the download');
    const saved = await page.evaluate(() => window.__saved[0]);
    assert.equal(saved.name, 'view-0001.png');
    assert.match(await message(page), /^Saved view-0001\.png: series-render --from view-0001\.png/);
    const png = Buffer.from(saved.base64, 'base64');
    fs.writeFileSync(path.join(folder, saved.name), png);

    // The page's plot, as the browser encoded it, with the renderer's chunks right after IHDR.
    assert.equal(h.differingPixels(h.readPngRgb(png), plot), 0, 'the picture is the plot');
    const types = chunks(png).map((c) => c.type);
    assert.equal(types[0], 'IHDR');
    // The plot at its size, which the picture keeps as the renderer's does.
    const renderer = render(['--keys', 'd 0 [ -', '--marker', '--size',
                             `${size.width}x${size.height}`, '--output', '-']);
    assert.equal(renderer.status, 0, renderer.stderr);
    const expected = textChunks(renderer.stdout);
    assert.deepEqual(types.slice(1, 1 + expected.length), expected.map(() => 'tEXt'));
    const text = textChunks(png);
    assert.deepEqual(text.slice(0, -1), expected.slice(0, -1), 'the settings');
    assert.equal(text.at(-1)[0], 'radius');
    assert.ok(Math.abs(Number(text.at(-1)[1]) / Number(expected.at(-1)[1]) - 1) < 1e-12,
              `radius ${text.at(-1)[1]} against ${expected.at(-1)[1]}`);

    const again = render(['--from', saved.name, '--output', '-']);
    assert.equal(again.status, 0, again.stderr);
    const differing = h.assertPlotMatches(h.readPngRgb(again.stdout), plot,
                                          'series-render --from the saved picture');
    t.diagnostic(`series-render --from the saved picture: ${differing} pixels differ`);
    assert.equal(h.differingPixels(h.readPngRgb(again.stdout), h.readPngRgb(renderer.stdout)), 0,
                 'series-render --from the page\'s picture is the desktop\'s own');
    assert.deepEqual(explorer.errors, []);

    // Opened again, the page's own picture gives its view.
    await restarted(explorer, () => choose(page, saved.name));
    assert.equal(await page.evaluate(() => window.location.hash),
                 '#x=-0.90000000000000002,0&terms=100&levels=9&half-size=4');
    await page.close();
  });

  test('Open picture of a series-render picture sets the address to its view, by the chooser ' +
       'and by a drop', kLimit, async () => {
    const made = render(['--x', '-0.5,0.5', '--terms', '100', '--levels', '7', '--center', '0.3,0',
                         '--part', 'im', '--size', '64', '--output', 'made.png']);
    assert.equal(made.status, 0, made.stderr);
    const fragment = '#x=-0.5,0.5&terms=100&levels=7&center=0.29999999999999999,0&part=im';
    const explorer = await open();
    const page = explorer.page;
    await rest(explorer, 1);
    await restarted(explorer, () => choose(page, 'made.png'));
    assert.equal(await page.evaluate(() => window.location.hash), fragment);
    // The page started at that address shows the picture's view, not its size: series-render
    // --from makes it at the page's plot's size with its marker.
    const reopened = await open(fragment);
    await rest(reopened, 1);
    const size = await reopened.plotSize();
    assert.notDeepEqual(size, {width: 64, height: 64});
    const from = render(['--from', 'made.png', '--size', `${size.width}x${size.height}`, '--marker',
                         '--output', '-']);
    assert.equal(from.status, 0, from.stderr);
    h.assertPlotMatches(await reopened.plot(), h.readPngRgb(from.stdout), 'the opened view');
    assert.deepEqual(reopened.errors, []);
    await reopened.page.close();

    // Dropped on the page: a file can be put into a drop only by the page's own script, in every
    // engine alike.
    const other = render(['--x', '-0.8,0.3', '--no-reflect', '--drift', '0.01,0', '--output', '-']);
    await restarted(explorer, () => page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'dropped.png', {type: 'image/png'}));
      document.getElementById('about').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, other.stdout.toString('base64')));
    assert.equal(await page.evaluate(() => window.location.hash),
                 '#x=-0.80000000000000004,0.29999999999999999&velocity=0.01,0&reflect=0');
    await page.close();
  });

  test('a PNG without the settings, with a damaged chunk or a bad setting gives the message ' +
       'of series-render --from on the page', kLimit, async (t) => {
    const good = render(['--output', '-']).stdout;
    const pictures = {
      'no-settings.png': rebuilt(good, (c) => c.type === 'tEXt' ? Buffer.alloc(0) : null),
      'bad-checksum.png': (() => {
        const png = Buffer.from(good);
        const terms = chunks(png).find((c) => c.type === 'tEXt' && c.data.toString('latin1')
            .startsWith('terms\0'));
        png[terms.at + 12 + terms.data.length - 1] ^= 1;
        return png;
      })(),
      'bad-terms.png': rebuilt(good, (c) => c.type === 'tEXt' &&
          c.data.toString('latin1').startsWith('terms\0') ?
          chunk('tEXt', Buffer.from('terms\x0030000', 'latin1')) : null),
      'no-x.png': rebuilt(good, (c) => c.type === 'tEXt' &&
          c.data.toString('latin1').startsWith('x\0') ? Buffer.alloc(0) : null),
      'cut short.png': good.subarray(0, good.length - 20),
      'words.png': Buffer.from('not a picture\n'),
    };
    const explorer = await open('#exact');
    const page = explorer.page;
    await rest(explorer, 1);
    for (const [name, bytes] of Object.entries(pictures)) {
      fs.writeFileSync(path.join(folder, name), bytes);
      const refused = render(['--from', name, '--output', 'never.png']);
      assert.equal(refused.status, 2, name);
      const expected = refused.stderr.replace(/^series-render: /, '').replace(/\n$/, '');
      await choose(page, name);
      await explorer.waitFor(async () => (await message(page)) === expected,
                             `the message ${JSON.stringify(expected)}`)
          .catch(async () => assert.equal(await message(page), expected, name));
      t.diagnostic(`${name}: ${expected}`);
      assert.equal(await page.evaluate(() => window.location.hash), '#exact', name);
    }
    assert.ok(!fs.existsSync(path.join(folder, 'never.png')));
    // Larger than --from reads, and not read: made sparse, of one byte more. The renderer reads a
    // PNG's signature before it gives up on the size, a gigabyte later.
    for (const [name, head, expected] of [
      ['huge.png', good.subarray(0, 8), 'cannot use --from \'huge.png\': larger than 1024 MiB'],
      ['zeros.png', Buffer.alloc(8), null],
    ]) {
      fs.writeFileSync(path.join(folder, name), head);
      fs.truncateSync(path.join(folder, name), 2 ** 30 + 1);
      const said = expected ||
          render(['--from', name, '--output', 'never.png']).stderr.replace(/^series-render: /, '')
              .replace(/\n$/, '');
      await choose(page, name);
      await explorer.waitFor(async () => (await message(page)) === said, JSON.stringify(said))
          .catch(async () => assert.equal(await message(page), said, name));
      fs.rmSync(path.join(folder, name));
    }
    // The program ran on through all of them, on one page.
    const frames = await explorer.frames();
    await explorer.waitFor(async () => (await explorer.frames()) > frames + 3, 'more frames');
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });

  test('Link to this view gives the page\'s address with the view\'s settings, as ' +
       '--print-settings writes them', kLimit, async () => {
    const defaults = new Map(render(['--print-settings']).stdout.toString().trim().split('\n')
        .map((line) => line.split('=')));
    for (const [fragment, keys, kept] of [
      ['', ['KeyD', 'Digit0', 'BracketLeft', 'Minus'], ''],
      ['#exact', ['KeyW', 'KeyW'], 'exact'],
      ['', [], ''],
    ]) {
      const explorer = await open(fragment);
      const page = explorer.page;
      await rest(explorer, 1);
      await pressEach(explorer, keys);
      await click(page, '#link-view');
      await explorer.waitFor(async () => (await message(page)) !== '', 'the link');
      assert.match(await message(page), /^(Copied the link to this view\.|The browser keeps the clipboard closed: copy the link from the field\.)$/);
      const address = await page.$eval('#view-link', (e) => e.hidden ? '' : e.value);
      const [base, hash = ''] = address.split('#');
      assert.equal(base, server.url);
      const words = hash === '' ? [] : hash.split('&');
      assert.deepEqual(words.filter((w) => !w.includes('=')), kept ? [kept] : []);
      const settings = new Map(render(['--keys', keys.map((k) => ({KeyD: 'd', Digit0: '0',
        BracketLeft: '[', Minus: '-', KeyW: 'w'})[k]).join(' '), '--print-settings'])
          .stdout.toString().trim().split('\n').map((line) => line.split('=')));
      const linked = new Map(words.filter((w) => w.includes('=')).map((w) => w.split('=')));
      for (const [name, value] of linked) assert.equal(value, settings.get(name), name);
      for (const name of ['x', 'velocity', 'terms', 'levels', 'bands', 'border', 'reflect',
        'half-size', 'center', 'part']) {
        if (!linked.has(name)) assert.equal(settings.get(name), defaults.get(name), name);
      }
      if (keys.length > 0) assert.ok(linked.size > 0, address);
      assert.deepEqual(explorer.errors, []);
      await page.close();
    }
  });

  test('the program\'s calls between its frames leave its frames, keys and pictures as they ' +
       'were', kLimit, async () => {
    const explorer = await open();
    const page = explorer.page;
    await rest(explorer, 1);
    const good = render(['--size', '16', '--output', '-']).stdout.toString('base64');
    // Every few milliseconds, whenever the program sleeps, the calls of the page's script as it
    // makes them: a view taken, a picture read (its bytes, then its name) and the view's
    // fragment, while the keys recompute the picture.
    await page.evaluate((base64) => {
      const png = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bytes = new Uint8Array(png.length + 10);
      bytes.set(png);
      bytes.set(new TextEncoder().encode('small.png'), png.length);
      window.__calls = {n: 0, fragments: new Set()};
      window.__spam = setInterval(() => {
        for (let round = 0; round < 3; ++round) {
        Module._SeriesTakeView();
        const pointer = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, pointer);
        const read = Module._SeriesReadPicture(pointer, png.length, pointer + png.length);
        Module._free(pointer);
        if (read !== 1) throw new Error(`${read}: ${Module.UTF8ToString(Module._SeriesText())}`);
        window.__calls.fragments.add(Module.UTF8ToString(Module._SeriesViewFragment()));
        window.__calls.n += 1;
        }
      }, 2);
    }, good);
    const keys = ['KeyD', 'Digit0', 'Minus', 'KeyW'];
    await pressEach(explorer, keys);
    // Calls in the frames at rest after the last key too.
    const pressed = await page.evaluate(() => window.__calls.n);
    await explorer.waitFor(() => page.evaluate((n) => window.__calls.n >= Math.max(n + 30, 60),
                                               pressed), 'more calls');
    const calls = await page.evaluate(() => {
      clearInterval(window.__spam);
      return {n: window.__calls.n, fragments: [...window.__calls.fragments]};
    });
    assert.ok(calls.fragments.includes('x=-0.90000000000000002,0.10000000000000001&terms=100&half-size=4'),
              calls.fragments.join(' | '));
    const size = await explorer.plotSize();
    h.assertPlotMatches(await explorer.plot(),
                        h.desktopExplorerAfterKeys(keys.map((k) => kSymbol[k]), size),
                        'the plot after the calls');
    const taken = await page.evaluate(() => {
      const pointer = Module._SeriesTakeView();
      const bytes = 3 * Module._SeriesPlotWidth() * Module._SeriesPlotHeight();
      const rgb = Module.HEAPU8.subarray(pointer, pointer + bytes);
      let text = '';
      for (let i = 0; i < rgb.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
      }
      return btoa(text);
    });
    assert.equal(h.differingPixels(Buffer.from(taken, 'base64'), await explorer.plot()), 0);
    assert.deepEqual(explorer.errors, []);
    await page.close();
  });
});
