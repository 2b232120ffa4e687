// The README's picture of the page: the explorer in headless Chromium at its start settings,
// a few frames after the first image. Usage: node script/web_screenshot.js OUTPUT.png
'use strict';

const h = require('../web/page_driver.js');

h.runWithExplorer(async (explorer) => {
  await explorer.waitForRecomputations(1);
  // Ten frames or more, so that the panel's frame rate has a full ring of stamps.
  await explorer.waitFor(async () => (await explorer.frames()) >= 12, 'twelve frames');
  await explorer.page.setViewport({width: 1240, height: 560});
  await explorer.page.screenshot({path: process.argv[2], fullPage: true});
});
