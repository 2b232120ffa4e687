// The explorer's page driven in a headless browser, for the browser tests, the browser figures
// of script/bench --web and the screenshot of script/docs: the site served on the loopback, the
// system's Chromium (over the DevTools protocol) or Firefox (over WebDriver BiDi) started
// headless, a page of the explorer with what it wrote and drew, and the desktop's pictures to
// compare it with. Only puppeteer's own calls, which both protocols carry, drive the page.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const SITE = process.env.SERIES_SITE;
// The engine every launch() starts: SERIES_BROWSER, chromium (the default) or firefox.
const kEngines = ['chromium', 'firefox'];
const ENGINE = process.env.SERIES_BROWSER || 'chromium';
if (!kEngines.includes(ENGINE)) {
  throw new Error(`SERIES_BROWSER must be chromium or firefox, not '${ENGINE}'`);
}

// The first of `names` on the PATH, or `fallback`.
function findOnPath(names, fallback) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  return fallback;
}
// The browsers' programs: CHROMIUM or FIREFOX when set, otherwise Debian's on the PATH.
const CHROMIUM = process.env.CHROMIUM || findOnPath(['chromium'], '/usr/bin/chromium');
const FIREFOX =
    process.env.FIREFOX || findOnPath(['firefox-esr', 'firefox'], '/usr/bin/firefox-esr');
const CORE_IMAGE = process.env.CORE_IMAGE;
const RENDER = process.env.SERIES_RENDER;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `root` (no listing, nothing outside it) on 127.0.0.1 at `port`, a free one
// by default. Closing it also ends the connections that browsers keep open, so that nothing more
// is served. `replace(name, count)`, when given, may answer the `count`th request (from 1) of a
// file by its name in the site ("series-explorer.wasm") with other bytes, a Buffer, instead of
// the file's; null serves the file.
async function serve(root, port = 0, replace = null) {
  const requests = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = kTypes[path.extname(file)] || 'application/octet-stream';
    const site = path.relative(root, file);
    const count = (requests.get(site) || 0) + 1;
    requests.set(site, count);
    const replaced = replace ? replace(site, count) : null;
    response.writeHead(200, {'Content-Type': type});
    if (replaced) {
      response.end(replaced);
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

const kViewport = {width: 1300, height: 900};

// A browser of `engine` (ENGINE unless a test compares the engines), headless, with a fresh
// profile in a temporary folder that close() removes.
async function launch(engine = ENGINE) {
  if (!kEngines.includes(engine)) throw new Error(`no browser engine '${engine}'`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `series-${engine}-`));
  const browser =
      engine === 'firefox' ? await launchFirefox(profile) : await launchChromium(profile);
  return {
    browser,
    engine,
    close: async () => {
      await browser.close().catch(() => {});
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Chromium without the sandbox only where it cannot run (root).
function launchChromium(profile) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // The page's timers run at full rate although nothing shows it.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    `--window-size=${kViewport.width},${kViewport.height}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: false,  // --headless is in args, as given
    args,
    ignoreDefaultArgs: true,
    defaultViewport: kViewport,
    protocolTimeout: 60000,
  });
}

// Firefox over WebDriver BiDi; puppeteer writes its own preferences into the profile beside ours.
function launchFirefox(profile) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    args: [`--width=${kViewport.width}`, `--height=${kViewport.height}`],
    defaultViewport: kViewport,
    protocolTimeout: 60000,
    extraPrefsFirefox: {
      // As for Chromium: the page's timers run at full rate although nothing shows it, and the
      // browser reaches for nothing beyond the loopback.
      'dom.min_background_timeout_value': 0,
      'dom.timeout.enable_budget_timer_throttling': false,
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
}

// A page of the explorer at `url`, in `options.viewport` when given (puppeteer's record: a
// phone's size and touch must be there before the page loads, which looks at them), on a device of
// `options.cores` cores when given, its program
// started with `options.arguments` (say ['--explore']) unless the page's own script gives it
// arguments. It records, from the first line of its own script on, every line of the console
// with its time, every text that the canvas draws (the panel's lines, one "FPS: ..." a frame) and
// each frame's span on the page's clock: from the timer that woke the frame loop to the frame's
// next sleep, which hands control back.
async function openExplorer(browser, url, options = {}) {
  const page = await browser.newPage();
  if (options.viewport) await page.setViewport(options.viewport);
  // The processor's cores as the page is told them: `options.cores` when given.
  if (options.cores) {
    await page.evaluateOnNewDocument((cores) => Object.defineProperty(
        Navigator.prototype, 'hardwareConcurrency', {get: () => cores}), options.cores);
  }
  const lines = [];
  page.on('console', (message) => lines.push({text: message.text(), at: Date.now()}));
  if (options.arguments) {
    // The page's script makes Module, which the program reads its arguments from when it starts.
    await page.evaluateOnNewDocument((args) => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (value) => {
          module = value;
          if (module && !('arguments' in module)) module.arguments = args.slice();
        },
      });
    }, options.arguments);
  }
  await page.evaluateOnNewDocument(() => {
    const panel = {frames: 0, recomputations: 0, lines: [], timing: [], spans: []};
    window.__panel = panel;
    const log = console.log;
    console.log = function (...args) {
      const text = String(args[0]);
      if (text.startsWith('Calc ')) panel.timing.push([text, performance.now()]);
      if (text.startsWith('Calc gradient')) panel.recomputations += 1;
      return log.apply(this, args);
    };
    // The program renders each panel line on a canvas of its own and blits it onto the page's
    // canvas: a frame is known by the blit of its first line, and its lines by the texts blitted,
    // whether a line was rendered in that frame or earlier.
    const texts = new WeakMap();
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
      texts.set(this.canvas, String(text));
      return fillText.call(this, text, ...rest);
    };
    const drawImage = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function (image, ...rest) {
      const text = texts.get(image);
      if (text !== undefined && this.canvas.id === 'canvas') {
        if (text.startsWith('FPS:')) {
          panel.frames += 1;
          panel.lines = [];
        }
        panel.lines.push(text);
      }
      return drawImage.call(this, image, ...rest);
    };
    // The frame loop sleeps through a timer and runs, once woken, to its next sleep without
    // yielding, so a frame is the span from the last wake before its panel to the next timer set.
    let woke = {at: performance.now(), frames: 0, timing: 0};
    const setTimeout = window.setTimeout;
    window.setTimeout = function (callback, ...rest) {
      const now = performance.now();
      if (panel.frames > woke.frames) {
        panel.spans.push({start: woke.at, end: now, timing: panel.timing.slice(woke.timing)
                                                                .map((line) => line[0])});
        woke = {at: now, frames: panel.frames, timing: panel.timing.length};
      }
      if (typeof callback !== 'function') return setTimeout.call(this, callback, ...rest);
      return setTimeout.call(this, function (...args) {
        woke = {at: performance.now(), frames: panel.frames, timing: panel.timing.length};
        return callback.apply(this, args);
      }, ...rest);
    };
  });
  await page.goto(url);
  const explorer = {
    page,
    lines,
    // Console lines that start with `prefix`.
    count: (prefix) => lines.filter((l) => l.text.startsWith(prefix)).length,
    frames: () => page.evaluate(() => window.__panel.frames),
    // Frames drawn and recomputations finished, read together between two frames.
    sample: () => page.evaluate(() => ({
      frames: window.__panel.frames, recomputations: window.__panel.recomputations,
      at: performance.now(),
    })),
    // The timing lines so far, each with the page's clock (performance.now(), ms) when written.
    timing: () => page.evaluate(() => window.__panel.timing.slice()),
    // The panel's lines of the last frame drawn.
    panel: () => page.evaluate(() => window.__panel.lines.slice()),
    async waitFor(predicate, what, timeout = 20000) {
      const deadline = Date.now() + timeout;
      for (;;) {
        if (await predicate()) return;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    },
    // Waits until `n` recomputations have written their last timing line.
    waitForRecomputations(n, timeout) {
      return explorer.waitFor(async () => explorer.count('Calc gradient') >= n,
                              `${n} recomputations`, timeout);
    },
    // Waits for the recomputations that the last inputs caused: at least `atLeast` in all, and
    // then none for a few frames, so that the frame showing the last one has been drawn. The
    // frames count from the last recomputation seen, so a busy host that draws them slowly only
    // takes longer.
    async settle(atLeast) {
      await explorer.waitForRecomputations(atLeast);
      let last = await explorer.sample();
      for (;;) {
        await sleep(200);
        const now = await explorer.sample();
        if (now.recomputations !== last.recomputations) last = now;
        else if (now.frames >= last.frames + 3) return now;
      }
    },
    // The plot's cells, as the program says them: {width, height}.
    plotSize: () => page.evaluate(() => ({
      width: Module._SeriesPlotWidth(), height: Module._SeriesPlotHeight(),
    })),
    // The plot area of the canvas as RGB, rows from the top.
    async plot() {
      const base64 = await page.evaluate(() => {
        // The program says the plot's size.
        const width = Module._SeriesPlotWidth();
        const height = Module._SeriesPlotHeight();
        const canvas = document.getElementById('canvas');
        const rgba = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        const rgb = new Uint8Array(width * height * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4) {
          rgb[j++] = rgba[i];
          rgb[j++] = rgba[i + 1];
          rgb[j++] = rgba[i + 2];
        }
        let text = '';
        for (let i = 0; i < rgb.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
        }
        return btoa(text);
      });
      return Buffer.from(base64, 'base64');
    },
    // Each frame drawn since the page loaded, or since the `from`th: its start and end on the
    // page's clock (ms) and the timing lines it wrote.
    spans: (from = 0) => page.evaluate((k) => window.__panel.spans.slice(k), from),
    // Real key presses through the browser's input pipeline, as a person's keyboard makes them.
    async press(keys) {
      for (const key of keys) await page.keyboard.press(key);
    },
    // The page's point of the canvas's pixel (column, row), wherever the page has put the canvas
    // and at whatever scale it shows it: a whole CSS pixel, since Chromium truncates a fraction
    // of one where Firefox rounds it, the one nearest the pixel's centre, which lies on the pixel
    // wherever a pixel is a CSS pixel or larger (the engines lay the canvas out a fraction of a
    // CSS pixel apart).
    async at(column, row) {
      const box = await page.$eval('#canvas', (canvas) => {
        const rect = canvas.getBoundingClientRect();
        return {left: rect.left, top: rect.top, scale: rect.width / canvas.width};
      });
      return {x: Math.round(box.left + (column + 0.5) * box.scale),
              y: Math.round(box.top + (row + 0.5) * box.scale)};
    },
    // Wheel steps over the pixel (column, row): `steps` > 0 away from the user (zooming in).
    async wheel(column, row, steps) {
      const point = await explorer.at(column, row);
      await page.mouse.move(point.x, point.y);
      for (let k = 0; k < Math.abs(steps); ++k) {
        await page.mouse.wheel({deltaY: steps > 0 ? -100 : 100});
      }
    },
    // A drag with the left button from one pixel to another, in `moves` moves of the pointer.
    async drag(from, to, moves = 10) {
      const start = await explorer.at(from[0], from[1]);
      const end = await explorer.at(to[0], to[1]);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      for (let k = 1; k <= moves; ++k) {
        await page.mouse.move(start.x + (end.x - start.x) * k / moves,
                              start.y + (end.y - start.y) * k / moves);
      }
      await page.mouse.up();
    },
  };
  return explorer;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Waits for the recomputations that the last inputs caused: at least `atLeast` in all, and then
// none for a few frames, so that the frame showing the last one has been drawn.
function settle(explorer, atLeast) {
  return explorer.settle(atLeast);
}

// The platforms' maths libraries round some moduli, logarithms and powers differently in the last
// bit (see bench/README.md), which can swap the ranks of near-equal cells: the plot must agree
// with the desktop's on at least 99.9 % of its pixels. Returns the number that differ.
function assertPlotMatches(plot, expected, what) {
  const differing = differingPixels(plot, expected);
  const pixels = expected.length / 3;
  const most = Math.floor(pixels * 0.001);
  assert.ok(differing <= most,
            `${what}: ${differing} of ${pixels} pixels differ from the desktop's`);
  return differing;
}

// The plot that the desktop program shows after `keys` (SDL 1.2 key symbols) from the start
// settings, as RGB: the desktop build's own command handler and recomputation.
function desktopPlotAfterKeys(symbols) {
  return childProcess.execFileSync(CORE_IMAGE, symbols.map(String),
                                    {maxBuffer: 1 << 22, stdio: ['ignore', 'pipe', 'ignore']});
}

// The renderer's option of a plot of `size` ({width, height}), none for the window's 400 by 400.
function sizeOption(size) {
  return size ? ['--size', `${size.width}x${size.height}`] : [];
}

// The plot that explorer mode's window of a plot of `size` shows after `symbols` (SDL 1.2 key
// symbols) from the start settings, one a frame, as RGB: the desktop's replay of that session.
function desktopExplorerAfterKeys(symbols, size) {
  return desktopReplay([], symbols.map((symbol) => [`#${symbol}`]), size);
}

// The desktop renderer's plot with its marker for the given options, at `size` when given, as RGB.
function desktopRender(options = [], size = null) {
  const png = childProcess.execFileSync(
      RENDER, ['--marker', '--output', '-', ...options, ...sizeOption(size)],
      {maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore']});
  return readPngRgb(png);
}

// The program's panel columns beside the plot, PANEL_WIDTH.
const kPanelColumns = 200;

// The plot that the window shows last in a session replayed by the desktop renderer
// (series-render --journal), as RGB: the session starts in explorer mode at the view of the
// renderer's options `view` with a plot of `size` ({width, height}, 400 by 400 unless given), and
// `frames` holds each frame's inputs as a journal writes them ("wheel-in:200,150", "press:10,20",
// "d", "#100", "resize:900,500"), one array a frame.
function desktopReplay(view, frames, size = {width: 400, height: 400}) {
  const settings = childProcess.execFileSync(RENDER, ['--marker', '--print-settings', ...view],
                                             {stdio: ['ignore', 'pipe', 'ignore']})
    .toString().split('\n').filter((line) => /^[a-z-]+=/.test(line) && !line.startsWith('radius='));
  const window = `window=${size.width + kPanelColumns}x${size.height}`;
  const journal = ['series-explorer journal 1', ...settings, 'keys=', 'explore=1', window, 'frames',
                   ...frames.map((inputs, k) => `${k + 1} ${inputs.join(' ')}`),
                   `end ${frames.length + 1}`, ''].join('\n');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'series-journal-'));
  try {
    const file = path.join(folder, 'session.journal');
    fs.writeFileSync(file, journal);
    return readPngRgb(childProcess.execFileSync(
        RENDER, ['--journal', file, '--output', '-'],
        {maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore']}));
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// An 8-bit RGB or RGBA PNG, not interlaced (what series-render and the browsers write), to RGB
// bytes; an alpha channel is dropped.
function readPngRgb(png) {
  const zlib = require('node:zlib');
  let width = 0;
  let height = 0;
  let channels = 3;
  const parts = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error('not 8-bit RGB or RGBA');
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      parts.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 0xff;
    }
  }
  if (channels === 3) return pixels;
  const out = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) pixels.copy(out, j, i, i + 3);
  return out;
}

function differingPixels(a, b) {
  if (a.length !== b.length) throw new Error(`sizes ${a.length} and ${b.length}`);
  let n = 0;
  for (let k = 0; k < a.length; k += 3) {
    if (a[k] !== b[k] || a[k + 1] !== b[k + 1] || a[k + 2] !== b[k + 2]) ++n;
  }
  return n;
}

// Runs `work(explorer, browser)` on a fresh page of the served site, at `options.fragment` when
// given (the text after '#'), with openExplorer's other `options` (its viewport, its program's
// arguments), in a fresh browser of ENGINE, then closes both; a failure is printed and ends the
// process with status 1. For the scripts that are not tests.
function runWithExplorer(work, options = {}) {
  (async () => {
    const server = await serve(SITE);
    const browser = await launch();
    try {
      const url = options.fragment === undefined ? server.url : `${server.url}#${options.fragment}`;
      await work(await openExplorer(browser.browser, url, options), browser);
    } finally {
      await browser.close();
      server.close();
    }
  })().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = {
  SITE, RENDER, ENGINES: kEngines, ENGINE, sleep, settle, assertPlotMatches, serve, launch,
  openExplorer, runWithExplorer, desktopPlotAfterKeys, desktopExplorerAfterKeys, desktopRender,
  desktopReplay, readPngRgb, differingPixels,
};
