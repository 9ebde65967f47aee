// Starts the game in the page: the canvas it draws on, the loading line, the screen kept awake
// while a run is on, and what a quit does in a page (it cannot close itself, and a stopped main
// loop would leave a dead page, so the game goes on and a line says the page can be closed).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var statusLine = document.getElementById('status');
  var closedLine = document.getElementById('closed');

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
  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      statusLine.textContent = text;
      statusLine.hidden = !text;
    },
    monitorRunDependencies: function (left) {
      if (left && !Module.hoofbeatWaitingForTab) statusLine.textContent = 'Loading…';
    },
    onFrame: function (awake) {
      if (frames++ === 0) {
        statusLine.hidden = true;
        canvas.focus();
      }
      keepAwake(!!awake);
    },
    onQuit: function () {
      closedLine.hidden = false;
      keepAwake(false);
    },
    // For the page's tests: how far the game has got.
    framesDrawn: function () { return frames; },
    wakeLockHeld: function () { return !!wakeLock; },
    onAbort: function (what) {
      statusLine.hidden = false;
      statusLine.textContent = 'The game stopped: ' + what + '. Reload the page to play again.';
    },
  };
  window.addEventListener('error', function (e) {
    statusLine.hidden = false;
    statusLine.textContent = 'The game stopped: ' + (e.message || 'an error') + '. Reload the page to play again.';
  });
})();
