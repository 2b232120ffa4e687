// The explorer's page driven in headless Chromium, for the browser tests, the browser figures of
// script/bench --web and the screenshot of script/docs: the site served on the loopback, the
// system's Chromium started headless over the DevTools protocol, a page of the explorer with what
// it wrote and drew, and the desktop's pictures to compare it with.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const SITE = process.env.SERIES_SITE;
// The browser: CHROMIUM when set, otherwise the first chromium on the PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return '/usr/bin/chromium';
}
const CHROMIUM = findChromium();
const CORE_IMAGE = process.env.CORE_IMAGE;
const RENDER = process.env.SERIES_RENDER;
const PLOT = 400;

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
// is served.
async function serve(root, port = 0) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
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

// Chromium headless with a fresh profile, without the sandbox only where it cannot run (root).
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'series-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // The page's timers run at full rate although nothing shows it.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    '--window-size=1300,900',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: false,  // --headless is in args, as given
    args,
    ignoreDefaultArgs: true,
    defaultViewport: {width: 1300, height: 900},
    protocolTimeout: 60000,
  });
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A page of the explorer at `url`, in `viewport` when given (puppeteer's record: a phone's size
// and touch must be there before the page loads, which looks at them). It records, from the first
// line of its own script on, every line of the console with its time, and every text that the
// canvas draws (the panel's lines, one "FPS: ..." a frame).
async function openExplorer(browser, url, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const lines = [];
  page.on('console', (message) => lines.push({text: message.text(), at: Date.now()}));
  await page.evaluateOnNewDocument(() => {
    window.__panel = {frames: 0, recomputations: 0, lines: [], timing: []};
    const log = console.log;
    console.log = function (...args) {
      const text = String(args[0]);
      if (text.startsWith('Calc ')) window.__panel.timing.push([text, performance.now()]);
      if (text.startsWith('Calc gradient')) window.__panel.recomputations += 1;
      return log.apply(this, args);
    };
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
      const panel = window.__panel;
      if (String(text).startsWith('FPS:')) {
        panel.frames += 1;
        panel.lines = [];
      }
      panel.lines.push(String(text));
      return fillText.call(this, text, ...rest);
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
    // The plot area of the canvas as RGB, rows from the top.
    async plot() {
      const base64 = await page.evaluate((size) => {
        const canvas = document.getElementById('canvas');
        const rgba = canvas.getContext('2d').getImageData(0, 0, size, size).data;
        const rgb = new Uint8Array(size * size * 3);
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
      }, PLOT);
      return Buffer.from(base64, 'base64');
    },
    // Real key presses through the browser's input pipeline, as a person's keyboard makes them.
    async press(keys) {
      for (const key of keys) await page.keyboard.press(key);
    },
  };
  return explorer;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Waits for the recomputations that the last inputs caused: at least `atLeast` in all, and then
// none for a few frames, so that the frame showing the last one has been drawn.
async function settle(explorer, atLeast) {
  await explorer.waitForRecomputations(atLeast);
  let last = await explorer.sample();
  for (;;) {
    await sleep(200);
    const now = await explorer.sample();
    if (now.recomputations === last.recomputations && now.frames >= last.frames + 3) return now;
    last = now;
  }
}

// The platforms' maths libraries round some moduli, logarithms and powers differently in the last
// bit (see bench/README.md), which can swap the ranks of near-equal cells: the plot must agree
// with the desktop's on at least 99.9 % of its pixels. Returns the number that differ.
function assertPlotMatches(plot, expected, what) {
  const differing = differingPixels(plot, expected);
  const most = Math.floor(PLOT * PLOT * 0.001);
  assert.ok(differing <= most,
            `${what}: ${differing} of ${PLOT * PLOT} pixels differ from the desktop's`);
  return differing;
}

// The plot that the desktop program shows after `keys` (SDL 1.2 key symbols) from the start
// settings, as RGB: the desktop build's own command handler and recomputation.
function desktopPlotAfterKeys(symbols) {
  return childProcess.execFileSync(CORE_IMAGE, symbols.map(String),
                                    {maxBuffer: 1 << 22, stdio: ['ignore', 'pipe', 'ignore']});
}

// The desktop renderer's plot with its marker for the given options, as RGB.
function desktopRender(options = []) {
  const png = childProcess.execFileSync(RENDER, ['--marker', '--output', '-', ...options],
                                        {maxBuffer: 1 << 22, stdio: ['ignore', 'pipe', 'ignore']});
  return readPngRgb(png);
}

// The plot that the window shows last in a session replayed by the desktop renderer
// (series-render --journal), as RGB: the session starts in explorer mode at the view of the
// renderer's options `view`, and `frames` holds each frame's inputs as a journal writes them
// ("wheel-in:200,150", "press:10,20", "d"), one array a frame.
function desktopReplay(view, frames) {
  const settings = childProcess.execFileSync(RENDER, ['--marker', '--print-settings', ...view],
                                             {stdio: ['ignore', 'pipe', 'ignore']})
    .toString().split('\n').filter((line) => /^[a-z-]+=/.test(line) && !line.startsWith('radius='));
  const journal = ['series-explorer journal 1', ...settings, 'keys=', 'explore=1', 'frames',
                   ...frames.map((inputs, k) => `${k + 1} ${inputs.join(' ')}`),
                   `end ${frames.length + 1}`, ''].join('\n');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'series-journal-'));
  try {
    const file = path.join(folder, 'session.journal');
    fs.writeFileSync(file, journal);
    return readPngRgb(childProcess.execFileSync(
        RENDER, ['--journal', file, '--output', '-'],
        {maxBuffer: 1 << 22, stdio: ['ignore', 'pipe', 'ignore']}));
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

// Runs `work(explorer)` on a fresh page of the served site (in `viewport` when given) in a fresh
// browser, then closes both; a failure is printed and ends the process with status 1. For the
// scripts that are not tests.
function runWithExplorer(work, viewport = null) {
  (async () => {
    const server = await serve(SITE);
    const chromium = await launch();
    try {
      await work(await openExplorer(chromium.browser, server.url, viewport));
    } finally {
      await chromium.close();
      server.close();
    }
  })().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = {
  SITE, RENDER, PLOT, sleep, settle, assertPlotMatches, serve, launch, openExplorer,
  runWithExplorer, desktopPlotAfterKeys, desktopRender, desktopReplay, readPngRgb, differingPixels,
};
