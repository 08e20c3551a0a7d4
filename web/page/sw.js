// Offline play after the first visit: every file of the game is kept in a cache. Online, the
// network answers first (so a new build is picked up at once) and refreshes the cache; offline,
// the cache answers.
"use strict";
const CACHE = "strikeline";
const FILES = ["./", "index.html", "page.js", "manifest.webmanifest", "icon-192.png", "icon-512.png",
  "strikeline.js", "strikeline.wasm", "strikeline.data", "strikeline-more.data"];

// The page registers this once it has every file, so the copies come from the browser's cache.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "force-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(req)
      .then((res) => {
        if (res.ok) {
          const copy = res.clone();
          caches.open(CACHE).then((c) => c.put(req, copy));
        }
        return res;
      })
      .catch(() => caches.match(req, { ignoreSearch: true }).then((hit) => hit || Response.error())));
});
