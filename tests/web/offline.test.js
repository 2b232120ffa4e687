// The page installed and offline: the manifest and its icons, the service worker's list of the
// site's files, the program run from the worker's cache with the server stopped (explorer mode's
// Web Workers too), and a new build taking the cache over. Needs SERIES_SITE (the built site) and SERIES_RENDER (the desktop's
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

// The version, and the file names with their contents' hashes, that the build wrote into a
// site's worker.
function workerOf(site) {
  const text = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
  const version = /^const kVersion = '([0-9a-f]{16})';$/m.exec(text);
  const files = /^const kFiles = \[((?:\s*\['[^']*', '[0-9a-f]{64}'\],)*)\s*\];$/m.exec(text);
  assert.ok(version && files, 'the build wrote the version and the files into the worker');
  const pairs = [...files[1].matchAll(/\['([^']*)', '([0-9a-f]{64})'\]/g)];
  return {
    version: version[1],
    files: pairs.map((m) => m[1]),
    digests: Object.fromEntries(pairs.map((m) => [m[1], m[2]])),
  };
}

function sha256(file) {
  return require('node:crypto').createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

// What became of the worker that the next check for one finds, as the page's registration
// sees it: 'activated' once it has taken over, 'redundant' when its install failed, or 'same'
// when the server's worker is the one that runs. With `register`, the page's first worker,
// registered now if the page has not done so yet.
function checkForWorker(explorer, register = false) {
  return explorer.page.evaluate(async (first) => {
    const registration = first ? await navigator.serviceWorker.register('service-worker.js')
                               : await navigator.serviceWorker.getRegistration();
    if (!first) await registration.update().catch(() => {});
    const worker = registration.installing || registration.waiting ||
                   (first ? registration.active : null);
    if (!worker) return 'same';
    if (worker.state === 'activated' || worker.state === 'redundant') return worker.state;
    return new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'activated' || worker.state === 'redundant') resolve(worker.state);
    }));
  }, register);
}

// Until the build of `version` is the one cache, checking for a new worker meanwhile with
// `check` (the page's own check, or none where the browser checks by itself).
function waitForCacheOf(explorer, version, check = async () => {}) {
  return explorer.waitFor(async () => {
    await check();
    return (await cacheNames(explorer)).join() === `series-explorer-${version}`;
  }, 'the new build\'s cache alone', 60000);
}

// The page's build, as the changed copies of the site mark it.
function buildOf(explorer) {
  return explorer.page.evaluate(
    () => document.querySelector('meta[name="series-build"]')?.content ?? 'old');
}

// The page loaded again runs its program, and it is the build `name`.
async function expectBuild(explorer, name) {
  await explorer.page.reload();
  await waitForProgram(explorer);
  assert.equal(await buildOf(explorer), name);
}

// A copy of the site marked as another build (its page changed), with its own worker.
function freshSite() {
  const fresh = copySite();
  const indexFile = path.join(fresh, 'index.html');
  fs.writeFileSync(indexFile, fs.readFileSync(indexFile, 'utf8')
    .replace('</head>', '<meta name="series-build" content="fresh">\n</head>'));
  rewriteWorker(fresh);
  return fresh;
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
    const worker = workerOf(h.SITE);
    assert.deepEqual(worker.files, site);
    for (const name of site) {
      assert.equal(worker.digests[name], sha256(path.join(h.SITE, name)), name);
    }
    for (const name of ['series-explorer.wasm', 'series-explorer.data', 'icon-512.png',
      'series-cells.wasm', 'series-cells.js', 'cells_worker.js']) {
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

        // Explorer mode's workers, their script and their module from the cache too.
        await explorer.page.goto(server.url + '?workers=2');
        await waitForProgram(explorer);
        assert.equal(await explorer.page.evaluate(() => SeriesWorkers.count()), 2);
        assert.match(await explorer.page.$eval('#log', (e) => e.textContent),
                     /The grid is computed on 2 Web Workers\./);
        assert.equal(h.differingPixels(await explorer.plot(),
                                       h.desktopRender([], await explorer.plotSize())), 0);
        assert.deepEqual(explorer.errors, []);
      } finally {
        if (!stopped) server.close();
      }
    });
  });

  test('a new build\'s worker replaces the cache, and the next load is the new build',
       kLimit, async () => {
    const old = copySite();
    const fresh = freshSite();
    const oldVersion = workerOf(old).version;
    const freshVersion = workerOf(fresh).version;
    assert.notEqual(freshVersion, oldVersion, 'a changed file changes the version');
    rewriteWorker(old);
    assert.equal(workerOf(old).version, oldVersion, 'the same files keep their version');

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
        assert.equal(await buildOf(explorer), 'old', 'the load that finds the new build is the old');
        // While the program draws, Chromium can take a minute to fetch the new worker; once the
        // program has ended it does so at once.
        await explorer.press(['Escape']);
        await explorer.waitFor(() => explorer.page.evaluate(() => document.body.dataset.ended),
                               'the end of the program');
        await waitForCacheOf(explorer, freshVersion);

        await expectBuild(explorer, 'fresh');
        assert.deepEqual(explorer.errors, []);
      } finally {
        server.close();
      }
    });
  });

  test('a site half published with its new worker first is never cached as one build: the old ' +
       'build goes on whole until the new one is', kLimit, async () => {
    const old = copySite();
    const fresh = freshSite();
    // The new worker visible before the other files are replaced.
    const half = copySite();
    fs.copyFileSync(path.join(fresh, 'service-worker.js'), path.join(half, 'service-worker.js'));
    const oldVersion = workerOf(old).version;
    const freshVersion = workerOf(fresh).version;
    await withBrowser(async (browser) => {
      let server = await h.serve(old);
      const port = server.port;
      try {
        const explorer = await open(browser, server.url + '#exact');
        await waitForProgram(explorer);
        await waitForWorker(explorer);

        server.close();
        server = await h.serve(half, port);
        assert.equal(await checkForWorker(explorer), 'redundant', 'the new worker refuses');
        assert.deepEqual(await cacheNames(explorer), [`series-explorer-${oldVersion}`]);
        await expectBuild(explorer, 'old');

        // The publish completed: the new build takes over, whole, at a check for a new worker
        // (a load of the page, or the page's own).
        server.close();
        server = await h.serve(fresh, port);
        await explorer.page.reload();
        await waitForProgram(explorer);
        await waitForCacheOf(explorer, freshVersion, () => checkForWorker(explorer));
        await expectBuild(explorer, 'fresh');
        assert.deepEqual(explorer.errors, []);
      } finally {
        server.close();
      }
    });
  });

  test('a site half published with its other files first is not cached by the old worker: a ' +
       'new visitor runs the new build from the network', kLimit, async () => {
    const fresh = freshSite();
    const half = copySite();
    fs.cpSync(fresh, half, {recursive: true});
    fs.copyFileSync(path.join(h.SITE, 'service-worker.js'), path.join(half, 'service-worker.js'));
    await withBrowser(async (browser) => {
      const server = await h.serve(half);
      try {
        const explorer = await open(browser, server.url + '#exact');
        await waitForProgram(explorer);
        assert.equal(await buildOf(explorer), 'fresh');
        // The old worker's install fails on the first file that is not its build's.
        assert.equal(await checkForWorker(explorer, true), 'redundant');
        assert.deepEqual(await cacheNames(explorer), []);
        assert.deepEqual(explorer.errors, []);
      } finally {
        server.close();
      }
    });
  });

  test('a program that cannot start drops the offline copies and loads once again; a second ' +
       'failure is said, not loaded again', kLimit, async () => {
    const junk = Buffer.from('not the program');
    for (const always of [false, true]) {
      await withBrowser(async (browser) => {
        const server = await h.serve(h.SITE, 0, (name, count) =>
          name === 'series-explorer.wasm' && (always || count === 1) ? junk : null);
        try {
          const explorer = await open(browser, server.url + '#exact');
          if (!always) {
            await waitForProgram(explorer);
            assert.match(await explorer.page.$eval('#status', (e) => e.textContent), /^Running/);
            assert.equal(await explorer.page.evaluate(
              () => sessionStorage.getItem('series-explorer-recovery')), null);
            return;
          }
          // The page loads again meanwhile, which ends what was asked of the one before.
          await explorer.waitFor(
            () => explorer.page.evaluate(() => document.body.dataset.ended).catch(() => false),
            'the page to say that the program stopped');
          const said = await explorer.page.$eval('#status', (e) => e.textContent);
          assert.match(said,
                       /^The program stopped \(once more after its offline copies were dropped\)/);
          // The page that says so is the one load again, and it stays.
          assert.equal(await explorer.page.evaluate(() => {
            window.__stays = true;
            return performance.getEntriesByType('navigation')[0].type;
          }), 'reload');
          await h.sleep(1000);
          assert.equal(await explorer.page.evaluate(() => window.__stays), true);
        } finally {
          server.close();
        }
      });
    }
  });
});
