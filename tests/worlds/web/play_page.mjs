// Plays Qorvelin's page once in a browser and follows a plan, by the show's own marks on the
// page's performance timeline: frames at named moments, the key or a tap, a hidden tab, the end,
// the replay and the debrief. It judges nothing: it writes the frames and the record of the run
// to a folder, for the world's test to judge as it judges the desktop program's run.
//
//   node play_page.mjs PLAN.json
//
// The plan: {engine, page, query, width, height, hideFonts, touch, site, update, lighthouse,
// screen, video, out, steps: [...] or faults: [...]}. A step's moment is `at` ms after the `nth` (from
// 0) of the show's marks named `mark` ("tick", "cards", ...), or after the load without one.
// Each step is one of
//   {capture: NAME, early: true}       a frame as soon as the page is there, before the show has
//                                      loaded (however long its load takes)
//   {capture: NAME, ...moment}         a frame
//   {quiet: NAME, ...moment, for}      counts the pumps over `for` ms (where a trace can be set)
//   {value: NAME, expression, ...}     what an expression gives in the page
//   {press: "key" | "tap", ...}        the space bar, or a tap low in the middle of the page
//   {hide: NAME, ...moment, for}       another tab in front that long
//   {doubleClick: true, ...moment}     a double click low in the middle of the page
//   {axe: NAME, ...moment}             what axe-core finds wrong with the page for its readers
//   {end: true}                        waits for the show's end
//   {replay: NAME, axe, debrief}       after the end: the button beside the replay button clicked
//                                      and the two rows captured as `debrief`, with what a screen
//                                      reader reads of them and axe-core's and Lighthouse's
//                                      findings; then the replay pressed with Enter
//   {exhibit: NAME}                    after the end, with no input: the two rows the page shows
//                                      by itself, captured, and the next show's start
// A plan of `faults` instead of steps plays each fault in a tab of its own (fault_sweep.mjs).
//
// The record: {marks: [{name, at, detail}], frames: {NAME: {file, at}}, failure, and the facts:
// title, language, icon, values, axe, quiet, hidden, keyAt, requests, consoleErrors, resources,
// failureLine, linkCard, ...}; moments in ms after the show's load.
//
// A plan with a `site` (the folder make web writes) serves a copy of it on 127.0.0.1 under
// /qorvelin/, has Lighthouse judge it where the plan asks, visits it once, reloads it to see
// its worker take the page over, stops the server and reloads it again: the steps then follow
// that offline page. A plan that also asks for an `update` uploads a new build of the site
// half before that offline visit, and whole after the steps, and starts the app twice more.
// A plan with a `video` file plays it in a tab of its own at the end.

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileUrl, open, serveSite, webFolder} from './browsers.mjs';
import {sweepFaults} from './fault_sweep.mjs';

const plan = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
fs.mkdirSync(plan.out, {recursive: true});
const record = {frames: {}, quiet: {}, hidden: {}, values: {}, axe: {}};
const sleep = ms => new Promise(resolve => setTimeout(resolve, Math.max(0, ms)));

// The build the page is, whether a newer one waits to take over (once the browser has tried to
// install what the site now holds), and how many caches the site keeps.
const kWhichBuild = `(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration?.update().catch(() => {});
  for (let tries = 0; registration?.installing && tries < 200; ++tries) {
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return {
    build: document.querySelector('meta[name=qorvelin-build]')?.content ?? 'this',
    waiting: Boolean(registration?.waiting),
    caches: (await caches.keys()).length,
  };
})()`;

// Where the next build of the site is made.
const nextBuild = path.join(os.tmpdir(), `qorvelin-next-build-${process.pid}`);

const served = plan.site ? fs.mkdtempSync(path.join(os.tmpdir(), 'qorvelin-site-')) : null;
if (served) fs.cpSync(plan.site, served, {recursive: true});
let server = served ? await serveSite(served) : null;
const tab = await open({...plan, served: Boolean(server)});
try {
  if (plan.faults) {
    Object.assign(record, await sweepFaults(tab, plan, {followShow, until}));
  } else {
    await play();
  }
} catch (error) {
  record.failure = String(error && error.stack || error);
} finally {
  record.requests = tab.requests;
  record.consoleErrors = tab.consoleErrors;
  fs.writeFileSync(path.join(plan.out, 'record.json'), JSON.stringify(record, null, 1));
  await tab.close().catch(() => {});
  server?.process.kill();
  for (const folder of [served, nextBuild]) {
    if (folder) fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function play() {
  if (tab.engine !== 'webkit') {
    await tab.beforeLoad(() => {
      window.qorvelinPumps = [];
      window.qorvelinTrace = (event, at) => { if (event === 'pump') window.qorvelinPumps.push(at); };
    });
  }
  if (server) {
    await visitTheSite();
  } else {
    await tab.goto(fileUrl(plan.page) + (plan.query ?? ''));
  }
  const early = plan.steps.find(step => step.early);
  const earlyAt = Date.now();
  const earlyShot = early && await tab.screenshot();
  const show = await followShow(tab);
  const {now, momentOf, waitUntil, marks} = show;
  let shots = 0;
  const keep = (name, shot, at) => {
    const file = `${name.replace(/[^A-Za-z0-9]+/g, '-')}-${String(++shots).padStart(3, '0')}.png`;
    fs.writeFileSync(path.join(plan.out, file), shot);
    record.frames[name] = {file, at};
  };
  const capture = async name => {
    const at = now();
    keep(name, await tab.screenshot(), at);
  };
  const untilMark = name => show.marksUntil(name, 1, 120000);
  if (early) keep(early.capture, earlyShot, now() - (Date.now() - earlyAt));

  for (const step of plan.steps.filter(step => !step.early)) {
    if (!step.end && !step.replay && !step.exhibit) await waitUntil(await momentOf(step));
    if (step.capture) {
      await capture(step.capture);
    } else if (step.quiet) {
      const pumps = 'window.qorvelinPumps ? qorvelinPumps.length : -1';
      const before = await tab.evaluate(pumps);
      await sleep(step.for);
      const after = await tab.evaluate(pumps);
      record.quiet[step.quiet] = before < 0 ? null : after - before;
    } else if (step.value) {
      record.values[step.value] = await tab.evaluate(step.expression);
    } else if (step.press) {
      record.keyAt = now();
      await (step.press === 'tap' ? tab.tap(plan.width / 2, plan.height * 3 / 4) : tab.pressKey());
    } else if (step.hide) {
      const other = await tab.hide();
      const hiddenAt = now();
      const seen = await tab.evaluate('document.visibilityState');
      await sleep(step.for);
      await tab.show(other);
      // The longest the show went without a pump meanwhile: how much the browser slowed it.
      const longestPumpGap = await tab.evaluate(`(() => {
        const pumps = (window.qorvelinPumps || []).filter(at => at > ${hiddenAt + show.loadAt});
        return pumps.slice(1).reduce((longest, at, i) => Math.max(longest, at - pumps[i]), 0);
      })()`);
      record.hidden[step.hide] = {from: hiddenAt, until: now(), state: seen, longestPumpGap};
    } else if (step.doubleClick) {
      await tab.doubleClick(plan.width / 2, plan.height * 3 / 4);
    } else if (step.end) {
      await untilMark('end');
    } else if (step.replay) {
      await untilMark('end');
      await sleep(300);
      await capture(`${step.replay} offered`);
      if (step.axe) record.axe[step.axe] = await axe();
      if (step.debrief) await debrief(step.debrief, capture, show);
      await tab.pressEnter();
      const again = await show.marksUntil('load', 2, 5000).catch(() => null);
      record.replayedAt = again ? again[1] - show.loadAt : null;
      if (again) {
        await sleep(300);
        await capture(`${step.replay} again`);
      }
    } else if (step.exhibit) {
      const [end] = await untilMark('end');
      await untilMark('debrief');
      await sleep(300);
      await capture(step.exhibit);
      record.keptAwake = await tab.evaluate('Page.wantAwake');
      const [, nextLoad] = await show.marksUntil('load', 2, 30000);
      const ticks = await until(async () => {
        const all = await marks('tick');
        return all.some(at => at > nextLoad) && all;
      }, 5000, "the next show's first step");
      record.exhibit = {
        end: end - show.loadAt, debrief: (await marks('debrief'))[0] - show.loadAt,
        nextLoad: nextLoad - show.loadAt, nextTick: ticks.find(at => at > nextLoad) - show.loadAt,
      };
    } else if (step.axe) {
      record.axe[step.axe] = await axe();
    }
  }
  // The marks of the show that played, up to the next one's load (a replay's, an exhibit's).
  const all = (await tab.evaluate(`performance.getEntriesByType('mark')
      .filter(mark => mark.name.startsWith('qorvelin:'))
      .map(mark => ({name: mark.name.slice(9), at: mark.startTime, detail: mark.detail ?? 0}))`))
      .map(mark => ({...mark, at: mark.at - show.loadAt}));
  const next = all.findIndex((mark, i) => i > 0 && mark.name === 'load');
  record.marks = next < 0 ? all : all.slice(0, next);
  Object.assign(record, await tab.evaluate(`({
    title: document.title,
    language: document.documentElement.lang,
    icon: (document.querySelector('link[rel~=icon]') || {href: ''}).href.slice(0, 22),
    failureLine: document.getElementById('failure').hidden ? '' : document.getElementById('failure').textContent,
    linkCard: Object.fromEntries([...document.querySelectorAll(
        'meta[name=description], meta[property^="og:"], meta[name^="twitter:"]')]
        .map(meta => [meta.getAttribute('property') ?? meta.name, meta.content])),
    resources: performance.getEntriesByType('resource').map(entry => entry.name),
  })`));
  if (plan.update) await startTheWholeNewBuild();
  if (plan.video) record.video = await playVideo(plan.video);
}

// A video file, opened in a tab of its own as the browser plays any video it opens, and played
// for a second: its size and length, how far it played, and its error if it would not.
async function playVideo(file) {
  const page = await tab.page.browserContext().newPage();
  try {
    await page.goto(fileUrl(file));
    const played = `(() => {
      const video = document.querySelector('video');
      video?.play().catch(() => {});
      return video && (video.error !== null || video.currentTime > 1);
    })()`;
    await until(() => page.evaluate(played), 20000, 'second of the video played', 100);
    return await page.evaluate(`(() => {
      const video = document.querySelector('video');
      return {width: video.videoWidth, height: video.videoHeight, duration: video.duration,
              playedTo: video.currentTime, error: video.error?.message ?? null};
    })()`);
  } finally {
    await page.close();
  }
}

// The button beside the replay button, clicked: the two rows captured, with what a screen
// reader reads of them, and axe-core's and Lighthouse's findings on them.
async function debrief(name, capture, {marks, marksUntil}) {
  record.debriefByItself = (await marks('debrief')).length > 0;
  const button = await tab.evaluate(`(() => {
    const box = document.getElementById('reveal').getBoundingClientRect();
    return [box.x + box.width / 2, box.y + box.height / 2];
  })()`);
  await tab.click(...button);
  await marksUntil('debrief', 1, 5000);
  await sleep(300);
  await capture(name);
  record.debriefLists = await debriefLists();
  record.axe[name] = await axe();
  // Lighthouse reads the page's own document again to judge it: that request is the judge's,
  // not the page's.
  const asked = tab.requests.length;
  record.debriefLighthouse = await lighthouseSnapshot();
  const address = await tab.evaluate('location.href');
  tab.requests.splice(asked, Infinity,
      ...tab.requests.slice(asked).filter(request => request !== address));
}

async function until(condition, timeoutMs, what, everyMs = 20) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`no ${what} within ${timeoutMs} ms`);
    await sleep(everyMs);
  }
}

// The show's clock in a tab, from the moment it has loaded: the page's marks ("load", "tick",
// "cards", "end", ...), the time now in ms after the load, and the moment of a step: `at` ms
// after the `nth` mark named `mark`, or after the load.
async function followShow(tab) {
  const marks = name => tab.evaluate(
      `performance.getEntriesByName('qorvelin:${name}').map(mark => mark.startTime)`);
  // The moments of the marks named so, once there are `count` of them.
  const marksUntil = (name, count, timeoutMs) => until(async () => {
    const all = await marks(name);
    return all.length >= count && all;
  }, timeoutMs, `${name} mark number ${count}`, 50);
  const [loadAt] = await marksUntil('load', 1, 20000);

  // The page's clock, read from here: performance.now() in the page, ms.
  const sent = Date.now();
  const pageNow = await tab.evaluate('performance.now()');
  const offset = pageNow - (sent + Date.now()) / 2;
  const now = () => Date.now() + offset - loadAt;
  const momentOf = async ({mark, nth = 0, at = 0}) => {
    if (mark === undefined) return at;
    return (await marksUntil(mark, nth + 1, 120000))[nth] - loadAt + at;
  };
  const waitUntil = async at => sleep(at - now());
  return {marks, marksUntil, loadAt, now, momentOf, waitUntil};
}

// Lighthouse's judgement where the plan asks for it, then the first visit, which installs
// the worker; a reload, which the worker answers; and, with the server gone, the reload that
// the show is watched in. Firefox spends a few hundred ms of the next page's time cleaning up
// the pages it left, so there the show is watched in a visit that follows a few seconds on an
// empty page.
async function visitTheSite() {
  record.siteAddress = server.address;
  if (plan.lighthouse) record.lighthouse = await lighthouse(server.address);
  const address = server.address + (plan.query ?? '');
  await tab.goto(address);
  record.workerReady = await tab.evaluate(`Promise.race([
    navigator.serviceWorker.ready.then(() => true),
    new Promise(resolve => setTimeout(() => resolve(false), 20000))])`);
  if (tab.devtools) {
    record.installability = (await tab.devtools('Page.getInstallabilityErrors')).installabilityErrors;
    record.manifestErrors = (await tab.devtools('Page.getAppManifest')).errors;
  }
  await tab.reload();
  record.controlled = await tab.evaluate('navigator.serviceWorker.controller !== null');
  if (plan.update) {
    // An upload of the next build cut short: all of it but index.html, where the last one's
    // still stands. The app starts from the site once more.
    makeTheNextBuild();
    upload({but: 'index.html'});
    await tab.reload();
    record.update = {halfUploaded: await tab.evaluate(kWhichBuild)};
  }
  const settle = tab.engine === 'firefox';
  if (settle) {
    await tab.goto('about:blank');
    await sleep(4000);
  }
  server.process.kill();
  await new Promise(resolve => server.process.once('exit', resolve));
  record.offline = true;
  await (settle ? tab.goto(address) : tab.reload());
  if (plan.update) record.update.offline = await tab.evaluate(kWhichBuild);
}

// The next build of the site, made as the build makes one (web/make_site.py) from the page
// with one line more.
function makeTheNextBuild() {
  const page = `${nextBuild}.html`;
  fs.writeFileSync(page, fs.readFileSync(plan.page, 'utf8')
      .replace('<head>', '<head>\n<meta name="qorvelin-build" content="next">'));
  const made = spawnSync('python3', [
    'make_site.py', page, 'manifest.webmanifest', 'service_worker.js', 'robots.txt',
    path.join(webFolder, '../assets/icon'), nextBuild], {cwd: webFolder, encoding: 'utf8'});
  fs.rmSync(page);
  if (made.status !== 0) throw new Error(`make_site.py: ${made.stderr}`);
}

// Copies the next build's files over the served site's, `but` one.
function upload({but = ''} = {}) {
  for (const file of fs.readdirSync(nextBuild)) {
    if (file !== but) fs.copyFileSync(path.join(nextBuild, file), path.join(served, file));
  }
}

// The upload finished, on the same address: the app started twice more.
async function startTheWholeNewBuild() {
  upload();
  server = await serveSite(served, new URL(server.address).port);
  record.update.whole = [];
  let start = tab;
  for (let time = 0; time < 2; ++time) {
    start = await start.restart();
    await start.workersSettled();
    await start.goto(server.address);
    record.update.whole.push(await start.evaluate(kWhichBuild));
  }
}

// Lighthouse on the same browser, in a tab of its own, with the desktop's settings.
async function lighthouse(address) {
  const {default: run} = await import('lighthouse');
  const {lhr} = await run(address, {port: tab.devtoolsPort(), output: 'json', logLevel: 'error'}, {
    extends: 'lighthouse:default',
    settings: {
      onlyCategories: ['accessibility', 'best-practices', 'seo'],
      formFactor: 'desktop', screenEmulation: {disabled: true}, throttlingMethod: 'provided',
    },
  });
  return judgement(lhr, {seo: lhr.categories.seo.auditRefs.map(ref => ref.id),
                         runtimeError: lhr.runtimeError?.message ?? null});
}

// Lighthouse's judgement of the page as it stands (a snapshot: it neither loads nor reloads it).
async function lighthouseSnapshot() {
  const {snapshot} = await import('lighthouse');
  const {lhr} = await snapshot(tab.page, {config: {
    extends: 'lighthouse:default',
    settings: {onlyCategories: ['accessibility', 'best-practices'], formFactor: 'desktop',
               screenEmulation: {disabled: true}},
  }});
  return judgement(lhr);
}

// A Lighthouse report's scores by category and the audits that did not pass.
function judgement(lhr, more = {}) {
  return {
    scores: Object.fromEntries(Object.entries(lhr.categories).map(([id, {score}]) => [id, score])),
    failed: Object.values(lhr.audits)
        .filter(audit => audit.score !== null && audit.score < 1).map(audit => audit.id),
    ...more,
  };
}

// The debrief's lists as a screen reader meets them, in the browser's accessibility tree: each
// list's name and the names of its items.
async function debriefLists() {
  const lists = [];
  const walk = node => {
    if (node.role === 'list') {
      lists.push({name: node.name, items: (node.children ?? []).map(item => item.name ||
          (item.children ?? []).map(child => child.name).join(''))});
    }
    for (const child of node.children ?? []) walk(child);
  };
  walk(await tab.accessibility({interestingOnly: false}));
  return lists;
}

// What axe-core finds wrong with the page for its readers: each rule broken, with where.
async function axe() {
  const axeScript = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  const violations = await tab.evaluate(`(async () => {
    if (!window.axe) ${axeScript}
    const {violations} = await axe.run(document, {resultTypes: ['violations']});
    return violations.map(rule => rule.id + ': ' + rule.nodes.map(node => node.target.join(' ')).join(', '));
  })()`);
  return violations;
}
