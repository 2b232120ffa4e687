// The page's own "Save picture" for the README's gallery: the page opened at a view's address
// fragment in a headless browser, the button pressed, and the PNG it hands to the browser's
// download (the plot with its marker and the settings chunks) written to OUTPUT.png.
// Usage: node script/web_save_picture.js FRAGMENT OUTPUT.png
'use strict';

const fs = require('node:fs');
const h = require('../tests/web/page_driver.js');

const args = process.argv.slice(2);
if (args.length !== 2) {
  console.error('usage: node script/web_save_picture.js FRAGMENT OUTPUT.png');
  process.exit(2);
}
const [fragment, output] = args;

h.runWithExplorer(async (explorer) => {
  await h.settle(explorer, 1);
  const page = explorer.page;
  // The download's bytes are taken where the page's link would start it, in any engine.
  await page.evaluate(() => {
    window.__saved = null;
    HTMLAnchorElement.prototype.click = function () {
      fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => {
        let text = '';
        const bytes = new Uint8Array(buffer);
        for (let i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        window.__saved = btoa(text);
      });
    };
  });
  await page.click('#save-picture');
  await explorer.waitFor(() => page.evaluate(() => window.__saved !== null), 'the download');
  fs.writeFileSync(output, Buffer.from(await page.evaluate(() => window.__saved), 'base64'));
}, {fragment});
