// The site offline: at its first visit the page installs this worker, which
// keeps every file of the build in a cache of its own and answers from it,
// so the page starts and plays with the network off. The build stamps its
// version here, so a new build is a new worker, which takes over at the
// next visit and whose cache replaces the last one's.
'use strict';

const VERSION = '@SITE_VERSION@';
const CACHE = `xmasdemo-${VERSION}`;

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const response = await fetch('site.json', {cache: 'no-cache'});
    const list = await response.json();
    // A site list of another build: this worker is stale before it starts.
    if (list.version !== VERSION) throw new Error(`site.json is of build ${list.version}, not ${VERSION}`);
    const cache = await caches.open(CACHE);
    await cache.addAll(['./', 'site.json', ...list.files.map(file => file.path)]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('xmasdemo-') && name !== CACHE) await caches.delete(name);
  })());
});

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return await cache.match(event.request, {ignoreSearch: true}) || fetch(event.request);
  })());
});
