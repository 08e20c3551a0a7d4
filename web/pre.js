// Runs inside the game's module before main(): the fixed arguments of the browser build, the
// profile folder kept in IndexedDB, and sound that starts on the first touch.
Module["arguments"] = ["--assets", "/assets", "--data-dir", "/profile"].concat(Module["arguments"] || []);

Module["preRun"] = [].concat(Module["preRun"] || []);
Module["preRun"].push(function () {
  ENV["SL_ART_DIR"] = "/art";  // packed by the build next to /assets
  // The profile (SQLite file and log) lives in memory and is copied to IndexedDB after every
  // store commit; the last copy is read back before the game starts.
  FS.mkdir("/profile");
  FS.mount(IDBFS, {}, "/profile");
  addRunDependency("profile");
  FS.syncfs(true, function (err) {
    if (err) console.warn("profile: the stored copy could not be read: " + err);
    removeRunDependency("profile");
  });
});

(function () {
  var syncing = false, again = false;
  Module["slSyncProfile"] = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("profile: could not be stored: " + err);
      if (again) { again = false; Module["slSyncProfile"](); }
    });
  };
})();

// Browsers keep a page's sound suspended until the player touches it.
(function () {
  var events = ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"];
  function resume() {
    if (typeof AL === "undefined" || !AL.contexts) return;
    var waiting = false;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (!c || !c.audioCtx) continue;
      if (c.audioCtx.state === "suspended") { c.audioCtx.resume(); waiting = true; }
    }
    if (!waiting && Object.keys(AL.contexts).length)
      events.forEach(function (e) { document.removeEventListener(e, resume, true); });
  }
  events.forEach(function (e) { document.addEventListener(e, resume, true); });
})();
