// The site's service worker: it keeps every file of one build of the site in a cache named after
// that build and answers the page's requests from it, so that after one visit the page loads and
// runs with no server. A new build is a new worker (its version differs), which the browser
// installs when it next checks, at a load of the page: it fills its own cache, takes over the
// open pages at once and deletes the older builds' caches, and the next load is the new build's.
'use strict';

// Written in by the build (make_service_worker.cmake): a hash of the names and contents of the
// site's other files, and each of them by its name relative to this worker with the SHA-256 of
// its contents.
const kVersion = 'unbuilt';
const kFiles = [];

const kPrefix = 'series-explorer-';
const kCache = kPrefix + kVersion;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// Every file as this build made it, the page's address ('./', its index.html) among them, or
// none: a file that cannot be fetched, or whose contents are not this build's (a site half
// published, an old file beside the new worker), fails the install, and the worker before this
// one stays and keeps serving its own build whole.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const page = kFiles.find(([name]) => name === 'index.html');
    const files = page ? [['./', page[1]], ...kFiles] : kFiles;
    const checked = [];
    for (const [name, digest] of files) {
      // Past the browser's HTTP cache, which may still hold an older build's files.
      const request = new Request(name, {cache: 'reload'});
      const response = await fetch(request);
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      const kept = response.clone();
      const got = hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
      if (got !== digest) throw new Error(`${name} is not the file of build ${kVersion}`);
      checked.push([request, kept]);
    }
    const cache = await caches.open(kCache);
    await Promise.all(checked.map(([request, response]) => cache.put(request, response)));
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
