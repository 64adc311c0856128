// The page's side of the show: its state, its listeners and what the calls of the browser's
// stage (web/page.cpp, where each stands with its script) have in common. The page drives the
// show: it starts it, and wakes its stage at the moments the stage asks for and whenever the
// viewer's input or a change comes, which its listeners queue for the stage to take. It enters
// the WebAssembly in one place (enter), where whatever fails is caught. Whatever fails anywhere
// ends in one line on the page, and the show stops (fail). The values it shares with the
// stage's C++ are the build's `pageValues` (web/page_values.h).
'use strict';

const Page = {
  wakeEarlyMs: 20,
  longestTimerMs: 250,

  drawing: null,  // the canvas the show's text goes on
  context: null,
  spoken: null,   // the typed lines, for screen readers
  cards: [],      // one canvas per card pane, Picture1(0) to Picture1(17), as the stage adds them
  cardHolder: null,
  cardImages: [], // per slot: the card's image and the image at twice the density, decoded
  keys: [],       // key codes waiting for the stage to take them
  changes: 0,     // what changed since the stage last looked: pageValues.kResized | kVisibility
  playing: false, // from a show's start to its end
  shown: false,   // once a show has started: its stage answers the page's changes, also after its end
  exhibit: false, // the page plays again and again by itself (?exhibit in its address)
  nextShow: 0,    // the exhibit's timer for its next show
  end: null,      // the buttons at the end
  lists: [],      // the debrief's two lists of cards, for screen readers
  inShow: false,  // while the page is in the WebAssembly
  waiter: null,   // the wake the stage asked for, if it asked for one
  stopped: false, // by a failure, which the page has shown
  channel: null,
  messageTasks: [],
  wakeLock: null,
  wantAwake: false,
  pointerTimer: 0,
  lastTap: null,  // when and where the last tap or click ended, for a double one
  font: '',
  fill: '',

  start() {
    this.listenForFailures();
    if (typeof WebAssembly !== 'object') {
      this.fail('這個瀏覽器不支援 WebAssembly，無法播放，請改用新版的瀏覽器 (this browser has no WebAssembly: use a current one)');
    }
    this.drawing = document.getElementById('drawing');
    this.context = this.drawing.getContext('2d', {alpha: false});
    this.spoken = document.getElementById('spoken');
    this.cardHolder = document.getElementById('cards');
    this.end = document.getElementById('end');
    this.lists = [document.getElementById('first-row'), document.getElementById('second-row')];
    this.exhibit = location.search === '?exhibit';
    document.getElementById('replay').addEventListener('click', () => this.again());
    document.getElementById('reveal').addEventListener('click', () => this.reveal());
    addEventListener('keydown', event => this.onKey(event));
    addEventListener('pointerdown', event => this.onTap(event));
    addEventListener('pointerup', event => this.onTapEnd(event));
    addEventListener('pointermove', () => this.showPointer());
    addEventListener('resize', () => this.changed(pageValues.kResized));
    document.addEventListener('securitypolicyviolation', event => {
      console.error('qorvelin: the page asked for ' + event.blockedURI + ', which it must not');
    });
    document.addEventListener('visibilitychange', () => {
      this.changed(pageValues.kVisibility);
      this.keepAwake(this.wantAwake);
    });
    this.showPointer();
    // The window's grey until the show draws, and also if it never can.
    this.fit(1);
    const grey = pageValues.kWindowGrey;
    this.erase(grey | grey << 8 | grey << 16);
    addEventListener('load', () => this.installAsApp());
    // The show plays once the face and the cards are decoded and the WebAssembly is ready.
    const runtime = new Promise(resolve => { Module.onRuntimeInitialized = resolve; });
    const prepared = this.prepare().then(error => { if (error) this.fail(error); });
    Promise.all([prepared, runtime]).then(() => this.play());
  },

  // Served from its site, the page is an app: a manifest to install it by, a touch icon, and
  // the worker that keeps it for offline play. Opened from a disk, and as the single page, it
  // asks for nothing. Where the worker cannot be kept (a private window, a full disk, no
  // workers), the page plays all the same, and says so in the console only.
  installAsApp() {
    if (!('site' in document.documentElement.dataset) || !/^https?:$/.test(location.protocol)) return;
    for (const [rel, href] of [['manifest', 'manifest.webmanifest'],
                               ['apple-touch-icon', 'apple-touch-icon.png']]) {
      const link = document.createElement('link');
      link.rel = rel;
      link.href = href;
      document.head.appendChild(link);
    }
    const notKept = why => console.warn('qorvelin: the show is not kept for offline play here: ' + why);
    if (!navigator.serviceWorker) {
      notKept('this browser offers no service workers');
      return;
    }
    navigator.serviceWorker.register('service-worker.js').then(registration => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => {
        if (worker.state === 'redundant') notKept('its worker did not install');
      });
    }, error => notKept(error));
  },

  // --- the show ----------------------------------------------------------------------------

  // A new show, with a new deal.
  play() {
    this.playing = this.shown = true;
    this.enter(() => Module._ShowStart());
  },

  // The one place where the page goes into the WebAssembly: whatever fails in there, in C++ or
  // in the script of a call the stage makes, is caught here and ends in the failure line. Only
  // the page's own tasks enter it, never a call from within it.
  enter(call) {
    if (this.stopped) return;
    if (this.inShow) throw new Error('the show was entered from within itself');
    this.inShow = true;
    try {
      call();
    } catch (error) {
      this.failWith(error);
    } finally {
      this.inShow = false;
    }
  },

  // Wakes the stage (ShowWake): the moment it asked for has come (`at` is -1), or input that
  // came at `at` (the event's own moment) or a change came.
  wakeShow(at = -1) {
    if (this.shown) this.enter(() => Module._ShowWake(at));
  },

  // The show came to its end: one button plays it again, the other shows its two rows side by
  // side (Enter presses the first). An exhibit shows the rows by itself for a while, and then
  // plays again.
  showOver() {
    this.playing = false;
    this.end.hidden = false;
    document.getElementById('replay').focus();
    if (this.exhibit) {
      // The show tells its end from within the WebAssembly: the debrief comes once it is out.
      this.nextShow = setTimeout(() => {
        this.reveal();
        this.nextShow = setTimeout(() => this.again(), pageValues.kExhibitDebriefMs);
      });
    }
  },

  // The debrief: the two rows of the show that just ended, side by side under their names
  // (web/debrief.h), and listed for screen readers, whom the cards' own names would tell twice.
  reveal() {
    for (const list of this.lists) list.replaceChildren();
    this.enter(() => Module._ShowDebrief());
    if (this.stopped) return;
    document.getElementById('debrief').hidden = false;
    this.cardHolder.setAttribute('aria-hidden', 'true');
    document.getElementById('reveal').hidden = true;
    document.getElementById('replay').focus();
  },

  // The buttons at the end move under the debrief, `top` logical pixels down, and scale with
  // the drawing as the show's text does (fit sets --scale).
  placeEnd(top) {
    document.documentElement.style.setProperty('--end-top', top);
    this.end.classList.add('under');
  },

  // The buttons at the end go, and with them the focus: keys reach the page again at once, not
  // a hidden button. (Also before start has found them: a failure may come first.)
  hideEnd() {
    const end = document.getElementById('end');
    if (end.contains(document.activeElement)) document.activeElement.blur();
    end.hidden = true;
  },

  // Card `slot` as the next item of the debrief's list `row` (0: the first row), named as the
  // card is.
  listCard(row, slot) {
    const item = document.createElement('li');
    item.textContent = this.cards[slot].getAttribute('aria-label');
    this.lists[row].appendChild(item);
  },

  // A new show, with a new deal, in place of the end and the debrief.
  again() {
    clearTimeout(this.nextShow);
    this.hideEnd();
    this.end.classList.remove('under');
    document.getElementById('reveal').hidden = false;
    document.getElementById('debrief').hidden = true;
    this.cardHolder.removeAttribute('aria-hidden');
    this.play();
  },

  // Decodes the show's face and the card images; an error message, or '' once all are ready.
  async prepare() {
    try {
      const face = new FontFace(pageValues.kFaceFamily, this.bytes(pageAssets.face));
      document.fonts.add(await face.load());
    } catch (error) {
      return '無法載入節目的字型 (the show\'s face does not load: ' + error + ')';
    }
    try {
      const decode = data => createImageBitmap(new Blob([this.bytes(data)], {type: 'image/jpeg'}));
      this.cardImages = await Promise.all(pageAssets.cards.map(
          async ([image, dense]) => [await decode(image), await decode(dense)]));
    } catch (error) {
      return '無法載入撲克牌 (the card faces do not load: ' + error + ')';
    }
    return '';
  },

  bytes(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes.buffer;
  },

  // --- input -------------------------------------------------------------------------------

  // Keys that type a character reach the show, as on the desktop; bare modifiers, arrows and
  // the browser's own shortcuts do not.
  onKey(event) {
    if (this.end.contains(event.target) || event.isComposing) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const named = {Enter: 13, Escape: 27, Backspace: 8, Tab: 9, Delete: 127};
    const code = [...event.key].length === 1 ? event.key.charCodeAt(0) : named[event.key];
    if (code === undefined) return;
    event.preventDefault();
    this.keys.push(code);
    this.keyCame(event);
    this.wakeShow(event.timeStamp);
  },

  // A tap or a click anywhere counts as a key press: whiteboards and tablets have no keyboard.
  onTap(event) {
    this.showPointer();
    if (this.end.contains(event.target) || event.button > 0) return;
    this.keys.push(32);
    this.keyCame(event);
    this.wakeShow(event.timeStamp);
  },

  // Tells whoever measures the show when a key or a tap came to the page: the event's own
  // moment. (The stage marks 'key' when the show gets it.)
  keyCame(event) {
    if (typeof window.qorvelinTrace === 'function') window.qorvelinTrace('input', event.timeStamp, 0);
  },

  // Two taps or clicks close together in time and place toggle full screen, where the browser
  // offers it; where it does not (a phone's Safari), nothing happens.
  onTapEnd(event) {
    if (this.end.contains(event.target) || event.button > 0) return;
    const tap = {at: event.timeStamp, x: event.clientX, y: event.clientY};
    const last = this.lastTap;
    this.lastTap = tap;
    if (!last || tap.at - last.at > 500 || Math.hypot(tap.x - last.x, tap.y - last.y) > 40) return;
    this.lastTap = null;
    const root = document.documentElement;
    const enter = root.requestFullscreen || root.webkitRequestFullscreen;
    const leave = document.exitFullscreen || document.webkitExitFullscreen;
    if (!enter) return;
    const full = document.fullscreenElement || document.webkitFullscreenElement;
    Promise.resolve(full ? leave.call(document) : enter.call(root)).catch(() => {});
  },

  changed(what) {
    this.changes |= what;
    this.wakeShow();
  },

  // --- waking the stage ----------------------------------------------------------------------

  // The stage asks to be woken once performance.now() reaches `at` (none when negative); each
  // call replaces the one before.
  wakeAt(at) {
    clearTimeout(this.waiter?.timer);
    this.waiter = null;
    if (at < 0) return;
    const waiter = {timer: 0, long: at - performance.now() > this.wakeEarlyMs};
    this.waiter = waiter;
    this.fromMessage(() => this.waitFor(waiter, at));
  },

  // A timer counts whole milliseconds: it takes a wait to the last one, and messages, one after
  // the other, the rest of the way. A page that nobody talks to may have its timers come some
  // milliseconds late, so a long wait (a sleep, the time until a tick) has its timer wake it
  // wakeEarlyMs early and goes the last stretch by messages; the draws' short waits do not. And a
  // page that has had nothing to do for seconds may find its timer hundreds of milliseconds late
  // (Firefox does that), so a long wait goes by timers of longestTimerMs at the most.
  waitFor(waiter, until) {
    if (this.waiter !== waiter) return;
    const left = until - performance.now();
    if (left <= 0) {
      this.waiter = null;
      this.wakeShow();
    } else if (left < 1 || (waiter.long && left <= this.wakeEarlyMs)) {
      this.fromMessage(() => this.waitFor(waiter, until));
    } else {
      const onward = () => this.fromMessage(() => this.waitFor(waiter, until));
      waiter.timer = setTimeout(onward, Math.min(this.longestTimerMs,
                                                 Math.floor(waiter.long ? left - this.wakeEarlyMs : left)));
    }
  },

  // Runs `task` from a message. Browsers hold a timer set from a timer's callback back to
  // 4 ms or more once such timers nest, as the show's waits would; one set from a message
  // is taken as it is.
  fromMessage(task) {
    if (!this.channel) {
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => this.messageTasks.shift()();
    }
    this.messageTasks.push(task);
    this.channel.port2.postMessage(null);
  },

  // --- drawing -----------------------------------------------------------------------------

  visible() { return document.visibilityState === 'visible'; },

  // Sizes the drawing to the viewport at the device's pixel ratio; what was drawn is gone.
  fit(scale) {
    document.documentElement.style.setProperty('--scale', scale);
    const ratio = devicePixelRatio;
    this.drawing.width = Math.round(document.documentElement.clientWidth * ratio);
    this.drawing.height = Math.round(document.documentElement.clientHeight * ratio);
    this.context.setTransform(scale * ratio, 0, 0, scale * ratio, 0, 0);
    this.context.textBaseline = 'alphabetic';
    this.font = this.fill = '';
  },

  css(color) {
    return 'rgb(' + (color & 0xFF) + ', ' + ((color >> 8) & 0xFF) + ', ' + ((color >> 16) & 0xFF) + ')';
  },

  // `length` UTF-16 code units at `pointer` in the WebAssembly's memory, `units`.
  text(units, pointer, length) {
    return String.fromCharCode.apply(null, units.subarray(pointer >> 1, (pointer >> 1) + length));
  },

  erase(color) {
    const context = this.context;
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = this.css(color);
    context.fillRect(0, 0, this.drawing.width, this.drawing.height);
    context.restore();
    this.fill = '';
    document.body.style.background = this.css(color);
  },

  // A card at logical `left`, `top`, `width` x `height`, scaled, on whole device pixels, with
  // its image drawn at the density it shows in.
  placeCard(card, [image, denseImage], left, top, width, height, scale) {
    const ratio = devicePixelRatio;
    const onPixels = logical => Math.round(logical * scale * ratio) / ratio;
    card.style.left = onPixels(left) + 'px';
    card.style.top = onPixels(top) + 'px';
    card.style.width = onPixels(width) + 'px';
    card.style.height = onPixels(height) + 'px';
    const pixelWidth = Math.round(width * scale * ratio);
    const pixelHeight = Math.round(height * scale * ratio);
    if (card.width !== pixelWidth || card.height !== pixelHeight || !card.painted) {
      card.width = pixelWidth;
      card.height = pixelHeight;
      const context = card.getContext('2d', {alpha: false});
      context.imageSmoothingQuality = 'high';
      context.drawImage(scale * ratio > 1 ? denseImage : image, 0, 0, pixelWidth, pixelHeight);
      card.painted = true;
    }
  },

  // --- presenting --------------------------------------------------------------------------

  // The pointer hides over the page once the mouse has stood still for a while.
  showPointer() {
    document.documentElement.style.cursor = '';
    clearTimeout(this.pointerTimer);
    this.pointerTimer = setTimeout(() => {
      document.documentElement.style.cursor = 'none';
    }, pageValues.kHidePointerAfterMs);
  },

  // Asks the browser to keep the screen awake where it can, and lets go; the browser lets go
  // by itself while the page is hidden, so it is asked again when the page is seen. An exhibit
  // keeps it awake throughout, until a failure stops it.
  async keepAwake(wanted) {
    this.wantAwake = wanted || (this.exhibit && !this.stopped);
    try {
      if (this.wantAwake && !this.wakeLock && this.visible() && navigator.wakeLock) {
        this.wakeLock = await navigator.wakeLock.request('screen');
        this.wakeLock.addEventListener('release', () => { this.wakeLock = null; });
      } else if (!this.wantAwake && this.wakeLock) {
        await this.wakeLock.release();
      }
    } catch (error) {
      // Not offered here, or not now: the show plays all the same.
    }
  },

  // --- failing -----------------------------------------------------------------------------

  // Every failure ends in fail, once: an error in a task of the page's own or in one of its
  // listeners, a rejected promise that nobody handles, and what fails in the WebAssembly or in
  // the calls it makes (enter). An abort of the runtime comes through Module.onAbort. The
  // browser's own report of the error stays out of the console: the failure line says it.
  listenForFailures() {
    addEventListener('error', event => {
      event.preventDefault();
      this.failWith(event.error ?? event.message);
    });
    addEventListener('unhandledrejection', event => {
      event.preventDefault();
      this.failWith(event.reason);
    });
  },

  failWith(error) {
    this.fail(pageValues.kStoppedByAnErrorWords + (error instanceof Error ? error.message : error) + ')');
  },

  // One line on the page and in the console, and the show stops: the page never enters it again,
  // so nothing waits or ticks any more. The first reason stands.
  fail(message) {
    if (this.stopped) return;
    this.stopped = true;
    const line = document.getElementById('failure');
    line.textContent = message;
    line.hidden = false;
    clearTimeout(this.waiter?.timer);
    this.waiter = null;
    clearTimeout(this.nextShow);
    this.hideEnd();
    this.keepAwake(false);
    console.error('qorvelin: ' + message);
  },
};
