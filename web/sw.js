// The page's service worker: it keeps one version of the game (every file of it, each checked
// against its hash) in a cache named after that version, and serves the page from it, with or
// without a network. A new version is fetched whole into a cache of its own while the old one
// plays on; it takes over when the page next starts (page.js asks it to), and the old cache is
// then deleted, so an old and a new file are never served together.
'use strict';

// Filled in by web/site.py: the version's name and each file's SHA-256.
const version = null;
const prefix = 'hoofbeat-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(version.name);
    for (const [name, integrity] of Object.entries(version.files)) {
      // Asked of the server (its copy, or a "not modified" for the one the browser holds), and
      // refused unless it is this version's file.
      const response = await fetch(new Request(name, { cache: 'no-cache', integrity }));
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      await cache.put(name, response);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(prefix) && name !== version.name) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  if (!url.pathname.startsWith(scope)) return;
  let name = url.pathname.slice(scope.length);
  if (name === '') name = 'index.html';
  if (!(name in version.files)) return;
  event.respondWith((async () => {
    const cache = await caches.open(version.name);
    return (await cache.match(name)) || fetch(event.request);
  })());
});
