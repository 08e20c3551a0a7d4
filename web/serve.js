// A small static server for the browser build (no dependencies beyond node):
//   node web/serve.js [--root build-web] [--host 127.0.0.1] [--port 8080]
// Also used in-process by the web e2e, which adds its own routes.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
};

const COMPRESSED = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".json"]);
const packedCache = new Map();  // file -> { mtime, size, data }
function gzipped(file, st) {
  const hit = packedCache.get(file);
  if (hit && hit.mtime === st.mtimeMs && hit.size === st.size) return hit.data;
  const data = zlib.gzipSync(fs.readFileSync(file), { level: 6 });
  packedCache.set(file, { mtime: st.mtimeMs, size: st.size, data });
  return data;
}

// routes: { "/path": (req, res) => void } answered before files; gate(pathname): a promise a
// file's answer waits for (a test holding a download back; a rejected one drops the
// connection), or nothing.
function startServer({ root, host = "127.0.0.1", port = 8080, routes = {}, gate = () => null }) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    if (routes[url.pathname]) return routes[url.pathname](req, res, url);
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(url.pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.resolve(base, "." + rel);
    // Nothing outside the served folder, whatever the address says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    Promise.resolve(gate(url.pathname)).then(() => fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
      // The game's files shrink to less than half with gzip: a phone's first download is the
      // splash's wait. Compressed once per build and kept, so the length is known up front.
      const packed = /\bgzip\b/.test(req.headers["accept-encoding"] || "") && COMPRESSED.has(path.extname(file))
        ? gzipped(file, st) : null;
      if (packed) Object.assign(headers, { "Content-Encoding": "gzip", "Content-Length": packed.length, Vary: "Accept-Encoding" });
      else headers["Content-Length"] = st.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") return res.end();
      if (packed) res.end(packed);
      else fs.createReadStream(file).pipe(res);
    }), () => res.destroy());
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { startServer };

if (require.main === module) {
  const opts = { root: path.join(__dirname, "..", "build-web"), host: "127.0.0.1", port: 8080 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i++) {
    const v = argv[i + 1];
    if (argv[i] === "--root" && v) opts.root = argv[++i];
    else if (argv[i] === "--host" && v) opts.host = argv[++i];
    else if (argv[i] === "--port" && /^\d+$/.test(v || "")) opts.port = Number(argv[++i]);
    else {
      console.error("usage: node web/serve.js [--root DIR] [--host ADDR] [--port N]");
      process.exit(2);
    }
  }
  if (!fs.existsSync(path.join(opts.root, "strikeline.wasm"))) {
    console.error(`serve: no browser build in ${opts.root}: run ./run web first`);
    process.exit(1);
  }
  startServer(opts).then((s) => {
    const { address, port } = s.address();
    const shown = address === "0.0.0.0" || address === "::" ? "<this machine's address>" : address;
    console.log(`Strikeline: open http://${shown.includes(":") ? `[${shown}]` : shown}:${port}/ (Ctrl+C stops)`);
  }, (err) => {
    console.error(`serve: cannot listen on ${opts.host}:${opts.port}: ${err.message}`);
    process.exit(1);
  });
}
