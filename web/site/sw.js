// The service worker of the installed game: keeps the site's files in a cache named after the
// build, answers the page's own files from it (so the game starts offline once loaded), and
// lets every other request, such as the catalogue, go to the network untouched; the game
// keeps its own cache of those answers.
'use strict';
const CACHE = 'getaway-@SITE_VERSION@';
const FILES = ['./', 'index.html', 'getaway.js', 'getaway.wasm', 'getaway.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(c => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('getaway-') && k !== CACHE)
      .map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(cache =>
    cache.match(request, { ignoreSearch: true }).then(hit => hit || fetch(request).then(answer => {
      if (answer.ok) cache.put(request, answer.clone());
      return answer;
    }))));
});
