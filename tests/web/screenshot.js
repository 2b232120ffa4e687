// The README's picture of the page: the explorer in headless Chromium at its start settings,
// a few frames after the first image. Usage: node tests/web/screenshot.js OUTPUT.png
'use strict';

const h = require('./harness.js');

(async () => {
  const server = await h.serve(h.SITE);
  const chromium = await h.launch();
  try {
    const explorer = await h.openExplorer(chromium.browser, server.url);
    await explorer.waitForRecomputations(1);
    // Ten frames or more, so that the panel's frame rate has a full ring of stamps.
    await explorer.waitFor(async () => (await explorer.frames()) >= 12, 'twelve frames');
    await explorer.page.setViewport({width: 1240, height: 560});
    await explorer.page.screenshot({path: process.argv[2], fullPage: true});
  } finally {
    await chromium.close();
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
