// Faults thrown into the page, one case a tab, and what the viewer saw of each. A case breaks
// things that the page calls on the browser, or members of the page's own state: each of its
// `breaks`, {member: 'Owner.path.name', as, nth, every}, makes a method throw (as 'call', the
// default) or its promise reject ('reject'), or a property's getter or setter throw ('get',
// 'set'), on its `nth` call (1 by default), and on every one after it too when `every`; or
// takes the member away ('absent'). They break from the moment the case names, `at` ms after
// the show loaded or after step `after` began, or from before the page loads (`beforeLoad`).
// A case may then press a key, hide the tab for a moment or press the button that shows the
// debrief at the end (`then`: 'key', 'hide', 'reveal'), for what only input, a hidden page or
// the debrief makes the show call. A case that comes after the key wait has its key pressed at
// `key`, {at, after}, first. A case with a `query` plays the page with it in its address.
//
// For each case it records the failure line, when it showed after the first fault, the
// console's errors, and whether the show went on: once the line shows, it presses a key and
// waits a second, and records the steps, pumps and sleeps that came after the line and
// whether the page was left waiting; then a screenshot. A case that `playsOn` records how
// many steps began after its fault instead. It judges nothing: the end-to-end test does.
//
// The cases timed from a step of the show (the key wait, the end) play from the start, each in
// a window of its own, seen the whole time, started a little apart; beside them the others play
// one after another in tabs of one more window, which share its renderer.

import fs from 'node:fs';
import path from 'node:path';
import {fileUrl} from './browsers.mjs';

const sleep = ms => new Promise(resolve => setTimeout(resolve, Math.max(0, ms)));
// How long a case waits for its outcome after the break, which may come seconds before the
// broken call (an exhibit's next show).
const kLineWithinMs = 10000;
const kQuietMs = 1000;
const kStartsApartMs = 2000;

// In the page, before it loads: the stage's trace, and the moment the failure line shows.
function watchThePage() {
  window.qorvelinEvents = [];
  window.qorvelinTrace = (event, at) => window.qorvelinEvents.push([event, at]);
  new MutationObserver(() => {
    const line = document.getElementById('failure');
    if (line && !line.hidden) window.qorvelinFailedAt ??= performance.now();
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['hidden']});
}

// In the page: `owner[member]` fails as `how` says, and the moment it first fails is kept.
function breakMember(owner, member, {as, nth, every}) {
  if (as === 'absent') {
    // Gone, as far as the page can tell; the fault comes when it first looks, not when the
    // document began to load.
    Object.defineProperty(owner, member, {configurable: true, get() {
      window.qorvelinFaultAt ??= performance.now();
      return undefined;
    }});
    return;
  }
  let calls = 0;
  const failsNow = () => {
    ++calls;
    if (calls < nth || (calls > nth && !every)) return false;
    window.qorvelinFaultAt ??= performance.now();
    return true;
  };
  const fault = () => new Error(`${member} fails, as the test made it`);
  const old = Object.getOwnPropertyDescriptor(owner, member) ??
      {value: owner[member], writable: true, enumerable: false};
  let value = old.value;  // of a plain data member, read through the getter below
  let broken;
  if (as === 'get') {
    broken = {
      get() {
        if (failsNow()) throw fault();
        return old.get ? old.get.call(this) : value;
      },
      set: old.set ?? (newValue => { value = newValue; }),
    };
  } else if (as === 'set') {
    broken = {get: old.get, set(newValue) {
      if (failsNow()) throw fault();
      old.set.call(this, newValue);
    }};
  } else {
    broken = {writable: true, value(...args) {
      if (failsNow()) {
        if (as === 'reject') return Promise.reject(fault());
        throw fault();
      }
      return old.value.apply(this, args);
    }};
  }
  Object.defineProperty(owner, member, {configurable: true, enumerable: old.enumerable, ...broken});
}

function breakScript({breaks}) {
  return breaks.map(({member, as = 'call', nth = 1, every = false}) => {
    const dot = member.lastIndexOf('.');
    return `(${breakMember})(${member.slice(0, dot)}, ${JSON.stringify(member.slice(dot + 1))}, ` +
           `${JSON.stringify({as, nth, every})});`;
  }).join('\n');
}

const kLineShows = 'window.qorvelinFailedAt !== undefined';
const kStepAfterFault = `window.qorvelinFaultAt !== undefined &&
    performance.getEntriesByName('qorvelin:tick').some(mark => mark.startTime > qorvelinFaultAt)`;
const kSeen = `(() => {
  const failedAt = window.qorvelinFailedAt ?? null;
  const faultAt = window.qorvelinFaultAt ?? null;
  const line = document.getElementById('failure');
  return {
    line: line.hidden ? '' : line.textContent, failedAt, faultAt,
    afterLine: failedAt === null ? [] : qorvelinEvents
        .filter(([event, at]) => at > failedAt && event !== 'input').map(([event]) => event),
    keyAfterLine: qorvelinEvents.some(([event, at]) => at > failedAt && event === 'input'),
    stepsAfterFault: faultAt === null ? 0 :
        performance.getEntriesByName('qorvelin:tick').filter(mark => mark.startTime > faultAt).length,
    waiting: typeof Page === 'object' && Page.waiter !== null,
  };
})()`;

async function playCase(tab, fault, {page, out, followShow, until}) {
  await tab.beforeLoad(watchThePage);
  if (fault.beforeLoad) await tab.beforeLoad(breakScript(fault));
  await tab.goto(fileUrl(page) + (fault.query ?? ''));
  if (!fault.beforeLoad) {
    const show = await followShow(tab);
    const fromStep = ({at = 0, after}) => show.momentOf(
        after === undefined ? {at} : {mark: 'tick', nth: after, at});
    if (fault.key) {
      await show.waitUntil(await fromStep(fault.key));
      await tab.pressKey();
    }
    await show.waitUntil(await fromStep(fault));
    await tab.evaluate(breakScript(fault));
    if (fault.then === 'key') {
      await tab.pressKey();
    } else if (fault.then === 'hide') {
      const other = await tab.hide();
      await sleep(300);
      await tab.show(other);
    } else if (fault.then === 'reveal') {
      await tab.evaluate("document.getElementById('reveal').click()");
    }
  }
  const shown = await until(() => tab.evaluate(fault.playsOn ? kStepAfterFault : kLineShows),
                            kLineWithinMs, 'outcome').catch(() => false);
  if (shown && !fault.playsOn) {
    await tab.pressKey();
    await sleep(kQuietMs);
  }
  const seen = await tab.evaluate(kSeen);
  seen.consoleErrors = tab.consoleErrors;
  const file = `${fault.name.replace(/[^A-Za-z0-9]+/g, '-')}.png`;
  fs.writeFileSync(path.join(out, file), await tab.screenshot());
  return [seen, {file, at: 0}];
}

// Plays every case of `faults` in a tab of its own, beside `tab`, in the same browser: what
// each saw, and its screenshot, by the case's name. A single case plays in `tab` itself.
export async function sweepFaults(tab, {faults, page, out}, helpers) {
  const cases = {};
  const frames = {};
  // One case, in the tab that `opening` gives, closed after it unless it is `tab`.
  const play = async (fault, opening) => {
    const caseTab = await opening();
    try {
      [cases[fault.name], frames[fault.name]] =
          await playCase(caseTab, fault, {page, out, ...helpers});
    } catch (error) {
      cases[fault.name] = {failure: String(error && error.stack || error)};
    } finally {
      if (caseTab !== tab) await caseTab.close().catch(() => {});
    }
  };
  if (faults.length === 1) {
    await play(faults[0], () => tab);
    return {cases, frames};
  }
  // The cases timed from a step start a few seconds apart, in the order given, so that their
  // pages do not all load at once.
  const fromAStep = fault => fault.after !== undefined;
  const window = await tab.another();
  await Promise.all([
    ...faults.filter(fromAStep).map((fault, nth) => play(fault, async () => {
      await sleep(kStartsApartMs * nth);
      return tab.another();
    })),
    (async () => {
      for (const fault of faults.filter(fault => !fromAStep(fault))) {
        await play(fault, () => window.sibling());
      }
    })(),
  ]);
  await window.close();
  return {cases, frames};
}
