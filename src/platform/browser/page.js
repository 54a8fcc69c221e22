// The page's side of the browser backend (linked with --pre-js): the save folder on
// IndexedDB, the environment the game reads, the frame clock the tests and benchmarks
// read, and the start of sound on the first touch.
// ?dev opens the test build (debug logging, developer keys), as --dev does.
Module.arguments = Module.arguments || ['--data-dir', '/save'].concat(
  /(^|[?&])dev(=|&|$)/.test(location.search.slice(1)) ? ['--dev'] : []);
Module.tfStorageKept = false;
Module.tfSaveSyncs = 0;
Module.tfFrames = 0;
Module.tfFrameMs = [];       // the game's own time per frame, the last 600
Module.tfIntervalMs = [];    // from one animation frame the game ran to the next
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // A display exists: the game runs its window loop in real time, not headless.
  ENV.DISPLAY = 'page';
  ENV.TF_ASSETS = '/assets';
  FS.mkdir('/save');
  var refused = function (why) {
    Module.tfStorageKept = false;
    console.warn('storage refused (' + why + '): progress will not be kept');
    var n = document.getElementById('storage');
    if (n) {
      n.style.display = 'block';
      setTimeout(function () { n.style.opacity = '0'; }, 8000);
      setTimeout(function () { n.style.display = 'none'; }, 9000);
    }
  };
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, '/save');
  } catch (e) {
    refused(e && e.message ? e.message : e);
    return;
  }
  addRunDependency('tf-save');
  var done = false;
  var finish = function (err) {
    if (done) return;
    done = true;
    if (err) refused(err && err.message ? err.message : err);
    else Module.tfStorageKept = true;
    // The browser tests' seam (tests/web): change the stored files before the game runs.
    if (typeof window.tfBeforeGame === 'function') window.tfBeforeGame(FS);
    removeRunDependency('tf-save');
  };
  // The save is read only once this tab holds it (one tab at a time: below).
  Module.tfHoldSave(function () {
    try {
      FS.syncfs(true, finish);
    } catch (e) {
      finish(e);
    }
    // A browser that neither answers nor fails (some private modes) does not hold the game.
    setTimeout(function () { finish(new Error('IndexedDB does not answer')); }, 4000);
  });
});

// One tab plays on the save at a time, as the desktop refuses a second copy: two tabs
// would each write their own progress and the last to write would win. The tab that
// holds the Web Lock "tankfoundry-save" plays; another one shows "open in another tab"
// with a button that moves the game there: it asks the holder (BroadcastChannel) to
// pause (which saves), copy its save out, stop and let go, then takes the lock and
// reads the save. A holder that does not answer within 3 s (a phone's frozen
// background tab) has the lock taken from it, and stops without writing again.
// Without Web Locks (a page over plain http: they need a secure context) the tabs ask
// each other over the BroadcastChannel alone: a new tab asks who plays and waits
// 400 ms for an answer; moving the game waits for the holder's word that it stopped
// (at most 3 s). Two tabs opened in the same instant may then both play.
(function () {
  var NAME = 'tankfoundry-save', TAKE_OVER = 'tf-take-over';
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('tankfoundry') : null;
  var release = null;
  Module.tfHoldsSave = false;
  Module.tfFrozen = false;
  var screen = function (on) {
    var s = document.getElementById('othertab');
    if (s) s.style.display = on ? 'flex' : 'none';
    var l = document.getElementById('loading');
    if (l && on) l.style.display = 'none';
  };
  // Stops this tab's game where it stands: no frame runs and nothing is written again.
  var freeze = function () {
    Module.tfFrozen = true;
    Module.tfHoldsSave = false;
    screen(true);
    console.log('the game moved to another tab');
  };
  var hold = function (options, then) {
    var granted = false;
    return navigator.locks.request(NAME, options, function (lock) {
      if (!lock) return false;  // ifAvailable, and another tab holds it
      granted = true;
      Module.tfHoldsSave = true;
      screen(false);
      then();
      return new Promise(function (r) { release = r; });  // held until handed over
    }).catch(function (e) {
      // Taken by another tab (steal) while this one held it.
      if (granted && Module.tfHoldsSave) freeze();
      return null;
    });
  };
  var takeOver = function (then) {
    var started = false, once = function () { if (!started) { started = true; then(); } };
    var wait = typeof AbortController === 'function' ? new AbortController() : null;
    if (channel) channel.postMessage({ type: 'take-over' });
    hold(wait ? { signal: wait.signal } : {}, once);
    setTimeout(function () {
      if (started) return;
      if (wait) wait.abort();
      hold({ steal: true }, once);
    }, 3000);
  };
  // The same over the channel alone (no Web Locks).
  // Whether this page was reloaded to take the game over (asked once, then forgotten).
  var takeOverAsked = function () {
    var asked = false;
    try { asked = sessionStorage.getItem(TAKE_OVER) === '1'; sessionStorage.removeItem(TAKE_OVER); } catch (e) {}
    return asked;
  };
  // "Play here": a tab whose game stopped holds an old copy of the save in memory, so it
  // starts again from the stored one; otherwise it takes the game over at once.
  var onPlayHere = function (takeOverNow) {
    var button = document.querySelector('#othertab button');
    if (button) button.addEventListener('click', function () {
      if (Module.tfFrozen) {
        try { sessionStorage.setItem(TAKE_OVER, '1'); } catch (e) {}
        location.reload();
        return;
      }
      takeOverNow();
    });
  };
  var chatHold = function (then) {
    var asked = takeOverAsked();
    var play = function () { Module.tfHoldsSave = true; screen(false); then(); };
    var takeOverByChat = function () {
      var started = false, once = function () { if (!started) { started = true; channel.onmessage = answer; play(); } };
      channel.onmessage = function (m) { if (m.data && m.data.type === 'released') once(); else answer(m); };
      channel.postMessage({ type: 'take-over' });
      setTimeout(once, 3000);
    };
    onPlayHere(takeOverByChat);
    if (asked) { takeOverByChat(); return; }
    var seen = false;
    channel.onmessage = function (m) { if (m.data && m.data.type === 'here') seen = true; else answer(m); };
    channel.postMessage({ type: 'who' });
    setTimeout(function () {
      channel.onmessage = answer;
      if (seen) { console.log('the game is open in another tab'); screen(true); } else play();
    }, 400);
  };
  Module.tfHoldSave = function (then) {
    if (!navigator.locks || !navigator.locks.request) {
      if (channel) chatHold(then); else then();
      return;
    }
    onPlayHere(function () { takeOver(then); });
    if (takeOverAsked()) { takeOver(then); return; }
    hold({ ifAvailable: true }, then).then(function (got) {
      if (got === false) {
        console.log('the game is open in another tab');
        screen(true);
      }
    });
  };
  var answer = function (m) {
    if (!m.data || !Module.tfHoldsSave) return;
    if (m.data.type === 'who') { channel.postMessage({ type: 'here' }); return; }
    if (m.data.type !== 'take-over') return;
    // The game pauses as when the page is hidden (it saves), the save goes out, then
    // this tab stops and lets go.
    try { if (Module._tf_page_pause) Module._tf_page_pause(); } catch (e) { console.warn('pause: ' + e); }
    Module.tfSyncSave(function () {
      freeze();
      if (release) release();
      channel.postMessage({ type: 'released' });
    });
  };
  if (channel) channel.onmessage = answer;
})();

// Copies /save to IndexedDB; one sync at a time, one more if asked meanwhile. done (if
// given) is called once a sync that started after the call has ended.
(function () {
  var syncing = false, again = false, running = [], next = [];
  Module.tfSyncSave = function (done) {
    if (!Module.tfStorageKept || Module.tfFrozen) { if (done) done(); return; }
    if (done) (syncing ? next : running).push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('save sync failed: ' + err);
      else Module.tfSaveSyncs++;
      var called = running;
      running = next;
      next = [];
      called.forEach(function (f) { f(); });
      if (again || running.length) { again = false; Module.tfSyncSave(); }
    });
  };
  window.addEventListener('pagehide', function () { Module.tfSyncSave(); });
})();

// The canvas's WebGL2 context is asked for as desynchronized (Emscripten's context
// attributes have no field for it): the browser then hands each frame the game drew
// straight to its display compositor, instead of committing the canvas through the
// page's own compositor first, which in Chromium costs about a millisecond a frame.
// The game draws into a framebuffer of its own and writes the canvas once a frame, at
// the end (GlBackend.cpp), so nothing half drawn can show; a browser without the hint
// ignores it.
(function () {
  var canvas = Module.canvas;
  if (!canvas || !canvas.getContext) return;
  var get = canvas.getContext;
  canvas.getContext = function (kind, attributes) {
    if (kind === 'webgl2' && attributes && !('desynchronized' in attributes)) {
      attributes = Object.assign({}, attributes, { desynchronized: true });
    }
    return get.call(this, kind, attributes);
  };
})();

// Called by the game at each animation frame (platform/browser/Page.cpp): the time the
// game spent on the frame before, and when the first frame was drawn.
(function () {
  var resumedAt = 0;
  Module.tfBeforeWait = function () {
    // The benchmark's whole frame: the browser's renderer finishes what the frame drew
    // before the clock stops (tests/web --bench sets window.tfFinishEachFrame). Reading
    // a pixel waits for that; Chromium's finish() does not.
    if (window.tfFinishEachFrame && typeof GLctx !== 'undefined' && GLctx) {
      var gl = GLctx, prev = gl.getParameter(gl.READ_FRAMEBUFFER_BINDING);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, null);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, prev);
    }
    if (resumedAt) {
      Module.tfFrameMs.push(performance.now() - resumedAt);
      if (Module.tfFrameMs.length > 600) Module.tfFrameMs.shift();
    }
    if (Module.tfFrames === 1 && !Module.tfFirstFrameAt) Module.tfFirstFrameAt = performance.now();
  };
  Module.tfOnFrame = function () {
    Module.tfFrames++;
    var now = performance.now();
    if (resumedAt) {
      Module.tfIntervalMs.push(now - resumedAt);
      if (Module.tfIntervalMs.length > 600) Module.tfIntervalMs.shift();
    }
    resumedAt = now;
  };
})();

// Browsers start sound only after a gesture: the first touch, click or key resumes
// OpenAL's audio contexts. A phone suspends (or "interrupts") them while the page is
// hidden; they resume when it shows again (the page had its gesture by then).
// The game opens its sound device only when it first plays a sound, in a later frame,
// outside the touch that asked for it: a context made then stays suspended where the
// browser wants the gesture itself (iOS Safari; Chromium's user-gesture-required policy
// once the touch's activation is used up or over), so the player's first tap would be
// silent and only a second tap would start the sound. A touch that comes while no
// context exists therefore makes one inside its own handler and resumes it there; the
// game's device takes that context when it opens (the AudioContext constructor below
// hands it out once, to a call without options, as OpenAL makes its own).
(function () {
  var Native = window.AudioContext || window.webkitAudioContext;
  var spare = null;
  if (Native) {
    var Handing = function (options) {
      if (spare && options === undefined) { var c = spare; spare = null; return c; }
      return options === undefined ? new Native() : new Native(options);
    };
    Handing.prototype = Native.prototype;
    window.AudioContext = Handing;
    if (window.webkitAudioContext) window.webkitAudioContext = Handing;
  }
  var contexts = function () {
    var all = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) all.push(AL.contexts[id].audioCtx);
    }
    return all;
  };
  var resume = function (e) {
    try {
      var all = contexts();
      // Only a gesture makes a context ahead (not the page showing again).
      if (!all.length && !spare && Native && e && e.type !== 'visibilitychange' && e.type !== 'pageshow') {
        spare = new Native();
        Module.tfSoundPrepared = (Module.tfSoundPrepared || 0) + 1;
      }
      if (spare) all.push(spare);
      all.forEach(function (c) {
        if (c.state !== 'running' && c.state !== 'closed') c.resume();
      });
    } catch (err) {}
  };
  Module.tfResumeSound = resume;
  ['touchend', 'mouseup', 'keydown'].forEach(function (t) {
    window.addEventListener(t, resume, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', function (e) {
    if (document.visibilityState === 'visible') resume(e);
  });
  window.addEventListener('pageshow', resume);
})();

// Full screen on the first touch, where the browser allows a page to (not iOS Safari on
// a phone; an installed game starts full screen from its manifest), and the portrait
// orientation locked there (only allowed in full screen). A mouse never asks: a desktop
// window stays as it is.
(function () {
  var first = function () {
    window.removeEventListener('touchend', first, true);
    var el = document.documentElement;
    var installed = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (installed || document.fullscreenElement || !document.fullscreenEnabled || !el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: 'hide' }).then(function () {
      Module.tfFullscreen = true;
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('portrait');
    }).catch(function (e) { console.log('full screen or portrait lock refused: ' + e); });
  };
  window.addEventListener('touchend', first, true);
})();

// The screen kept awake while the game asks (a battle: platform Device::KeepScreenOn),
// with the Screen Wake Lock API where the browser has it. The browser lets go of the
// lock when the page is hidden; it is asked for again when the page shows.
(function () {
  var wanted = false, lock = null;
  Module.tfWakeLocks = 0;
  var take = function () {
    if (!wanted || lock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function (l) {
      if (!wanted) { l.release(); return; }
      lock = l;
      Module.tfWakeLocks++;
      l.addEventListener('release', function () { if (lock === l) lock = null; });
    }).catch(function (e) { console.log('screen wake lock refused: ' + e); });
  };
  Module.tfKeepAwake = function (on) {
    wanted = !!on;
    if (wanted) take();
    else if (lock) { var l = lock; lock = null; l.release(); }
  };
  Module.tfAwake = function () { return !!lock; };
  document.addEventListener('visibilitychange', take);
})();

// The phone's keyboard for the game's text fields: while a field edits
// (TouchScreenKeyboard open, PageInput.cpp), the hidden input #typing has the focus,
// so the phone shows its keyboard; what it types (IME composition too: only the
// composed text counts) is queued for the game: text, "\b" for a deletion. The input
// keeps one space, so that a soft keyboard's backspace has something to delete and
// fires its event. A hardware keyboard's keys still go through the game's key events.
(function () {
  var input = null, composing = false;
  Module.tfTyped = '';
  Module.tfTyping = false;
  var reset = function () { if (input && !composing) { input.value = ' '; input.setSelectionRange(1, 1); } };
  var hook = function () {
    input = document.getElementById('typing');
    if (!input || input.tfHooked) return;
    input.tfHooked = true;
    input.addEventListener('compositionstart', function () { composing = true; });
    input.addEventListener('compositionend', function (e) {
      composing = false;
      if (e.data) Module.tfTyped += e.data;
      reset();
    });
    input.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'deleteContentBackward' || e.inputType === 'deleteWordBackward') {
        Module.tfTyped += '\b';
        e.preventDefault();
      }
    });
    input.addEventListener('input', function (e) {
      if (e.inputType === 'insertText' && !e.isComposing && e.data) Module.tfTyped += e.data;
      reset();
    });
    input.addEventListener('blur', function () {
      // The phone closed its keyboard: the field stays open until the game closes it;
      // a touch on the field focuses again.
      composing = false;
    });
  };
  Module.tfSetTyping = function (on) {
    hook();
    if (!input) return;
    Module.tfTyping = !!on;
    if (on) {
      reset();
      input.focus({ preventScroll: true });
    } else {
      input.blur();
      Module.tfTyped = '';
    }
  };
  // A tap on a text field (PageInput.cpp, inside the touch's event): the focus comes
  // now, as the phone shows its keyboard only for a focus given inside the touch; the
  // game opens the field in its next frame. If it has not within half a second (the tap
  // did not open it after all), the focus goes again and the keyboard with it.
  var tapTimer = 0;
  Module.tfTapTyping = function () {
    hook();
    if (!input || Module.tfTyping) return;
    reset();
    input.focus({ preventScroll: true });
    clearTimeout(tapTimer);
    tapTimer = setTimeout(function () {
      if (!Module.tfTyping && document.activeElement === input) input.blur();
    }, 500);
  };
  // A touch while the field edits opens the keyboard again (it needs the touch's
  // gesture on some phones).
  window.addEventListener('touchend', function () {
    if (Module.tfTyping && input && document.activeElement !== input) input.focus({ preventScroll: true });
  }, true);
})();

// The browser tests' reading of the game (platform/browser/Probe.cpp): an exported
// function of one text argument that answers a text. Not ccall: while the game waits
// for its next frame (Asyncify), ccall answers with a promise that never settles.
Module.tfProbe = function (fn, arg) {
  var n = lengthBytesUTF8(arg) + 1, p = _malloc(n);
  stringToUTF8(arg, p, n);
  try {
    return UTF8ToString(Module['_' + fn](p));
  } finally {
    _free(p);
  }
};
