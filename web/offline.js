// Registers the site's service worker (service-worker.js), which keeps this build's files so that
// the page loads and runs offline after one visit. Where the browser offers no service worker (a
// page opened from a file, an address that is not a secure context) the page loads as before,
// from the network only.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js')
      .catch((error) => console.warn('The page will not work offline: ' + error));
  });
}
