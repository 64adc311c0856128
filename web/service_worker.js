// Qorvelin's site, offline: when it installs, this worker keeps every file of the site in a
// cache named after the build, and from then on it answers from that cache first. A new
// build brings a new name; its worker installs beside the old one and waits, so a show that
// is playing goes on as it was, and takes over when the app or the page next starts, deleting
// the old cache.
'use strict';

// The origin may serve other sites, and other copies of this one under other paths: the
// caches of this copy are the ones named after its scope.
const cachePrefix = 'qorvelin ' + registration.scope + ' ';
// The build: the first 16 hex digits of the SHA-256 of every other file of the site, each as
// its name, a zero byte and its bytes, in the order of siteFiles (web/make_site.py).
const build = @BUILD@;
const cacheName = cachePrefix + build;
const siteFiles = @SITE_FILES@;

addEventListener('install', event => event.waitUntil(keepThisBuild()));

// Keeps the site's files only when they are this build's, whole. A site half uploaded (a file
// missing, cut short, or still the last build's) is not taken: the worker fails to install, the
// one before it goes on answering, and the browser tries again at a later start.
async function keepThisBuild() {
  // Past the browser's own cache, so that the new build's files are the ones kept.
  const answers = await Promise.all(siteFiles.map(file => fetch(file, {cache: 'reload'})));
  const parts = [];
  for (const [i, answer] of answers.entries()) {
    if (!answer.ok) throw new Error(`${siteFiles[i]}: ${answer.status}`);
    parts.push(new TextEncoder().encode(siteFiles[i] + '\0'),
               new Uint8Array(await answer.clone().arrayBuffer()));
  }
  const digest = await crypto.subtle.digest('SHA-256', await new Blob(parts).arrayBuffer());
  const hex = [...new Uint8Array(digest)].map(byte => byte.toString(16).padStart(2, '0')).join('');
  if (!hex.startsWith(build)) throw new Error(`the site's files are not build ${build}`);
  const cache = await caches.open(cacheName);
  await Promise.all(answers.map((answer, i) => cache.put(siteFiles[i], answer)));
}

addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(names => Promise.all(
      names.filter(name => name.startsWith(cachePrefix) && name !== cacheName)
          .map(name => caches.delete(name)))));
});

// The site's own address, its folder, is its index.html.
addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  const address = event.request.url.split(/[?#]/)[0];
  const asked = address === registration.scope ? 'index.html' : event.request;
  event.respondWith(caches.open(cacheName)
      .then(cache => cache.match(asked, {ignoreSearch: true}))
      .then(kept => kept || fetch(event.request)));
});
