// Starts the game in the page: the loading screen with its bar, the program and its first files
// fetched side by side, the later files fetched after the first frame, the service worker that
// keeps the game for offline play and takes a new version whole, sound resumed by the first
// gesture, the turn-your-phone screen in portrait (the run paused behind it), fullscreen and the
// landscape lock on the first tap, the screen kept awake while a run is on, and what a quit does
// in a page (it cannot close itself, so the game goes on and a line says the page can be closed).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var percent = document.getElementById('percent');
  var statusLine = document.getElementById('status');
  var turnScreen = document.getElementById('turn');
  var closedLine = document.getElementById('closed');
  var build = self.hoofbeatBuild || { name: 'unsealed', sizes: {} };

  // Sound: browsers start an audio context only from a gesture. A touch-only phone sends pointer
  // and touch events whose defaults SDL prevents, so no mouse event or click follows, and
  // touchstart is not a gesture: every context the program makes is resumed from the gestures
  // that count (pointerup, touchend, click, keydown).
  var contexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Base = window[name];
    if (!Base) return;
    var Kept = function (options) {
      var ctx = new Base(options);
      contexts.push(ctx);
      return ctx;
    };
    Kept.prototype = Base.prototype;
    window[name] = Kept;
  });
  function resumeSound() {
    contexts.forEach(function (ctx) {
      if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume().catch(function () {});
    });
  }
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  });

  // On a phone the first tap asks for the whole screen, turned sideways, where the browser
  // allows; where it refuses, play goes on as it is.
  var askedScreen = false;
  canvas.addEventListener('pointerup', function (e) {
    if (askedScreen || e.pointerType !== 'touch') return;
    askedScreen = true;
    var root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {});
  });

  // Portrait: the game is laid out for a phone on its side. A screen asks to turn it, and the
  // game is told it lost the focus, which pauses a run behind it as leaving the window does.
  var portrait = window.matchMedia('(orientation: portrait) and (max-width: 900px)');
  function showTurn() {
    var show = portrait.matches;
    if (show === !turnScreen.hidden) return;
    turnScreen.hidden = !show;
    window.dispatchEvent(new FocusEvent(show ? 'blur' : 'focus'));
    if (!show) canvas.focus();
  }
  if (portrait.addEventListener) portrait.addEventListener('change', showTurn);
  else portrait.addListener(showTurn);
  showTurn();

  // The loading bar counts the bytes of the program and of the first files as they arrive.
  var expected = (build.sizes['hoofbeat.wasm'] || 0) + (build.sizes['hoofbeat.data'] || 0);
  var arrived = { wasm: 0, data: 0 };
  function showProgress() {
    if (!expected) return;
    var part = Math.min(1, (arrived.wasm + arrived.data) / expected);
    fill.style.width = (part * 100).toFixed(1) + '%';
    percent.textContent = part < 1 ? 'LOADING ' + Math.floor(part * 100) + '%' : 'STARTING';
  }
  function counted(response, key) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status);
    var reader = response.body.getReader();
    var stream = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            controller.close();
            return;
          }
          arrived[key] += part.value.byteLength;
          showProgress();
          controller.enqueue(part.value);
        });
      },
    });
    return new Response(stream, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
  }
  function fail(what) {
    loading.hidden = false;
    statusLine.textContent = 'The game stopped: ' + what + '. Reload the page to play again.';
  }

  // Where the game services are: ?services=URL on the page's address names a server
  // (?services=off: none); or else the page's own server, when hoofbeat-server serves the page
  // (hoofbeat-server --web), which says so in a header of each file it sends, kept with the
  // files' offline copy. A page from any other host plays with the local profile.
  var services = '';
  function servicesAddress(response) {
    var asked = new URLSearchParams(location.search).get('services');
    if (asked === null) return response.headers.get('Hoofbeat-Services') === 'here' ? serverRoot(location.href) : '';
    if (asked === 'off') return '';
    var root = serverRoot(asked);
    if (!root) console.warn('hoofbeat: ?services= wants http://HOST[:PORT] or https://HOST[:PORT]; playing without a server');
    return root;
  }
  // A server's root as the game takes it (http or https, a host of letters, digits, dots and
  // dashes, a port), or '' for anything else.
  function serverRoot(text) {
    var url;
    try {
      url = new URL(text);
    } catch (e) {
      return '';
    }
    if (!/^https?:$/.test(url.protocol) || !/^[A-Za-z0-9.-]+$/.test(url.hostname)) return '';
    return url.origin;
  }

  // Packages fetched here, handed to the program's loaders when they ask.
  var fetched = {};
  function start() {
    var wasm = fetch('hoofbeat.wasm').then(function (r) {
      var body = counted(r, 'wasm');
      // Compiled as it streams in where the browser can.
      if (WebAssembly.compileStreaming)
        return WebAssembly.compileStreaming(new Response(body.body, { headers: { 'Content-Type': 'application/wasm' } }));
      return body.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
    wasm.catch(function (e) { fail(String(e.message || e)); });
    Module.instantiateWasm = function (imports, receive) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (e) { fail(String(e.message || e)); });
      return {};
    };
    fetch('hoofbeat.data').then(function (r) {
      services = servicesAddress(r);
      return counted(r, 'data').arrayBuffer();
    }).then(function (data) {
      fetched['hoofbeat.data'] = data;
      if (services) Module.arguments = ['--services', services];
      Module.services = services;
      var script = document.createElement('script');
      script.src = 'hoofbeat.js';
      document.body.appendChild(script);
    }).catch(function (e) { fail(String(e.message || e)); });
  }

  // After the first frame: the later files (the night and dark pictures, the music), which the
  // game reads as they arrive, then the service worker, which keeps this version for offline play.
  function fetchLater() {
    fetch('later.data').then(function (r) {
      if (!r.ok) throw new Error('later.data: ' + r.status);
      return r.arrayBuffer();
    }).then(function (data) {
      fetched['later.data'] = data;
      var script = document.createElement('script');
      script.src = 'later.js';
      script.onload = function () {
        Module.laterArrived = true;
        keepOffline();
      };
      document.body.appendChild(script);
    }).catch(function (e) { console.warn('hoofbeat: the later files did not arrive: ' + (e.message || e)); });
  }
  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('hoofbeat: no offline copy: ' + (e.message || e));
    });
  }

  // A new version fetched whole during an earlier visit waits: it takes over now, before
  // anything of this one has started, and the page starts again on it.
  function startCurrent() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) {
      start();
      return;
    }
    var reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (reloading) return;
      reloading = true;
      location.reload();
    });
    navigator.serviceWorker.getRegistration().then(function (reg) {
      if (reg && reg.waiting) reg.waiting.postMessage('take-over');
      else start();
    }, start);
  }

  // The browser's wake lock, where there is one; it is let go whenever the page is hidden.
  var wakeLock = null;
  var wantAwake = false;
  var asking = false;
  function keepAwake(on) {
    wantAwake = on;
    if (!('wakeLock' in navigator)) return;
    if (on && !wakeLock && !asking && document.visibilityState === 'visible') {
      asking = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        asking = false;
        wakeLock = lock;
        lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
        if (!wantAwake) keepAwake(false);
      }, function () { asking = false; });
    } else if (!on && wakeLock) {
      var lock = wakeLock;
      wakeLock = null;
      lock.release().catch(function () {});
    }
  }

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      if (Module.hoofbeatWriteBack) Module.hoofbeatWriteBack();
    } else if (wantAwake) {
      keepAwake(true);
    }
  });
  window.addEventListener('pagehide', function () {
    if (Module.hoofbeatWriteBack) Module.hoofbeatWriteBack();
  });

  closedLine.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    closedLine.hidden = true;
    canvas.focus();
  });

  var frames = 0;
  var timeRuns = false;
  // The last frames' work in ms, for the page's tests.
  var work = [];
  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    getPreloadedPackage: function (name) {
      var data = fetched[name] || null;
      delete fetched[name];
      return data;
    },
    setStatus: function (text) {
      // The byte counts of the program's own loader are shown by the bar.
      if (/^Downloading/.test(text)) return;
      statusLine.textContent = text;
    },
    monitorRunDependencies: function () {},
    onFrame: function (awake, timeScale, workMs) {
      if (frames++ === 0) {
        loading.hidden = true;
        Module.firstFrameAt = performance.now();
        canvas.focus();
        fetchLater();
      }
      timeRuns = timeScale > 0;
      work.push(workMs);
      if (work.length > 1200) work.splice(0, work.length - 1200);
      keepAwake(!!awake);
    },
    onQuit: function () {
      closedLine.hidden = false;
      keepAwake(false);
    },
    // For the page's tests: how far the game has got.
    framesDrawn: function () { return frames; },
    gameTimeRuns: function () { return timeRuns; },
    frameWork: function () { return work.slice(); },
    audioStates: function () { return contexts.map(function (ctx) { return ctx.state; }); },
    build: build.name,
    wakeLockHeld: function () { return !!wakeLock; },
    onAbort: function (what) { fail(String(what)); },
  };
  window.addEventListener('error', function (e) { fail(e.message || 'an error'); });
  startCurrent();
})();
