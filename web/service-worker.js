// The site's service worker: it keeps every file of one build of the site in a cache named after
// that build and answers the page's requests from it, so that after one visit the page loads and
// runs with no server. A new build is a new worker (its version differs), which the browser
// installs when it next checks, at a load of the page: it fills its own cache, takes over the
// open pages at once and deletes the older builds' caches, and the next load is the new build's.
'use strict';

// Written in by the build (make_service_worker.cmake): a hash of the names and contents of the
// site's other files, and their names relative to this worker.
const kVersion = 'unbuilt';
const kFiles = [];

const kPrefix = 'series-explorer-';
const kCache = kPrefix + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Past the browser's HTTP cache, which may still hold an older build's files; one file that
    // cannot be fetched fails the install, and the older worker, whole, stays.
    await cache.addAll(['./', ...kFiles].map((name) => new Request(name, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// One build's files, whatever the server now holds; the query (the page's "?nofont") names the
// same file. Anything else goes to the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    return (await cache.match(request, {ignoreSearch: true})) || fetch(request);
  })());
});
