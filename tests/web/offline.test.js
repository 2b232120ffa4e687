// The page installed and offline: the manifest and its icons, the service worker's list of the
// site's files, the program run from the worker's cache with the server stopped, and a new build
// taking the cache over. Needs SERIES_SITE (the built site) and SERIES_RENDER (the desktop's
// renderer); each test has a browser of its own, as a worker outlives its pages.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, describe, test} = require('node:test');
const h = require('./page_driver.js');

const kLimit = {timeout: 120000};
// As in the browser tests: the platforms' maths may swap the ranks of a few near-equal cells.
const kWorkerScript = path.join(__dirname, '..', '..', 'web', 'make_service_worker.cmake');
const kWorkerSource = path.join(__dirname, '..', '..', 'web', 'service-worker.js');

const folders = [];
after(() => {
  for (const folder of folders) fs.rmSync(folder, {recursive: true, force: true});
});

// A copy of the built site in a temporary folder, to change and serve.
function copySite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'series-site-'));
  folders.push(folder);
  fs.cpSync(h.SITE, folder, {recursive: true});
  return folder;
}

// The version and the file names the build wrote into a site's worker.
function workerOf(site) {
  const text = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
  const version = /^const kVersion = '([0-9a-f]{16})';$/m.exec(text);
  const files = /^const kFiles = \[([^\]]*)\];$/m.exec(text);
  assert.ok(version && files, 'the build wrote the version and the files into the worker');
  return {
    version: version[1],
    files: [...files[1].matchAll(/'([^']*)'/g)].map((m) => m[1]),
  };
}

// The build's step that writes the worker, run again over a site whose files changed.
function rewriteWorker(site) {
  childProcess.execFileSync('cmake', [`-DSERIES_SITE=${site}`, `-DSERIES_WORKER=${kWorkerSource}`,
                                      '-P', kWorkerScript], {cwd: site, stdio: 'pipe'});
}

function pngSize(file) {
  const png = fs.readFileSync(file);
  assert.equal(png.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

async function withBrowser(work) {
  const browser = await h.launch();
  try {
    await work(browser.browser);
  } finally {
    await browser.close();
  }
}

async function open(browser, url) {
  const explorer = await h.openExplorer(browser, url);
  explorer.errors = [];
  explorer.page.on('pageerror', (error) => explorer.errors.push(String(error)));
  return explorer;
}

// Until the program, loaded afresh, has drawn its first picture with the panel beside it.
function waitForProgram(explorer) {
  return explorer.waitFor(async () => {
    const now = await explorer.sample();
    return now.recomputations >= 1 && now.frames >= 2;
  }, 'the program\'s first frames');
}

function waitForWorker(explorer) {
  return explorer.waitFor(
    () => explorer.page.evaluate(() => navigator.serviceWorker.controller !== null),
    'the service worker to control the page', 60000);
}

function cacheNames(explorer) {
  return explorer.page.evaluate(() => caches.keys());
}

describe('the page installed and offline', () => {
  test('the manifest parses and names icons of its sizes, and the worker lists every file of ' +
       'the site', kLimit, () => {
    const manifestFile = path.join(h.SITE, 'manifest.webmanifest');
    const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
    for (const field of ['name', 'short_name', 'start_url', 'background_color', 'theme_color']) {
      assert.equal(typeof manifest[field], 'string', field);
    }
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      assert.equal(icon.type, 'image/png');
      const [width, height] = pngSize(path.join(h.SITE, icon.src));
      assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    }
    const page = fs.readFileSync(path.join(h.SITE, 'index.html'), 'utf8');
    assert.match(page, /<link rel="manifest" href="manifest\.webmanifest">/);
    assert.match(page, /<script src="offline\.js"><\/script>/);

    const site = fs.readdirSync(h.SITE, {recursive: true})
      .filter((name) => fs.statSync(path.join(h.SITE, name)).isFile() &&
              name !== 'service-worker.js')
      .sort();
    assert.deepEqual(workerOf(h.SITE).files, site);
    for (const name of ['series-explorer.wasm', 'series-explorer.data', 'icon-512.png']) {
      assert.ok(site.includes(name), name);
    }
  });

  test('after one visit the page loads and runs with the server stopped', kLimit, async () => {
    await withBrowser(async (browser) => {
      const server = await h.serve(h.SITE);
      let stopped = false;
      try {
        const explorer = await open(browser, server.url + '#exact');
        await waitForProgram(explorer);
        await waitForWorker(explorer);
        const online = await explorer.plot();
        h.assertPlotMatches(online, h.desktopRender(), 'the page online');

        server.close();
        stopped = true;
        await assert.rejects(fetch(server.url), 'the server is stopped');
        await explorer.page.reload();
        await waitForProgram(explorer);
        assert.match(await explorer.page.$eval('#status', (e) => e.textContent), /^Running/);
        assert.deepEqual(await explorer.plot(), online);
        assert.deepEqual(explorer.errors, []);
      } finally {
        if (!stopped) server.close();
      }
    });
  });

  test('a new build\'s worker replaces the cache, and the next load is the new build',
       kLimit, async () => {
    const old = copySite();
    const fresh = copySite();
    const indexFile = path.join(fresh, 'index.html');
    fs.writeFileSync(indexFile, fs.readFileSync(indexFile, 'utf8')
      .replace('</head>', '<meta name="series-build" content="fresh">\n</head>'));
    rewriteWorker(fresh);
    const oldVersion = workerOf(old).version;
    const freshVersion = workerOf(fresh).version;
    assert.notEqual(freshVersion, oldVersion, 'a changed file changes the version');
    rewriteWorker(old);
    assert.equal(workerOf(old).version, oldVersion, 'the same files keep their version');

    const build = (explorer) => explorer.page.evaluate(
      () => document.querySelector('meta[name="series-build"]')?.content ?? 'old');
    await withBrowser(async (browser) => {
      let server = await h.serve(old);
      const port = server.port;
      try {
        const explorer = await open(browser, server.url + '#exact');
        await waitForProgram(explorer);
        await waitForWorker(explorer);
        assert.deepEqual(await cacheNames(explorer), [`series-explorer-${oldVersion}`]);

        // The same address, now with the new build.
        server.close();
        server = await h.serve(fresh, port);
        await explorer.page.reload();
        await waitForProgram(explorer);
        assert.equal(await build(explorer), 'old', 'the load that finds the new build is the old');
        // While the program draws, Chromium can take a minute to fetch the new worker; once the
        // program has ended it does so at once.
        await explorer.press(['Escape']);
        await explorer.waitFor(() => explorer.page.evaluate(() => document.body.dataset.ended),
                               'the end of the program');
        await explorer.waitFor(
          async () => (await cacheNames(explorer)).join() === `series-explorer-${freshVersion}`,
          'the new build\'s cache alone', 60000);

        await explorer.page.reload();
        await waitForProgram(explorer);
        assert.equal(await build(explorer), 'fresh');
        assert.deepEqual(explorer.errors, []);
      } finally {
        server.close();
      }
    });
  });
});
