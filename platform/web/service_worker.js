// The page's service worker: it keeps every file of the site, so that the game starts
// without a network once it has been played, and fetches them all anew when the site
// changes (the site's build writes the list and the version below from the files).
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'panyongame-' + VERSION;

self.addEventListener('install', (event) => {
  // 'no-cache': each file is asked of the host again (an unchanged one costs a 304), so
  // that a new version is never kept with an old file the browser had at hand.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('panyongame-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const kept = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(kept, { ignoreSearch: request.mode === 'navigate' }))
    .then((found) => found || fetch(request)));
});
