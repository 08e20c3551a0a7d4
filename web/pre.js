// Runs inside the game's module before main(): the fixed arguments of the browser build, the
// profile folder kept in IndexedDB, and sound that starts on the first touch.
Module["arguments"] = ["--assets", "/assets", "--data-dir", "/profile"].concat(Module["arguments"] || []);

// The game's files come in two packages (web/pack.js): what the first scene uses, needed before
// the game starts and fetched at once, next to the wasm; and the rest, fetched once the first
// scene is up. Until the rest is in, the game holds every other scene (reading
// Module.slLateProgress), so the splash shows after the small first download.
(function () {
  // done < 0: the connection dropped and the download starts again shortly.
  function report(which, done, total) {
    if (which === "late" && total > 0 && Module["slLateProgress"] < 1)
      Module["slLateProgress"] = Math.min(0.99, done / total);
    if (Module["slPackageProgress"]) Module["slPackageProgress"](which, done, total);
  }
  // The package's bytes, retried with a growing pause when the connection drops.
  function fetchPackage(url, which) {
    var pause = 1000;
    function attempt() {
      report(which, 0, 0);
      return fetch(url).then(function (res) {
        if (!res.ok) throw new Error("HTTP " + res.status);
        var reader = res.body.getReader(), parts = [], got = 0, total = 0, out = null;
        function pump() {
          return reader.read().then(function (r) {
            if (r.done) {
              if (!out || got !== total) throw new Error("cut short at " + got + " bytes");
              return out;
            }
            var chunk = r.value;
            if (!out) {
              parts.push(chunk);
              got += chunk.length;
              if (got < 12) return pump();
              var head = new Uint8Array(got), at = 0;
              parts.forEach(function (p) { head.set(p, at); at += p.length; });
              var view = new DataView(head.buffer);
              if (String.fromCharCode(head[0], head[1], head[2], head[3]) !== "SLPK")
                throw new Error("not a package of this game");
              total = view.getUint32(4, true);
              if (got > total) throw new Error("longer than its header says");
              out = new Uint8Array(total);
              out.set(head);
            } else {
              if (got + chunk.length > total) throw new Error("longer than its header says");
              out.set(chunk, got);
              got += chunk.length;
            }
            report(which, Math.min(got, total), total);
            return pump();
          });
        }
        return pump();
      }).catch(function (err) {
        console.warn("assets: " + url + ": " + err.message + "; trying again in " + pause / 1000 + " s");
        report(which, -1, 0);
        return new Promise(function (resolve) { setTimeout(resolve, pause); }).then(function () {
          pause = Math.min(pause * 2, 15000);
          return attempt();
        });
      });
    }
    return attempt();
  }
  // Its files into the file system, sharing the downloaded bytes.
  function mount(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset);
    var indexLength = view.getUint32(8, true);
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + indexLength)));
    var at = 12 + indexLength;
    index.files.forEach(function (f) {
      var slash = f.path.lastIndexOf("/");
      FS.mkdirTree(f.path.slice(0, slash));
      FS.writeFile(f.path, bytes.subarray(at, at + f.size), { canOwn: true });
      at += f.size;
    });
  }

  var first = fetchPackage("strikeline.data", "first");
  var late = null;
  Module["slLateProgress"] = 0;
  function fetchLate() {
    if (late) return late;
    late = fetchPackage("strikeline-more.data", "late").then(function (bytes) {
      mount(bytes);
      Module["slLateProgress"] = 1;
      report("late", bytes.length, bytes.length);
      console.log("assets: the rest is in (" + (bytes.length / 1048576).toFixed(1) + " MB)");
    });
    return late;
  }

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    addRunDependency("strikeline.data");
    first.then(function (bytes) {
      mount(bytes);
      removeRunDependency("strikeline.data");
    });
    // A run that starts past the first scene needs everything before it starts.
    var args = Module["arguments"] || [];
    if (args.indexOf("--scene") >= 0 || args.indexOf("--level") >= 0) {
      addRunDependency("strikeline-more.data");
      fetchLate().then(function () { removeRunDependency("strikeline-more.data"); });
    }
  });
  Module["postRun"] = [].concat(Module["postRun"] || []);
  Module["postRun"].push(fetchLate);
})();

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
