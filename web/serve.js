// A small static server for the browser build (no dependencies beyond node):
//   node web/serve.js [--root build-web] [--host 127.0.0.1] [--port 8080]
// Also used in-process by the web e2e, which adds its own routes.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
};

// routes: { "/path": (req, res) => void } answered before files.
function startServer({ root, host = "127.0.0.1", port = 8080, routes = {} }) {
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
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      res.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": st.size,
        "Cache-Control": "no-cache",
      });
      if (req.method === "HEAD") return res.end();
      fs.createReadStream(file).pipe(res);
    });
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
