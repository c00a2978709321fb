// Keeps the site in the browser's cache so both programs start offline.
// Online, every request goes to the network first, so a rebuilt site is
// seen at once; offline, the cached copy answers.
"use strict";

const CACHE = "gzorb-site";
const FILES = [
  "./", "index.html", "page.js", "key-tables.js", "controls.js", "typing.js", "sound.js", "speaker-worklet.js", "storage.js", "zip.js",
  "transfer.js", "keymap.js", "replays.js", "page.css", "manifest.webmanifest", "icon-64.png", "icon-128.png", "icon-256.png", "icon-512.png",
  "icon-maskable-512.png", "gzorb.js", "gzorb.wasm", "gzorbd.js", "gzorbd.wasm",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() => caches.match(event.request, {ignoreSearch: true})));
});
