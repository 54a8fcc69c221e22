// The page's offline copy (a service worker; scripts/web-package writes the version and
// the file list in). One cache per built version, "tankfoundry-" + version: the page
// asks for its files under its own version (name?v=VERSION), this worker answers only
// from its own version's cache, and once it takes over it deletes every other version's
// cache. So a new build's page never gets an old build's code or data, and a second
// visit downloads nothing but the page itself (checked with the server each visit,
// so a new build is found at once; the cached page serves when offline).
'use strict';
const VERSION = '@TF_VERSION@';
const CACHE = 'tankfoundry-' + VERSION;
const FILES = @TF_CACHED@;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page keeps what it downloaded in this cache before it registers the worker;
    // only what is missing is fetched.
    for (const f of FILES) {
      if (!(await cache.match(f))) await cache.add(new Request(f, { cache: 'no-cache' }));
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith('tankfoundry-') && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the server (a new build shows at once), else the cached one.
    event.respondWith(fetch(request).catch(async () => {
      const cache = await caches.open(CACHE);
      return (await cache.match('./')) || Response.error();
    }));
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(request)) || fetch(request);
  })());
});
