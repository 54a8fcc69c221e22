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
  try {
    FS.syncfs(true, finish);
  } catch (e) {
    finish(e);
  }
  // A browser that neither answers nor fails (some private modes) does not hold the game.
  setTimeout(function () { finish(new Error('IndexedDB does not answer')); }, 4000);
});

// Copies /save to IndexedDB; one sync at a time, one more if asked meanwhile.
(function () {
  var syncing = false, again = false;
  Module.tfSyncSave = function () {
    if (!Module.tfStorageKept) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('save sync failed: ' + err);
      else Module.tfSaveSyncs++;
      if (again) { again = false; Module.tfSyncSave(); }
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
// OpenAL's audio contexts.
(function () {
  var resume = function () {
    try {
      if (typeof AL !== 'undefined' && AL.contexts) {
        for (var id in AL.contexts) {
          var c = AL.contexts[id];
          if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
        }
      }
    } catch (e) {}
  };
  ['touchend', 'mouseup', 'keydown'].forEach(function (t) {
    window.addEventListener(t, resume, { capture: true, passive: true });
  });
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
