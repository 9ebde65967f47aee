// The program's side of the page: where its files live, and what the page does after a frame.
// The settings live in IndexedDB: the folder is mounted and read back before main, and written
// back after each frame in which the store wrote rows or the settings file changed (and when the
// page is hidden), so a saved value survives a reload or a closed tab; a crash loses what had not
// yet been written back. A write-back that fails is tried again every few seconds, and the game
// shows that progress is not being saved. Each tab writes back its whole folder, so two tabs at
// once would undo each other's saves: a tab plays only while it holds the page's lock on the
// saved data, and one opened beside it waits, saying so, and reads the folder once the first
// lets go.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['HOOFBEAT_ASSETS'] = '/assets';
  ENV['XDG_DATA_HOME'] = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('hoofbeat-settings');
  function readSaved() {
    FS.syncfs(true, function (err) {
      // A folder that could not be read is never written back over what it holds.
      if (err) console.warn('hoofbeat: the saved settings could not be read: ' + err);
      else Module['hoofbeatSavedRead'] = true;
      removeRunDependency('hoofbeat-settings');
    });
  }
  var locks = typeof navigator !== 'undefined' && navigator.locks;
  if (!locks) {
    readSaved();
    return;
  }
  // The lock is held for the page's whole life (its promise never settles).
  var holdForever = function () { return new Promise(function () {}); };
  locks.request('hoofbeat-saved-data', { ifAvailable: true }, function (lock) {
    if (lock) {
      readSaved();
      return holdForever();
    }
    Module['hoofbeatWaitingForTab'] = true;
    if (Module['setStatus']) Module['setStatus']('Hoofbeat is open in another tab. It starts here when that tab is closed.');
    locks.request('hoofbeat-saved-data', function () {
      Module['hoofbeatWaitingForTab'] = false;
      if (Module['setStatus']) Module['setStatus']('Loading…');
      readSaved();
      return holdForever();
    });
  });
});

(function () {
  var settingsFile = '/data/hoofbeat/settings.db';
  var lastStamp = null;
  var lastWrites = null;
  var syncing = false;
  var again = false;
  // A write-back that fails (a full quota, IndexedDB refusing) is tried again on this timer until
  // one succeeds, besides at the next change and at the page's hide; the game is told of it
  // after the next frame, and shows that progress is not being saved.
  var retryMs = 3000;
  var retry = null;
  var failedSinceFrame = false;

  function stampOf() {
    try {
      var st = FS.stat(settingsFile);
      return st.mtime.getTime() + ':' + st.size;
    } catch (e) {
      return null;
    }
  }

  function writeBack() {
    // Before the saved folder is read, the folder here is empty: writing it back would wipe them.
    if (!Module['hoofbeatSavedRead']) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        console.warn('hoofbeat: the settings could not be written back: ' + err);
        failedSinceFrame = true;
        Module['failedWrites'] = (Module['failedWrites'] || 0) + 1;
        if (retry === null) retry = setTimeout(function () { retry = null; writeBack(); }, retryMs);
      } else {
        Module['savedWrites'] = (Module['savedWrites'] || 0) + 1;
      }
      if (again) {
        again = false;
        writeBack();
      }
    });
  }

  // Called by the program after every frame with the store's count of written rows, which tells
  // every save (two within the file's time resolution and of one size too); the file's time and
  // size tell whatever else rewrote it (a damaged file moved aside at start).
  // It says too whether game time runs and how long the frame's work took (ms).
  Module['hoofbeatAfterFrame'] = function (keepAwake, storeWrites, timeScale, workMs) {
    var stamp = stampOf();
    if (stamp !== lastStamp || storeWrites !== lastWrites) {
      lastStamp = stamp;
      lastWrites = storeWrites;
      if (stamp !== null) writeBack();
    }
    if (Module['onFrame']) Module['onFrame'](keepAwake, timeScale, workMs);
    var failed = failedSinceFrame;
    failedSinceFrame = false;
    return failed;
  };
  // Called when the game asks to quit, which a page cannot do by itself.
  Module['hoofbeatQuit'] = function () {
    writeBack();
    if (Module['onQuit']) Module['onQuit']();
  };
  Module['hoofbeatWriteBack'] = writeBack;
})();
