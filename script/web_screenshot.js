// The README's pictures of the page: the explorer in headless Chromium at its start, a few frames
// after the first image, on a desktop's screen (the whole page) or on a phone's (what its screen
// shows: 390 × 844 CSS pixels at two device pixels each, with touch).
// Usage: node script/web_screenshot.js [--phone] OUTPUT.png
'use strict';

const h = require('../tests/web/page_driver.js');

const kScreens = {
  desktop: {viewport: {width: 1240, height: 560}, fullPage: true},
  phone: {
    viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
    fullPage: false,
  },
};

const args = process.argv.slice(2);
const phone = args[0] === '--phone';
if (phone) args.shift();
if (args.length !== 1) {
  console.error('usage: node script/web_screenshot.js [--phone] OUTPUT.png');
  process.exit(2);
}
const screen = kScreens[phone ? 'phone' : 'desktop'];

h.runWithExplorer(async (explorer) => {
  await explorer.waitForRecomputations(1);
  // Ten frames or more, so that the panel's frame rate has a full ring of stamps.
  await explorer.waitFor(async () => (await explorer.frames()) >= 12, 'twelve frames');
  await explorer.page.screenshot({path: args[0], fullPage: screen.fullPage});
}, {viewport: screen.viewport});
