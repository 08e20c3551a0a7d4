// Packs the game's files for the browser build in two packages, so that a phone shows the splash
// after a small first download:
//   strikeline.data       what the first scene uses, fetched before the game starts;
//   strikeline-more.data  everything else, fetched once the first scene is on screen (the game
//                         holds any other scene until it is in).
//   node web/pack.js --assets DIR [--art DIR] --out DIR
// The first package holds every JSON file (scenes, templates, settings: small, and read on every
// scene load), the interface's fonts (all opened at start-up) and every file the first scene
// names, also through the templates it names. A package is "SLPK", its whole length and its
// index length (u32, little-endian), the index ({"files": [{"path", "size"}]}) as JSON, then the
// files one after the other: one file, so no cache can pair an index with another build's data.
"use strict";
const fs = require("fs");
const path = require("path");

const argv = process.argv.slice(2);
const opt = (name) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : undefined);
const assetsDir = opt("--assets"), artDir = opt("--art"), outDir = opt("--out");
if (!assetsDir || !outDir) {
  console.error("usage: node web/pack.js --assets DIR [--art DIR] --out DIR");
  process.exit(2);
}

// Every file as { full, mount: "/assets/..." }, sorted so that a package is the same every build.
function walk(dir, mount, out) {
  for (const name of fs.readdirSync(dir).sort()) {
    const full = path.join(dir, name);
    if (fs.statSync(full).isDirectory()) walk(full, `${mount}/${name}`, out);
    else out.push({ full, mount: `${mount}/${name}` });
  }
  return out;
}
const files = walk(assetsDir, "/assets", []);
if (artDir && fs.existsSync(artDir)) walk(artDir, "/art", files);

// Content names a file by its path under its own folder ("ui_click.wav", "textures/grass.jpg",
// "templates/x.json"): every tail of a file's path is a name it can go by.
const byName = new Map();
for (const f of files) {
  const parts = f.mount.split("/").filter(Boolean);
  for (let i = 1; i < parts.length; i++) {
    const key = parts.slice(i).join("/");
    if (!byName.has(key)) byName.set(key, []);
    byName.get(key).push(f);
  }
}

const first = new Set();
for (const f of files) if (f.mount.endsWith(".json")) first.add(f);
const artFonts = files.filter((f) => f.mount.startsWith("/art/fonts/"));
// The bundled faces are the interface's fallback when the packaged ones are missing.
for (const f of artFonts.length ? artFonts : files.filter((f) => f.mount.startsWith("/assets/fonts/"))) first.add(f);

const readJson = (file) => JSON.parse(fs.readFileSync(file, "utf8"));
const buildList = readJson(path.join(assetsDir, "scenes", "build.json")).scenes || [];
if (!buildList.length) throw new Error("pack: scenes/build.json lists no scene");
const todo = [path.join(assetsDir, "scenes", `${buildList[0]}.json`)], seen = new Set();
while (todo.length) {
  const file = todo.pop();
  if (seen.has(file)) continue;
  seen.add(file);
  const visit = (v) => {
    if (typeof v === "string") {
      for (const f of byName.get(v) || []) {
        first.add(f);
        if (f.mount.endsWith(".json")) todo.push(f.full);
      }
    } else if (v && typeof v === "object") {
      for (const k of Object.keys(v)) visit(v[k]);
    }
  };
  visit(readJson(file));
}

function writePackage(name, list) {
  const index = Buffer.from(JSON.stringify({ files: list.map((f) => ({ path: f.mount, size: fs.statSync(f.full).size })) }));
  const bodies = list.map((f) => fs.readFileSync(f.full));
  const head = Buffer.alloc(12);
  head.write("SLPK", 0, "ascii");
  const total = 12 + index.length + bodies.reduce((n, b) => n + b.length, 0);
  head.writeUInt32LE(total, 4);
  head.writeUInt32LE(index.length, 8);
  const file = path.join(outDir, name), tmp = file + ".tmp";
  fs.writeFileSync(tmp, Buffer.concat([head, index, ...bodies]));
  fs.renameSync(tmp, file);
  console.log(`pack: ${name}: ${list.length} files, ${(total / 1048576).toFixed(2)} MB`);
}

// A generated sound whose packaged recording is shipped is never read once the recordings are in
// (the game prefers the recording), so the late package leaves it out. The first package keeps
// the ones the splash plays before the recordings arrive.
const recorded = new Set(files.filter((f) => /^\/art\/audio\/.*\.ogg$/.test(f.mount))
  .map((f) => f.mount.slice("/art/audio/".length, -".ogg".length)));
const replaced = (f) => {
  const m = /^\/assets\/audio\/(.*)\.wav$/.exec(f.mount);
  return m !== null && recorded.has(m[1]);
};

fs.mkdirSync(outDir, { recursive: true });
writePackage("strikeline.data", files.filter((f) => first.has(f)));
writePackage("strikeline-more.data", files.filter((f) => !first.has(f) && !replaced(f)));
