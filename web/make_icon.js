// Draws the web app's icon (a gold sight ring and cross on the game's dark ground) as a PNG of
// the given size: node web/make_icon.js SIZE OUT.png. Node's zlib is the only thing it needs.
"use strict";
const fs = require("fs");
const zlib = require("zlib");

const size = Number(process.argv[2]);
const out = process.argv[3];
if (!(size >= 16 && size <= 4096) || !out) {
  console.error("usage: node make_icon.js SIZE OUT.png");
  process.exit(2);
}

const ground = [16, 20, 24], gold = [216, 162, 58];
const rows = [];
const c = (size - 1) / 2;
for (let y = 0; y < size; y++) {
  const row = Buffer.alloc(1 + size * 4);
  for (let x = 0; x < size; x++) {
    const dx = (x - c) / size, dy = (y - c) / size, r = Math.hypot(dx, dy);
    const ring = Math.abs(r - 0.3) < 0.035;
    const cross = (Math.abs(dx) < 0.02 || Math.abs(dy) < 0.02) && r < 0.42 && r > 0.12;
    const dot = r < 0.035;
    const px = ring || cross || dot ? gold : ground;
    row.set([px[0], px[1], px[2], 255], 1 + x * 4);
  }
  rows.push(row);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let k = n;
  for (let i = 0; i < 8; i++) k = k & 1 ? 0xedb88320 ^ (k >>> 1) : k >>> 1;
  return k >>> 0;
});
function crc32(buf) {
  let v = 0xffffffff;
  for (const b of buf) v = crcTable[(v ^ b) & 0xff] ^ (v >>> 8);
  return (v ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4), crc = Buffer.alloc(4), body = Buffer.concat([Buffer.from(type), data]);
  len.writeUInt32BE(data.length);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
const header = Buffer.alloc(13);
header.writeUInt32BE(size, 0);
header.writeUInt32BE(size, 4);
header.set([8, 6, 0, 0, 0], 8);  // 8-bit RGBA
fs.writeFileSync(out, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
  chunk("IDAT", zlib.deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]));
