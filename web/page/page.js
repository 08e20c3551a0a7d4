// The page around the game: checks WebGL 2, shows download progress, passes ?arg=... from the
// address to the game, goes full screen and landscape on the first tap, keeps the browser's own
// gestures (scroll, pinch, double-tap zoom) off the game, and registers the offline worker.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const cover = document.getElementById("cover");
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");
  const late = document.getElementById("late");
  const lateFill = document.getElementById("late-fill");
  const lateLabel = document.getElementById("late-label");

  function showError(text) {
    cover.classList.remove("hidden");
    cover.classList.add("failed");
    status.textContent = text;
  }

  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showError("This browser cannot show Strikeline: it needs WebGL 2. Try an up-to-date Chrome, " +
      "Firefox, Edge or Safari, and check that hardware acceleration is on.");
    return;
  }

  // The browser's gestures stay off the game: no scrolling, pinching or double-tap zoom.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"])
    document.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });

  // Full screen and landscape need a user gesture: the first tap asks for both.
  let asked = false;
  function goFullScreen() {
    if (asked) return;
    asked = true;
    const el = document.documentElement;
    const request = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!request) return;
    Promise.resolve(request.call(el, { navigationUI: "hide" }))
      .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null)
      .catch(() => {});  // desktop browsers and iOS refuse; the game plays as it is
  }
  document.addEventListener("touchend", goFullScreen, true);
  document.addEventListener("click", goFullScreen, true);

  // The window starts at the page's size (SDL follows the page's later resizes and rotations).
  const size = ["--width", String(Math.max(320, Math.round(innerWidth))),
    "--height", String(Math.max(240, Math.round(innerHeight)))];
  const args = size.concat(new URLSearchParams(location.search).getAll("arg"));
  window.Module = {
    canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => { if (text) status.textContent = text.replace(/\.\.\.$/, "\u2026"); },
    // The first package fills the cover's bar; the rest arrives under the splash, on a thin bar
    // of its own (the game holds the next scene until it is in).
    slPackageProgress: (which, done, total) => {
      const [bar, label] = which === "first" ? [fill, status] : [lateFill, lateLabel];
      if (which === "late") late.classList.toggle("hidden", total > 0 && done >= total);
      if (done < 0) {
        label.textContent = "Waiting for the connection\u2026";
        return;
      }
      bar.style.width = Math.min(100, (100 * done) / Math.max(1, total)) + "%";
      if (which === "first") label.textContent = total ? "Downloading " + (total / 1048576).toFixed(1) + " MB" : "Loading\u2026";
      else label.textContent = "Loading " + Math.floor((100 * done) / Math.max(1, total)) + "%";
      if (which === "late" && done >= total) registerWorker();
    },
    onRuntimeInitialized: () => { cover.classList.add("hidden"); canvas.focus(); },
    onAbort: (what) => showError("Strikeline stopped: " + what),
  };
  window.addEventListener("error", (e) => { if (!cover.classList.contains("hidden")) showError(String(e.message)); });

  const script = document.createElement("script");
  script.src = "strikeline.js";
  script.onerror = () => showError("The game could not be downloaded. Check the connection and reload.");
  document.body.appendChild(script);

  // Offline play: registered once everything is in, so that its copies of the game's files come
  // from the browser's cache instead of competing with the first download.
  function registerWorker() {
    if ("serviceWorker" in navigator && (location.protocol === "https:" || location.hostname === "127.0.0.1" ||
        location.hostname === "localhost"))
      navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
