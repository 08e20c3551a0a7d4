// The page around the game: checks WebGL 2, shows download progress, passes ?arg=... from the
// address to the game, goes full screen and landscape on the first tap, keeps the browser's own
// gestures (scroll, pinch, double-tap zoom) off the game, and registers the offline worker.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const cover = document.getElementById("cover");
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");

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
    setStatus: (text) => {
      // "Downloading data... (done/total)" while the assets arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) {
        fill.style.width = Math.min(100, (100 * Number(m[1])) / Math.max(1, Number(m[2]))) + "%";
        status.textContent = "Downloading " + (Number(m[2]) / 1048576).toFixed(1) + " MB";
      } else if (text) {
        status.textContent = text.replace(/\.\.\.$/, "\u2026");
      }
    },
    onRuntimeInitialized: () => { cover.classList.add("hidden"); canvas.focus(); },
    onAbort: (what) => showError("Strikeline stopped: " + what),
  };
  window.addEventListener("error", (e) => { if (!cover.classList.contains("hidden")) showError(String(e.message)); });

  const script = document.createElement("script");
  script.src = "strikeline.js";
  script.onerror = () => showError("The game could not be downloaded. Check the connection and reload.");
  document.body.appendChild(script);

  if ("serviceWorker" in navigator && (location.protocol === "https:" || location.hostname === "127.0.0.1" ||
      location.hostname === "localhost"))
    navigator.serviceWorker.register("sw.js").catch(() => {});
})();
