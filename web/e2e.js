// The browser build end to end, in headless Chromium (ANGLE on SwiftShader, so WebGL 2 with no
// GPU): the splash up while the server still holds the second asset package back, and no
// other scene before it arrives; real touch events through the splash, main menu, level
// select and mission intro, a
// drag on the joystick that must move the player (read from the run summary the game prints
// on the console), screenshots that must not be blank, and a reload that must find the stored
// progress. Then the web layer's limits against this server, from inside the page.
//   node --experimental-websocket web/e2e.js [--build build-web] [--shots DIR]
// Exit code 0 when everything held; the first failure is printed.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { spawn } = require("child_process");
const { startServer } = require("./serve.js");

const argv = process.argv.slice(2);
const opt = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const buildDir = path.resolve(opt("--build", path.join(__dirname, "..", "build-web")));
const shotsDir = path.resolve(opt("--shots", path.join(buildDir, "shots")));
const WIDTH = 915, HEIGHT = 412;  // a phone held landscape, in CSS pixels
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const t0 = Date.now();
const say = (m) => console.log(`[web e2e ${((Date.now() - t0) / 1000).toFixed(1)}s] ${m}`);

// --- a small Chrome DevTools Protocol client --------------------------------------------------
// Node 22 has a WebSocket client (node 20 behind --experimental-websocket); for older ones this
// speaks just enough of the protocol for CDP: one client, text frames, no extensions.
class TinySocket {
  constructor(url) {
    const net = require("net"), crypto = require("crypto");
    const u = new URL(url), key = crypto.randomBytes(16).toString("base64");
    this.sock = net.connect(Number(u.port), u.hostname);
    let buf = Buffer.alloc(0), upgraded = false, parts = [];
    this.sock.on("connect", () => this.sock.write(`GET ${u.pathname} HTTP/1.1\r\nHost: ${u.host}\r\n` +
      `Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`));
    this.sock.on("error", (e) => this.onerror && this.onerror(e));
    this.sock.on("data", (d) => {
      buf = Buffer.concat([buf, d]);
      if (!upgraded) {
        const end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        if (!/^HTTP\/1\.1 101/.test(buf.toString("latin1", 0, end))) return this.onerror && this.onerror(new Error("refused"));
        upgraded = true;
        buf = buf.subarray(end + 4);
        this.onopen && this.onopen();
      }
      for (;;) {
        if (buf.length < 2) return;
        let len = buf[1] & 127, at = 2;
        if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); at = 4; }
        else if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); at = 10; }
        if (buf.length < at + len) return;
        const fin = buf[0] & 128, op = buf[0] & 15, payload = buf.subarray(at, at + len);
        buf = buf.subarray(at + len);
        if (op === 1 || op === 0) {
          parts.push(payload);
          if (fin) { const text = Buffer.concat(parts).toString("utf8"); parts = []; this.onmessage && this.onmessage({ data: text }); }
        }
      }
    });
  }
  send(text) {
    const data = Buffer.from(text, "utf8"), mask = require("crypto").randomBytes(4);
    const head = data.length < 126 ? Buffer.from([0x81, 0x80 | data.length])
      : data.length < 65536 ? Buffer.from([0x81, 0x80 | 126, data.length >> 8, data.length & 255])
      : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(data.length)); return b; })()]);
    for (let i = 0; i < data.length; i++) data[i] ^= mask[i & 3];
    this.sock.write(Buffer.concat([head, mask, data]));
  }
}

class Cdp {
  constructor(url) {
    this.ws = typeof WebSocket === "function" ? new WebSocket(url) : new TinySocket(url);
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id && this.waiting.has(msg.id)) {
        const { resolve, reject, method } = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg);
      }
    };
    this.open = new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error("cannot reach the browser's debugging socket"));
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }
  on(fn) { this.listeners.push(fn); }
}

function launchChromium(profileDir) {
  const args = ["--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
    "--no-first-run", "--no-default-browser-check", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-dev-shm-usage", "--disable-backgrounding-occluded-windows",
    `--window-size=${WIDTH},${HEIGHT}`, "--remote-debugging-port=0", `--user-data-dir=${profileDir}`];
  // Chromium refuses to run as root with its sandbox on; only then is it turned off.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  args.push("about:blank");
  const child = spawn(process.env.CHROMIUM || "chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let err = "";
    const timer = setTimeout(() => reject(new Error("chromium did not start: " + err.slice(-400))), 30000);
    child.stderr.on("data", (d) => {
      err += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1] });
      }
    });
    child.on("error", (e) => { clearTimeout(timer); reject(e); });
    child.on("exit", (c) => { clearTimeout(timer); reject(new Error(`chromium exited (${c}): ${err.slice(-400)}`)); });
  });
}

// --- PNG check: decode the screenshot and count what is on it ----------------------------------
function pngStats(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === "IHDR") { width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9]; }
    if (kind === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y ? px[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      px[y * stride + x] = (row[x] + pred) & 255;
    }
  }
  const colours = new Set();
  let sum = 0, sumSq = 0;
  for (let i = 0; i < px.length; i += bpp * 7) {  // every 7th pixel is plenty
    const l = 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
    colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3);
    sum += l; sumSq += l * l;
  }
  const n = Math.ceil(px.length / (bpp * 7)), mean = sum / n;
  return { width, height, colours: colours.size, spread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
}

async function main() {
  const sizes = {};
  for (const f of ["index.html", "strikeline.js", "strikeline.wasm", "strikeline.data", "strikeline-more.data"]) {
    if (!fs.existsSync(path.join(buildDir, f))) throw new Error(`no ${f} in ${buildDir}: build with ./run web`);
    sizes[f] = zlib.gzipSync(fs.readFileSync(path.join(buildDir, f)), { level: 6 }).length / 1048576;
  }
  const firstMb = sizes["strikeline.js"] + sizes["strikeline.wasm"] + sizes["strikeline.data"];
  say(`first download ${firstMb.toFixed(2)} MB gzipped (wasm ${sizes["strikeline.wasm"].toFixed(2)}, js ` +
    `${sizes["strikeline.js"].toFixed(2)}, data ${sizes["strikeline.data"].toFixed(2)}); after the splash ` +
    `${sizes["strikeline-more.data"].toFixed(2)} MB`);
  fs.mkdirSync(shotsDir, { recursive: true });

  // Routes for the web layer's limits.
  const routes = {
    "/probe/ok": (q, r) => r.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" }).end("30"),
    "/probe/missing": (q, r) => r.writeHead(404, { "Access-Control-Allow-Origin": "*" }).end("no"),
    "/probe/big": (q, r) => r.writeHead(200, { "Content-Type": "text/plain" }).end("x".repeat(300 * 1024)),
    "/probe/slow": (q, r) => { r.writeHead(200, { "Content-Type": "text/plain" }); r.write("a"); setTimeout(() => r.end("b"), 8000); },
    "/probe/silent": () => {},  // never answers
    "/probe/trickle": (q, r) => {  // answers at once, then a byte every half second
      // (nosniff: otherwise the browser holds the first 512 bytes back to guess the type)
      r.writeHead(200, { "Content-Type": "application/octet-stream", "X-Content-Type-Options": "nosniff" });
      r.write("a");
      const t = setInterval(() => r.write("a"), 500);
      setTimeout(() => { clearInterval(t); r.end(); }, 20000);
      r.on("close", () => clearInterval(t));
    },
  };
  // The second package: its downloads break off (a phone losing its connection) until the page
  // says it tries again (the browser itself may retry once first); the next is held back until
  // the test has seen the splash up without it.
  const lines = [];  // the page's console
  const retried = () => lines.some((l) => /strikeline-more\.data.*trying again/.test(l));
  let releaseLate, lateAsked = 0;
  const lateHeld = new Promise((r) => { releaseLate = r; });
  const server = await startServer({ root: buildDir, host: "127.0.0.1", port: 0, routes,
    gate: (p) => (p !== "/strikeline-more.data" ? null : (lateAsked++, retried() ? lateHeld : Promise.reject(new Error("dropped")))) });
  const base = `http://127.0.0.1:${server.address().port}`;
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "strikeline-chromium-"));
  const { child, url } = await launchChromium(profileDir);
  const cleanup = async () => {
    const gone = new Promise((r) => child.once("exit", r));
    try { child.kill("SIGKILL"); } catch {}
    await Promise.race([gone, sleep(5000)]);
    server.close();
    try { fs.rmSync(profileDir, { recursive: true, force: true }); } catch {}
  };
  try {
    const cdp = new Cdp(url);
    await cdp.open;
    const { targetId } = await cdp.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await cdp.send("Target.attachToTarget", { targetId, flatten: true });
    const page = (m, p) => cdp.send(m, p, sessionId);
    cdp.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled")
        lines.push(msg.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
      if (msg.method === "Runtime.exceptionThrown")
        lines.push("EXCEPTION " + (msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text));
    });
    await page("Page.enable");
    await page("Runtime.enable");
    await page("Emulation.setDeviceMetricsOverride", { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true,
      screenOrientation: { type: "landscapePrimary", angle: 90 } });
    await page("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });

    const evaluate = async (expr) => {
      const r = await page("Runtime.evaluate", { expression: expr, returnByValue: true, awaitPromise: true });
      if (r.exceptionDetails) throw new Error(`page: ${expr}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
      return r.result.value;
    };
    const waitFor = async (what, fn, seconds) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const v = await fn();
        if (v) return v;
        const dead = lines.find((l) => l.startsWith("EXCEPTION") || /Aborted|RuntimeError/.test(l));
        if (dead) throw new Error(`${what}: the page failed: ${dead}`);
        if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s; console:\n  ${lines.slice(-15).join("\n  ")}`);
        await sleep(200);
      }
    };
    const widgetAt = async (widget) => {
      const s = await evaluate(`(() => { const p = Module.allocateUTF8(${JSON.stringify(widget)});` +
        ` const r = Module.UTF8ToString(Module._sl_web_widget_centre(p)); Module._free(p); return r; })()`);
      if (!s) return null;
      const [x, y] = s.split(",").map(Number);
      return { x: x * WIDTH, y: y * HEIGHT };
    };
    const touch = (type, points) => page("Input.dispatchTouchEvent", { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1 })) });
    const tap = async (p) => {
      await touch("touchStart", [p]);
      await sleep(120);
      await touch("touchEnd", []);
    };
    const tapWidget = async (widget, seconds = 30) => {
      const p = await waitFor(`'${widget}' on screen`, () => widgetAt(widget), seconds);
      await sleep(300);  // let a fade settle
      await tap(await widgetAt(widget) || p);
      say(`tapped ${widget} at ${p.x.toFixed(0)},${p.y.toFixed(0)}`);
    };
    const summary = async () => {
      const before = lines.length;
      await evaluate("Module._sl_web_summary()");
      const line = await waitFor("the run summary", () => lines.slice(before).find((l) => l.startsWith("{\"scene\"")), 5);
      return JSON.parse(line);
    };
    const storeInt = (key) => evaluate(`(() => { const p = Module.allocateUTF8(${JSON.stringify(key)});` +
      ` const v = Module._sl_web_store_int(p); Module._free(p); return v; })()`);
    // On a loaded machine one capture can catch the browser between frames; a game that draws
    // nothing stays blank on every try.
    const shot = async (name) => {
      const file = path.join(shotsDir, name);
      for (let attempt = 1; ; attempt++) {
        const { data } = await page("Page.captureScreenshot", { format: "png" });
        fs.writeFileSync(file, Buffer.from(data, "base64"));
        const st = pngStats(Buffer.from(data, "base64"));
        say(`screenshot ${file}: ${st.width}x${st.height}, ${st.colours} colours, brightness spread ${st.spread.toFixed(1)}`);
        if (st.colours >= 16 && st.spread >= 4) return;
        if (attempt < 3) {
          fs.copyFileSync(file, file.replace(/\.png$/, `-blank${attempt}.png`));  // kept to look at
          await sleep(1000);
          continue;
        }
        const canvas = await evaluate("(() => { const c = document.getElementById('canvas'); return c.width + 'x' + c.height + ' css ' + c.clientWidth + 'x' + c.clientHeight; })()");
        const { scene } = await summary();
        throw new Error(`${name} is blank (${st.colours} colours; canvas ${canvas}; scene ${scene}); console:\n  ${lines.slice(-20).join("\n  ")}`);
      }
    };
    const started = () => evaluate("typeof Module !== 'undefined' && !!Module.calledRun && !!Module._sl_web_summary");

    const address = `${base}/index.html?arg=--ads&arg=none&arg=--seed&arg=7`;
    await page("Page.navigate", { url: address });
    await waitFor("the game starting", started, 90);
    say("the game runs");
    const gl = await evaluate("(() => { const c = document.createElement('canvas').getContext('webgl2'); return !!c; })()");
    if (!gl) throw new Error("no WebGL 2 in this browser");

    // The splash is up on the first package alone, and stays past its own time while the
    // rest is held back: the next scene waits for its assets.
    if ((await summary()).scene !== "Splash") throw new Error("the game did not start on the splash");
    await sleep(4000);
    const held = await summary();
    if (held.scene !== "Splash") throw new Error(`'${held.scene}' came up before its assets had arrived`);
    if ((await evaluate("Module.slLateProgress")) >= 1) throw new Error("the held-back package counts as arrived");
    await shot("web-splash.png");
    const missing = lines.find((l) => /cannot be (opened|read)/.test(l));
    if (missing) throw new Error("the splash wanted a file of the second package: " + missing);
    if (!retried())
      throw new Error(`the broken-off download was not tried again (asked ${lateAsked} times): ${lines.filter((l) => /assets/.test(l)).join(" / ")}`);
    releaseLate();
    await waitFor("the rest of the assets", () => evaluate("Module.slLateProgress >= 1"), 60);
    say(`the rest of the assets arrived after the splash (asked for ${lateAsked} times)`);

    await tap({ x: WIDTH / 2, y: HEIGHT / 2 });  // a tap on the splash does no harm
    await waitFor("the main menu", () => widgetAt("MenuCanvas/MainMenu/PlayButton"), 60);
    await sleep(2500);  // past the fade in
    await shot("web-menu.png");
    if ((await storeInt("levelSelected")) !== 0) throw new Error("a fresh profile already has a chosen level");
    await tapWidget("MenuCanvas/MainMenu/PlayButton");
    await tapWidget("LevelCanvas/Grid/Level1");
    await tapWidget("MainGameUI/TyperWriterPanel/AcceptButton", 90);
    await sleep(500);
    const before = await summary();
    if (before.scene !== "MainGame" || !before.player) throw new Error("not in a mission: " + JSON.stringify(before));

    const stick = await waitFor("the joystick", () => widgetAt("MainGameUI/HUD/MoveStick"), 10);
    await touch("touchStart", [stick]);
    for (let i = 1; i <= 10; i++) {
      await touch("touchMove", [{ x: stick.x, y: stick.y - 9 * i }]);
      await sleep(50);
    }
    await sleep(2500);  // held forward
    await shot("web-mission.png");
    await touch("touchEnd", []);
    const after = await summary();
    const moved = Math.hypot(...after.player.map((v, i) => v - before.player[i]));
    say(`player moved ${moved.toFixed(2)} units (${before.player} -> ${after.player})`);
    if (!(moved > 0.5)) throw new Error("the joystick drag did not move the player");
    // The mission's music and loop are packaged OGG, decoded in the page and streamed.
    const audioLines = lines.filter((l) => l.includes("audio: "));
    say(`sound: ${audioLines.filter((l) => l.includes("backend")).map((l) => l.replace(/.*audio: /, "")).join("; ") || "no backend reported"}`);
    const soundFaults = audioLines.filter((l) => /stays silent|could not be|cannot be opened/.test(l));
    if (soundFaults.length) throw new Error(`sound faults in the browser:\n  ${soundFaults.join("\n  ")}`);

    // The web layer's limits, from inside the page against this server.
    const probes = await evaluate(`(async () => {
      const out = {};
      const run = (name, url, maxBytes, timeout) => new Promise((resolve) => {
        const p = Module.allocateUTF8(url);
        Module._sl_web_probe(p, maxBytes, timeout);
        Module._free(p);
        const poll = () => { const r = Module.UTF8ToString(Module._sl_web_probe_result()); if (r) resolve(out[name] = r); else setTimeout(poll, 100); };
        poll();
      });
      await run("ok", "${base}/probe/ok", 1024, 5);
      await run("missing", "${base}/probe/missing", 1024, 5);
      await run("big", "${base}/probe/big", 256 * 1024, 5);
      await run("slow", "${base}/probe/slow", 1024, 2);
      await run("silent", "${base}/probe/silent", 1024, 2);
      await run("trickle", "${base}/probe/trickle", 1024, 15);
      await run("scheme", "file:///etc/passwd", 1024, 2);
      return out;
    })()`);
    const expect = { ok: /^ok 200 30$/, missing: /^protocol error 404/, big: /^data processing error/,
      slow: /^connection error 0 timed out/, silent: /^connection error 0 (timed out|no answer within)/,
      trickle: /^connection error \d+ answer slower than the low-speed limit/, scheme: /^connection error 0 refused address/ };
    for (const [k, re] of Object.entries(expect)) {
      say(`web layer ${k}: ${probes[k]}`);
      if (!re.test(probes[k] || "")) throw new Error(`web layer ${k}: expected ${re}, got '${probes[k]}'`);
    }

    // Stored progress outlives the page.
    if ((await storeInt("levelSelected")) !== 1) throw new Error("the chosen level was not stored");
    await sleep(1000);  // the copy to IndexedDB runs in the background
    await page("Page.reload", { ignoreCache: false });
    await sleep(500);
    await waitFor("the game starting again", started, 90);
    const kept = await storeInt("levelSelected");
    say(`after the reload the stored level is ${kept}`);
    if (kept !== 1) throw new Error("the reload lost the stored progress");
    say("passed");
  } finally {
    await cleanup();
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(`[web e2e] FAILED: ${e.message}`);
  process.exit(1);
});
