// Keeps the page's files on the phone, so the game opens again without downloading them; the
// game's servers (login, saves, bundles) are always asked over the network. kBuild changes with
// every build (scripts/web/build.sh writes it), which replaces the kept files.
"use strict";
const kBuild = "development";
const kCache = "atelier-" + kBuild;
const kFiles = ["./", "index.html", "atelier-page.js", "atelier-automation.js", "atelier.js", "atelier.wasm", "atelier.data",
  "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("atelier-") && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

const kept = new Set(kFiles.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  url.search = "";  // "?lang=..." opens the same page
  if (!kept.has(url.href)) return;
  event.respondWith(caches.open(kCache).then((cache) =>
    cache.match(url.href).then((hit) => hit || fetch(request))));
});
